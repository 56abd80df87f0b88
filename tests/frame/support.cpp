/*
 * Builds the windows the frame tests work on, drives them with injected input and records what the
 * client receives. The menu and the icon are registered as static resources before a test starts,
 * and CreateMain and CreateBareFrame refer to them by id. A test creates a frame, passes its input
 * to Run as steps and, when the message loop has ended, compares the global clientLog and the
 * window state with what it expects. The helpers at the end find open drop-downs and learn from a
 * forced repaint which texts a window draws and where.
 */
#include "support.h"

#include <ostream>

namespace frametest {

namespace {

const MENUITEM kFileItems[] = {
    {"~Install...", 101, MIS_TEXT, 0, nullptr},
    {nullptr, 0, MIS_SEPARATOR, MIA_DISABLED, nullptr},
    {"~Options", 103, MIS_TEXT, MIA_DISABLED, nullptr},
    {"~Exit", 102, MIS_TEXT, 0, nullptr},
};
// The count must match the array above, as the template holds just a pointer and a number.
const MENUTEMPLATE kFileMenu = {kFileItems, 4};
const MENUITEM kBarItems[] = {
    {"~File", 100, MIS_TEXT | MIS_SUBMENU, 0, &kFileMenu},
    {"~About", 200, MIS_TEXT, 0, nullptr},
};
const MENUTEMPLATE kMenu = {kBarItems, 2};

constexpr ULONG kIconSide = 16;
struct IconPixels {
    uint32_t pixels[kIconSide * kIconSide];
    IconPixels() {
        for (ULONG y = 0; y < kIconSide; ++y) {
            for (ULONG x = 0; x < kIconSide; ++x) {
                // The rim is two pixels wide on each side: 0, 1, 14 and 15 of 16. The pixel values
                // are alpha, red, green, blue, so the rim is opaque blue and the inside opaque
                // red.
                bool rim = x < 2 || y < 2 || x >= kIconSide - 2 || y >= kIconSide - 2;
                pixels[y * kIconSide + x] = rim ? 0xFF0000FF : 0xFFFF0000;
            }
        }
    }
};
// Objects in one source file are constructed in the order of their definitions, so the pixels are
// filled in before kRegistrar receives the table that leads to them.
const IconPixels kIconPixels;
const ICONTEMPLATE kIcon = {kIconSide, kIconSide, kIconPixels.pixels};

// Both entries share one id; the type tells them apart.
const RESOURCE kResourceTable[] = {
    {RT_MENU, kResources, &kMenu, sizeof kMenu},
    {RT_POINTER, kResources, &kIcon, sizeof kIcon},
};
const PmResourceRegistrar kRegistrar(kResourceTable, 2);

MRESULT EXPENTRY ClientWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_COMMAND:
            // The id is in the low half of mp1; mp2 holds the source in its low half and the mouse
            // flag in its high half.
            clientLog.commands.push_back({SHORT1FROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)});
            return 0;
        case WM_SIZE:
            clientLog.sizes.push_back({SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)});
            return 0;
        case WM_CLOSE:
            ++clientLog.closes;
            // Goes on to the default procedure, which ends the message loop; returning here would
            // leave that to Run's fallback.
            break;
        case WM_BUTTON1DOWN:
            ++clientLog.clicks;
            return MRFROMLONG(TRUE);
        case WM_CHAR:
            // Characters typed with Alt and keys without a character stay out of the log, so it
            // holds plain typing alone.
            if (!(SHORT1FROMMP(mp1) & KC_ALT) && CHAR1FROMMP(mp2)) {
                clientLog.chars += char(CHAR1FROMMP(mp2));
            }
            break;
        case WM_ERASEBACKGROUND:
            return MRFROMLONG(TRUE);
        case WM_PAINT:
            // Nothing is drawn, but begin and end mark the window as painted; otherwise WM_PAINT
            // would keep coming.
            WinEndPaint(WinBeginPaint(hwnd, nullptr, nullptr));
            return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

ClientLog clientLog;

std::ostream& operator<<(std::ostream& os, const Command& c) {
    return os << "{id " << c.id << ", source " << c.source << ", mouse " << c.mouse << "}";
}

void FrameTest::SetUp() {
    clientLog = ClientLog{};
    hab = WinInitialize(0);
    ASSERT_NE(hab, NULLHANDLE);
    hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_TRUE(WinRegisterClass(hab, kClientClass, ClientWndProc, CS_SIZEREDRAW, 0));
}

void FrameTest::TearDown() {
    // A test that stopped early may have left steps queued; they must not run in the next one.
    pm::ClearIdleSteps();
    pm::EnableTextLog(false);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

// flags is a copy, so its address can be passed on without touching the caller's value. A second
// call overwrites frame and client but leaves the first window alive.
HWND FrameTest::CreateMain(ULONG flags, PCSZ title) {
    frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, kClientClass, title, 0, NULLHANDLE,
                               kResources, &client);
    return frame;
}

HWND FrameTest::CreateBareFrame(ULONG flags, LONG cx, LONG cy) {
    FRAMECDATA fcd = {USHORT(sizeof fcd), flags, NULLHANDLE, kResources};
    frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Bare", WS_VISIBLE, 100, 100, cx, cy,
                            NULLHANDLE, HWND_TOP, 0, &fcd, nullptr);
    WinSetActiveWindow(HWND_DESKTOP, frame);
    WinSetFocus(HWND_DESKTOP, frame);
    return frame;
}

void FrameTest::Run(const std::vector<std::function<void()>>& steps) {
    for (const auto& step : steps) {
        pm::QueueIdleStep([step] {
            step();
            return true;
        });
    }
    fallbackQuit = false;
    // Queued last, so a loop that nothing else ends still stops, and fallbackQuit records that it
    // took this step.
    pm::QueueIdleStep([this] {
        fallbackQuit = true;
        WinPostMsg(NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
        return true;
    });
    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
        WinDispatchMsg(hab, &qmsg);
    }
    // If WM_QUIT came early, steps are left over that may refer to locals of the calling test, so
    // they are dropped before returning.
    pm::ClearIdleSteps();
}

SWP PosOf(HWND hwnd) {
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    return swp;
}

HWND OpenDropDown(HWND menu) {
    // Goes through the desktop's children from the top down; a hidden window owned by the menu
    // does not count as open.
    for (HWND w = WinQueryWindow(HWND_DESKTOP, QW_TOP); w; w = WinQueryWindow(w, QW_NEXT)) {
        if (WinQueryWindow(w, QW_OWNER) == menu && WinIsWindowVisible(w)) {
            return w;
        }
    }
    return NULLHANDLE;
}

std::vector<pm::TextDraw> Repaint(HWND hwnd) {
    pm::EnableTextLog(true);
    // Throws away texts logged earlier, so the result holds this repaint alone.
    pm::TakeTextLog();
    WinInvalidateRect(hwnd, nullptr, TRUE);
    WinUpdateWindow(hwnd);
    pm::EnableTextLog(false);
    return pm::TakeTextLog();
}

POINTL TextSpot(HWND hwnd, const std::string& text) {
    for (const pm::TextDraw& t : Repaint(hwnd)) {
        if (t.hwnd == hwnd && t.text == text) {
            // Two pixels inside the text, so that a click there lands on the item and not on its
            // edge.
            return {t.x + 2, t.y + 2};
        }
    }
    ADD_FAILURE() << "\"" << text << "\" is not drawn in window " << hwnd;
    return {-1000, -1000};
}

std::vector<std::string> TextsOf(HWND hwnd) {
    std::vector<std::string> texts;
    for (const pm::TextDraw& t : Repaint(hwnd)) {
        // The repaint may log draws of other windows as well, such as children.
        if (t.hwnd == hwnd) {
            texts.push_back(t.text);
        }
    }
    return texts;
}

ULONG RgbOf(LONG colourIndex) {
    HPS hps = WinGetPS(HWND_DESKTOP);
    ULONG rgb = GpiQueryRGBColor(hps, 0, colourIndex);
    WinReleasePS(hps);
    return rgb;
}

}  // namespace frametest
