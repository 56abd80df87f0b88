// The title bar (WC_TITLEBAR): shows the frame's text in the active or
// inactive colours; dragging it moves the frame.
#include <algorithm>
#include <memory>
#include <string>

#include "frame/frame.h"
#include "pm/gpi.h"
#include "win/classes.h"
#include "win/state.h"

namespace pm {

namespace {

constexpr LONG kTextInset = 3;
// How much of the title bar stays on the desktop sideways while dragging.
constexpr LONG kReach = 48;

struct TitleBarData {
    bool active = false;
    bool dragging = false;
    bool moved = false;
    POINTL dragStart{};  // the frame's parent's coordinates
    SWP frameFrom{};
};

HWND FrameOf(HWND hwnd) {
    return WinQueryWindow(hwnd, QW_PARENT);
}

POINTL InFrameParent(HWND hwnd, MPARAM mp) {
    POINTL pt = {SHORT(SHORT1FROMMP(mp)), SHORT(SHORT2FROMMP(mp))};
    WinMapWindowPoints(hwnd, WinQueryWindow(FrameOf(hwnd), QW_PARENT), &pt, 1);
    return pt;
}

void Paint(HWND hwnd, const TitleBarData& d) {
    HPS hps = WinBeginPaint(hwnd, nullptr, nullptr);
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    LONG back = d.active ? SYSCLR_ACTIVETITLE : SYSCLR_INACTIVETITLE;
    LONG fore = d.active ? SYSCLR_ACTIVETITLETEXT : SYSCLR_INACTIVETITLETEXT;
    WinFillRect(hps, &r, back);
    std::string text(WinQueryWindowTextLength(hwnd) + 1, '\0');
    LONG length = WinQueryWindowText(hwnd, LONG(text.size()), text.data());
    // A title too long for the bar keeps its start and is cut at the end.
    bool fits = GpiQueryTextWidth(hps, length, text.data()) <= r.xRight - 2 * kTextInset;
    RECTL box = {r.xLeft + kTextInset, r.yBottom, r.xRight - kTextInset, r.yTop};
    WinDrawText(hps, length, text.data(), &box, fore, back,
                (fits ? DT_CENTER : DT_LEFT) | DT_VCENTER);
    WinEndPaint(hps);
}

void StartDrag(HWND hwnd, TitleBarData& d, MPARAM mp) {
    d.dragging = true;
    d.moved = false;
    d.dragStart = InFrameParent(hwnd, mp);
    WinQueryWindowPos(FrameOf(hwnd), &d.frameFrom);
    WinSetCapture(HWND_DESKTOP, hwnd);
}

POINTL ParentSize(HWND frame) {
    RECTL r{};
    WinQueryWindowRect(WinQueryWindow(frame, QW_PARENT), &r);
    return {r.xRight, r.yTop};
}

// Where the frame may go so that the person can still take hold of it: the
// whole title bar inside the parent from top to bottom, and at least a
// part of its width.
POINTL KeepWithinReach(HWND hwnd, LONG x, LONG y) {
    SWP bar{};
    WinQueryWindowPos(hwnd, &bar);
    POINTL parent = ParentSize(FrameOf(hwnd));
    LONG reach = std::min(bar.cx, kReach);
    x = std::clamp(x, reach - bar.x - bar.cx,
                   std::max(parent.x - reach - bar.x, reach - bar.x - bar.cx));
    y = std::clamp(y, -bar.y, std::max(parent.y - bar.y - bar.cy, -bar.y));
    return {x, y};
}

void Drag(HWND hwnd, TitleBarData& d, MPARAM mp) {
    if (!d.dragging || QueryFrameState(FrameOf(hwnd)) == FrameState::Maximized) {
        return;
    }
    POINTL pt = InFrameParent(hwnd, mp);
    LONG dx = pt.x - d.dragStart.x, dy = pt.y - d.dragStart.y;
    if (dx == 0 && dy == 0 && !d.moved) {
        return;
    }
    d.moved = true;
    POINTL to = KeepWithinReach(hwnd, d.frameFrom.x + dx, d.frameFrom.y + dy);
    WinSetWindowPos(FrameOf(hwnd), NULLHANDLE, to.x, to.y, 0, 0, SWP_MOVE);
}

// A click that did not move a minimised frame restores it.
void EndDrag(HWND hwnd, TitleBarData& d) {
    if (!d.dragging) {
        return;
    }
    d.dragging = false;
    if (WinQueryCapture(HWND_DESKTOP) == hwnd) {
        WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    }
    HWND frame = FrameOf(hwnd);
    if (!d.moved && QueryFrameState(frame) == FrameState::Minimized) {
        WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), MPFROM2SHORT(CMDSRC_OTHER, TRUE));
    }
}

MRESULT EXPENTRY TitleBarWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    TitleBarData* d = StateOf<TitleBarData>(hwnd);
    switch (msg) {
        case WM_CREATE: {
            auto state = std::make_unique<TitleBarData>();
            state->active = WinQueryActiveWindow(HWND_DESKTOP) == FrameOf(hwnd);
            AttachState(hwnd, std::move(state));
            return MRFROMLONG(FALSE);
        }
        case WM_DESTROY:
            DeleteState<TitleBarData>(hwnd);
            return 0;
        case WM_PAINT:
            Paint(hwnd, *d);
            return 0;
        case WM_ACTIVATE:
            d->active = SHORT1FROMMP(mp1) != 0;
            WinInvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_SETWINDOWPARAMS:
            WinInvalidateRect(hwnd, nullptr, FALSE);
            return MRFROMLONG(TRUE);
        case WM_BUTTON1DOWN:
            StartDrag(hwnd, *d, mp1);
            return MRFROMLONG(TRUE);
        case WM_MOUSEMOVE:
            Drag(hwnd, *d, mp1);
            return MRFROMLONG(TRUE);
        case WM_BUTTON1UP:
            EndDrag(hwnd, *d);
            return MRFROMLONG(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

extern const ClassDescriptor kTitleBarClass = {WC_TITLEBAR, TitleBarWndProc, 0, 4};

}  // namespace pm
