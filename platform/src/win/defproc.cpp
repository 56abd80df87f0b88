// The answers every window gives to the messages its own procedure leaves.
#include "win/core.h"

using namespace pm;

// Passes the wheel one level up, with the pointer position mapped into the parent's coordinates:
// in a child at (10, 20), (5, 5) becomes (15, 25). A parent that leaves the message too passes it
// on the same way, up to the top-level window, where it ends with 0.
static MRESULT WheelToParent(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    Window* w = FindWindow(hwnd);
    if (!w || w->parent == NULLHANDLE || w->parent == HWND_DESKTOP) {
        return 0;
    }
    POINTL p{SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1))};
    WinMapWindowPoints(hwnd, w->parent, &p, 1);
    return WinSendMsg(w->parent, WM_MOUSEWHEEL, MPFROM2SHORT(p.x, p.y), mp2);
}

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_CLOSE:
            WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
            return 0;
        case WM_SYSCOMMAND:
            if (SHORT1FROMMP(mp1) == SC_CLOSE) {
                WinPostMsg(hwnd, WM_CLOSE, MPVOID, MPVOID);
            }
            return 0;
        case WM_CHAR: {
            HWND owner = WinQueryWindow(hwnd, QW_OWNER);
            return owner ? WinSendMsg(owner, WM_CHAR, mp1, mp2) : MRFROMLONG(FALSE);
        }
        case WM_PAINT:
            if (Window* w = FindWindow(hwnd)) {
                // Clearing the invalid area keeps PaintAllNow from sending WM_PAINT to this window
                // again without end.
                w->invalid = Rect{};
                w->painted = true;
            }
            return 0;
        case WM_MOUSEWHEEL:
            return WheelToParent(hwnd, mp1, mp2);
        case WM_ERASEBACKGROUND:
            return MRFROMLONG(FALSE);
        default:
            return 0;
    }
}
