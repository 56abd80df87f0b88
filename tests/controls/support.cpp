/*
 * Gives each test a message queue and a parent window whose procedure writes control and scroll
 * messages to one log, which the fixture filters and clears. The remaining helpers query list
 * controls by message, search child windows, or force a repaint and read back the text it drew.
 * Input and posted messages wait in the queue, so it must be pumped before the log is judged.
 */
#include "support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Kept outside the fixture because the window procedure has no fixture object to reach; cleared
// around each test so that no notice carries over.
std::vector<Notice> notices;

MRESULT EXPENTRY ParentProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_CONTROL:
            notices.push_back({msg, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), 0});
            return 0;
        case WM_VSCROLL:
        case WM_HSCROLL:
            // Scroll messages hold the position in the low half of mp2 and the command in the high
            // half. The cast restores the sign, so 0xFFFB is logged as -5.
            notices.push_back(
                {msg, SHORT1FROMMP(mp1), SHORT2FROMMP(mp2), SHORT(SHORT1FROMMP(mp2))});
            return 0;
        case WM_PAINT: {
            // WinBeginPaint validates the damaged area; returning without it would bring WM_PAINT
            // back again and again, and Pump would not run dry.
            HPS hps = WinBeginPaint(hwnd, nullptr, nullptr);
            GpiErase(hps);
            WinEndPaint(hps);
            return 0;
        }
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

void ControlTest::SetUp() {
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    // A failed ASSERT leaves SetUp at once; googletest then skips the test body but still runs
    // TearDown.
    ASSERT_TRUE(WinRegisterClass(hab, "ControlParent", ParentProc, 0, 0));
    parent = WinCreateWindow(HWND_DESKTOP, "ControlParent", "Controls", WS_VISIBLE, 20, 20, 600,
                             500, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
    ASSERT_TRUE(parent);
    WinSetActiveWindow(HWND_DESKTOP, parent);
    notices.clear();
}

void ControlTest::TearDown() {
    pm::ClearIdleSteps();
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    notices.clear();
}

HWND ControlTest::Create(PCSZ cls, ULONG style, LONG x, LONG y, LONG cx, LONG cy, ULONG id,
                         PCSZ text) {
    // The parent is passed as owner too, because controls send their notices to their owner; the
    // log depends on it.
    HWND hwnd = WinCreateWindow(parent, cls, text, WS_VISIBLE | style, x, y, cx, cy, parent,
                                HWND_TOP, id, nullptr, nullptr);
    EXPECT_TRUE(hwnd) << cls;
    Pump();
    return hwnd;
}

void ControlTest::Pump() {
    QMSG q;
    // The null window and the 0, 0 range let everything through. Messages posted during dispatch
    // are run too, since the loop ends only on an empty queue.
    while (WinPeekMsg(hab, &q, NULLHANDLE, 0, 0, PM_REMOVE)) {
        WinDispatchMsg(hab, &q);
    }
}

void ControlTest::ClickDownArrow(HWND verticalBar) {
    RECTL r;
    WinQueryWindowRect(verticalBar, &r);
    // y counts from the foot of the bar, so 2 lies inside the down arrow.
    pm::InjectClick(verticalBar, r.xRight / 2, 2);
    Pump();
}

std::vector<Notice> ControlTest::TakeNotices(ULONG msg, USHORT code) {
    std::vector<Notice> taken, kept;
    // One pass splits the log and keeps the order in both halves. Asking again for the same kind
    // finds nothing until more arrive.
    for (const Notice& n : notices) {
        (n.msg == msg && n.code == code ? taken : kept).push_back(n);
    }
    notices = kept;
    return taken;
}

void ControlTest::ClearNotices() {
    notices.clear();
}

LONG Send(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return LONGFROMMR(WinSendMsg(hwnd, msg, mp1, mp2));
}

void InsertItems(HWND list, const std::vector<std::string>& texts, SHORT where) {
    for (const std::string& t : texts) {
        // The index is sent unchanged for each text: LIT_END keeps their order, while 0 turns a, b
        // into b, a.
        WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(where), MPFROMP(t.c_str()));
    }
}

std::vector<std::string> ItemTexts(HWND list) {
    std::vector<std::string> texts;
    LONG n = Send(list, LM_QUERYITEMCOUNT);
    for (LONG i = 0; i < n; ++i) {
        char buffer[256];
        Send(list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof buffer), MPFROMP(buffer));
        texts.push_back(buffer);
    }
    return texts;
}

std::vector<LONG> SelectedIndexes(HWND list) {
    std::vector<LONG> selected;
    // Each index found becomes the start of the next search. With 1 and 3 selected, the queries
    // start from LIT_FIRST, 1 and 3, and the last one answers LIT_NONE.
    for (LONG i = Send(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST)); i != LIT_NONE;
         i = Send(list, LM_QUERYSELECTION, MPFROMSHORT(i))) {
        selected.push_back(i);
    }
    return selected;
}

namespace {

std::vector<pm::TextDraw> Repaint(HWND hwnd) {
    QMSG q;
    // Waiting paints are run before the log is switched on, so that they do not mix with the
    // forced one.
    while (WinPeekMsg(NULLHANDLE, &q, NULLHANDLE, 0, 0, PM_REMOVE)) {
        WinDispatchMsg(NULLHANDLE, &q);
    }
    pm::EnableTextLog(true);
    // The result is dropped on purpose: this empties the log of earlier drawing.
    pm::TakeTextLog();
    WinInvalidateRect(hwnd, nullptr, FALSE);
    // Paints at once instead of waiting for the queue, so the log is complete when it is switched
    // off.
    WinUpdateWindow(hwnd);
    pm::EnableTextLog(false);
    std::vector<pm::TextDraw> drawn;
    for (pm::TextDraw& d : pm::TakeTextLog()) {
        if (d.hwnd == hwnd) {
            drawn.push_back(d);
        }
    }
    return drawn;
}

}  // namespace

Drawn WhereDrawn(HWND hwnd, const std::string& text) {
    for (const pm::TextDraw& d : Repaint(hwnd)) {
        if (d.text == text) {
            return {true, d.x, d.y};
        }
    }
    return {false, 0, 0};
}

std::vector<std::string> DrawnTexts(HWND hwnd) {
    std::vector<std::string> texts;
    for (const pm::TextDraw& d : Repaint(hwnd)) {
        texts.push_back(d.text);
    }
    return texts;
}

HWND FindChild(HWND hwnd, PCSZ cls, ULONG styleBits) {
    // Goes from the topmost window down, so the highest match wins. With styleBits 0 the style
    // test holds for each window.
    for (HWND c = WinQueryWindow(hwnd, QW_TOP); c; c = WinQueryWindow(c, QW_NEXT)) {
        char name[64] = "";
        WinQueryClassName(c, sizeof name, name);
        ULONG style = WinQueryWindowULong(c, QWL_STYLE);
        if (strcmp(name, cls) == 0 && WinIsWindowVisible(c) && (style & styleBits) == styleBits) {
            return c;
        }
    }
    return NULLHANDLE;
}
