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

// Pixels a frame moves per arrow key, and with Ctrl held.
constexpr LONG kKeyStep = 8;
constexpr LONG kFineKeyStep = 1;

struct TitleBarData {
    bool active = false;
    bool dragging = false;
    bool moved = false;
    POINTL dragStart{};  // the frame's parent's coordinates
    SWP frameFrom{};
    // Move from the system menu: keys and the pointer move the frame until
    // Enter, a click or the loss of the focus; Esc puts it back.
    bool tracking = false;
    bool pointerSeen = false;
    HWND focusBefore = NULLHANDLE;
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

// Where a tracked move may go: a part of the frame as wide and high as the
// title bar's reach stays on the desktop, so that any other part of a
// frame larger than the desktop can be brought into view.
POINTL KeepPartInView(HWND hwnd, LONG x, LONG y) {
    SWP frame{};
    WinQueryWindowPos(FrameOf(hwnd), &frame);
    POINTL parent = ParentSize(FrameOf(hwnd));
    LONG reachX = std::min(frame.cx, kReach);
    LONG reachY = std::min(frame.cy, kReach);
    return {std::clamp(x, reachX - frame.cx, std::max(parent.x - reachX, reachX - frame.cx)),
            std::clamp(y, reachY - frame.cy, std::max(parent.y - reachY, reachY - frame.cy))};
}

void MoveFrameBy(HWND hwnd, LONG dx, LONG dy) {
    SWP frame{};
    WinQueryWindowPos(FrameOf(hwnd), &frame);
    POINTL to = KeepPartInView(hwnd, frame.x + dx, frame.y + dy);
    WinSetWindowPos(FrameOf(hwnd), NULLHANDLE, to.x, to.y, 0, 0, SWP_MOVE);
}

void StartTracking(HWND hwnd, TitleBarData& d) {
    HWND frame = FrameOf(hwnd);
    if (d.tracking || QueryFrameState(frame) == FrameState::Maximized) {
        return;
    }
    WinQueryWindowPos(frame, &d.frameFrom);
    d.focusBefore = WinQueryFocus(HWND_DESKTOP);
    d.pointerSeen = false;
    d.tracking = true;
    WinSetFocus(HWND_DESKTOP, hwnd);
    WinSetCapture(HWND_DESKTOP, hwnd);
}

void EndTracking(HWND hwnd, TitleBarData& d, bool putBack) {
    if (!d.tracking) {
        return;
    }
    d.tracking = false;
    if (putBack) {
        WinSetWindowPos(FrameOf(hwnd), NULLHANDLE, d.frameFrom.x, d.frameFrom.y, 0, 0, SWP_MOVE);
    }
    if (WinQueryCapture(HWND_DESKTOP) == hwnd) {
        WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    }
    if (WinQueryFocus(HWND_DESKTOP) == hwnd) {
        bool back = d.focusBefore && d.focusBefore != hwnd && WinIsWindow(0, d.focusBefore);
        WinSetFocus(HWND_DESKTOP, back ? d.focusBefore : FrameOf(hwnd));
    }
}

// While tracking every key is the move's: arrows move, Ctrl+arrows by one
// pixel, Enter ends, Esc puts the frame back.
void TrackingKey(HWND hwnd, TitleBarData& d, MPARAM mp1, MPARAM mp2) {
    USHORT fs = SHORT1FROMMP(mp1);
    if ((fs & KC_KEYUP) || !(fs & KC_VIRTUALKEY)) {
        return;
    }
    LONG step = (fs & KC_CTRL) ? kFineKeyStep : kKeyStep;
    switch (SHORT2FROMMP(mp2)) {
        case VK_LEFT:
            MoveFrameBy(hwnd, -step, 0);
            break;
        case VK_RIGHT:
            MoveFrameBy(hwnd, step, 0);
            break;
        case VK_UP:
            MoveFrameBy(hwnd, 0, step);
            break;
        case VK_DOWN:
            MoveFrameBy(hwnd, 0, -step);
            break;
        case VK_NEWLINE:
        case VK_ENTER:
            EndTracking(hwnd, d, false);
            break;
        case VK_ESC:
            EndTracking(hwnd, d, true);
            break;
    }
}

// The pointer moves the frame by as much as it moves from where it was
// first seen.
void TrackPointer(HWND hwnd, TitleBarData& d, MPARAM mp) {
    POINTL pt = InFrameParent(hwnd, mp);
    if (!d.pointerSeen) {
        d.pointerSeen = true;
        d.dragStart = pt;
        WinQueryWindowPos(FrameOf(hwnd), &d.frameFrom);
        return;
    }
    POINTL to = KeepPartInView(hwnd, d.frameFrom.x + pt.x - d.dragStart.x,
                               d.frameFrom.y + pt.y - d.dragStart.y);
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
        case TBM_TRACKMOVE:
            StartTracking(hwnd, *d);
            return MRFROMLONG(d->tracking);
        case WM_CHAR:
            if (!d->tracking) {
                break;
            }
            TrackingKey(hwnd, *d, mp1, mp2);
            return MRFROMLONG(TRUE);
        case WM_SETFOCUS:
            if (!SHORT1FROMMP(mp2) && d->tracking) {
                EndTracking(hwnd, *d, false);
            }
            return 0;
        case WM_CAPTURECHANGED:
            if (d->tracking && WinQueryCapture(HWND_DESKTOP) != hwnd) {
                EndTracking(hwnd, *d, false);
            }
            return 0;
        case WM_BUTTON1DOWN:
        case WM_BUTTON2DOWN:
            // A click ends a tracked move where the frame is, and is used up.
            if (d->tracking) {
                EndTracking(hwnd, *d, false);
                return MRFROMLONG(TRUE);
            }
            if (msg == WM_BUTTON2DOWN) {
                break;
            }
            StartDrag(hwnd, *d, mp1);
            return MRFROMLONG(TRUE);
        case WM_MOUSEMOVE:
            if (d->tracking) {
                TrackPointer(hwnd, *d, mp1);
            } else {
                Drag(hwnd, *d, mp1);
            }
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
