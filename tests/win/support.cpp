/*
 * Implements the shared fixture and its probe window class. Probe creates a window and records its
 * colour by handle; Pump dispatches messages to ProbeProc, which logs each one and looks the
 * colour up to paint. The log and colours are global, so SetUp empties them before each test.
 */
#include "support.h"

#include <map>

std::vector<Received> gLog;
bool gProbesEatKeys = false;

namespace {

std::map<HWND, LONG>& Colours() {
    static std::map<HWND, LONG> colours;
    return colours;
}

MRESULT EXPENTRY ProbeProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    gLog.push_back(Received{hwnd, msg, mp1, mp2});
    switch (msg) {
        case WM_PAINT: {
            RECTL r;
            HPS hps = WinBeginPaint(hwnd, nullptr, nullptr);
            // Fills the whole window, not just the invalid part, so tests can rely on clipping to
            // show.
            WinQueryWindowRect(hwnd, &r);
            WinFillRect(hps, &r, Colours()[hwnd]);
            WinEndPaint(hps);
            return 0;
        }
        case WM_CHAR:
            if (gProbesEatKeys) {
                return MRFROMLONG(TRUE);
            }
            break;
        default:
            break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

void WinTest::SetUp() {
    gLog.clear();
    gProbesEatKeys = false;
    Colours().clear();
    hab = WinInitialize(0);
    ASSERT_NE(hab, NULLHANDLE);
    hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_TRUE(WinRegisterClass(hab, "Probe", ProbeProc, 0, 4));
}

void WinTest::TearDown() {
    pm::ClearIdleSteps();
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

HWND WinTest::Probe(HWND parent, LONG x, LONG y, LONG cx, LONG cy, LONG colour, ULONG id,
                    HWND owner, ULONG style) {
    HWND hwnd = WinCreateWindow(parent, "Probe", "", style, x, y, cx, cy, owner, HWND_TOP, id,
                                nullptr, nullptr);
    // Stored only once creation has returned; a WM_PAINT handled earlier would find no entry and
    // fill with index 0.
    Colours()[hwnd] = colour;
    return hwnd;
}

void WinTest::Pump() {
    QMSG qmsg;
    while (WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) {
        WinDispatchMsg(hab, &qmsg);
    }
}

std::vector<Received> WinTest::Messages(HWND hwnd, ULONG msg) const {
    std::vector<Received> out;
    for (const Received& r : gLog) {
        if (r.hwnd == hwnd && r.msg == msg) {
            out.push_back(r);
        }
    }
    return out;
}

void WinTest::ClearLog() {
    gLog.clear();
}
