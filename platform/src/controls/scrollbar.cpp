// The scroll bar: two arrows, a track and a thumb. It only reports what the
// user did; its owner decides the new position and sets it.
#include <memory>

#include "controls/control.h"
#include "controls/lists.h"
#include "win/classes.h"

namespace pm {

namespace {

enum class Part { None, LineBack, LineForward, PageBack, PageForward, Thumb };

// pos is the position the owner last set, and user actions never change it directly. While the
// thumb is dragged, trackPos holds the position under the pointer and is the one painted.
struct ScrollBar {
    HWND hwnd = NULLHANDLE;
    bool vertical = false;
    // first <= last and pos within them hold after each message; ClampPos and the division in
    // Measure rely on it.
    SHORT pos = 0, first = 0, last = 0;
    // Together they give the thumb's share of the track. While either is zero or less, Measure
    // uses a square thumb.
    SHORT visible = 0, total = 0;
    bool dragging = false;
    // Set from an accepted press until its release, for arrows and track as well as for the thumb.
    bool pressed = false;
    LONG grab = 0;  // where in the thumb the pointer took hold
    SHORT trackPos = 0;
};

void NotifyOwner(const ScrollBar& sb, SHORT pos, USHORT command) {
    // The message is sent, not posted, so the owner may already have changed the bar's position
    // when this returns.
    WinSendMsg(WinQueryWindow(sb.hwnd, QW_OWNER), sb.vertical ? WM_VSCROLL : WM_HSCROLL,
               MPFROMSHORT(WinQueryWindowUShort(sb.hwnd, QWS_ID)), MPFROM2SHORT(pos, command));
}

// Positions along the bar run from its top (vertical) or left end.
struct Geometry {
    // thumbStart counts from the start of the bar, not of the track, so it includes the first
    // arrow.
    LONG length = 0, arrow = 0, trackLength = 0, thumbStart = 0, thumbLength = 0;
    bool hasThumb = false;
};

LONG Along(const ScrollBar& sb, LONG x, LONG y) {
    RECTL r;
    WinQueryWindowRect(sb.hwnd, &r);
    // Window y grows upwards and yTop is just outside, so the topmost row, yTop - 1, becomes 0.
    return sb.vertical ? r.yTop - 1 - y : x;
}

Geometry Measure(const ScrollBar& sb, SHORT pos) {
    RECTL r;
    WinQueryWindowRect(sb.hwnd, &r);
    Geometry g;
    LONG thickness = sb.vertical ? r.xRight : r.yTop;
    g.length = sb.vertical ? r.yTop : r.xRight;
    // Arrows are square until the bar gets too short for two of them; then each takes half and no
    // track remains.
    g.arrow = std::min(thickness, g.length / 2);
    g.trackLength = g.length - 2 * g.arrow;
    g.hasThumb = sb.last > sb.first && g.trackLength > 4;
    if (!g.hasThumb) {
        return g;
    }
    // The thumb stays large enough to grab, but never longer than the track: std::clamp below
    // needs its lower limit not to exceed the upper.
    LONG minimum = std::min(g.trackLength, std::max<LONG>(thickness / 2, 8));
    LONG length = thickness;
    if (sb.total > 0 && sb.visible > 0) {
        length = g.trackLength * sb.visible / sb.total;
    }
    g.thumbLength = std::clamp(length, minimum, g.trackLength);
    LONG room = g.trackLength - g.thumbLength;
    // The range is not empty here, so the divisor is positive. A bar 200 long and 16 thick has a
    // track of 168; with 10 of 40 visible the thumb is 42 and room 126, so position 15 of 0 to 30
    // starts at 16 + 63 = 79.
    g.thumbStart = g.arrow + room * (pos - sb.first) / (sb.last - sb.first);
    return g;
}

Part HitTest(const ScrollBar& sb, LONG along) {
    Geometry g = Measure(sb, sb.pos);
    if (along < g.arrow) {
        return Part::LineBack;
    }
    if (along >= g.length - g.arrow) {
        return Part::LineForward;
    }
    // Must come before the thumb tests, since without a thumb thumbStart is 0 and the whole track
    // would count as PageForward.
    if (!g.hasThumb) {
        return Part::None;
    }
    if (along < g.thumbStart) {
        return Part::PageBack;
    }
    return along < g.thumbStart + g.thumbLength ? Part::Thumb : Part::PageForward;
}

// The rectangle of a stretch [start, start + length) along the bar.
RECTL StretchRect(const ScrollBar& sb, LONG start, LONG length) {
    RECTL r;
    WinQueryWindowRect(sb.hwnd, &r);
    if (sb.vertical) {
        // Positions count down from the top, so the far end of the stretch is its bottom edge.
        // With yTop 200, a stretch of 16 from 0 covers 184 to 200.
        return {0, r.yTop - start - length, r.xRight, r.yTop - start};
    }
    return {start, 0, start + length, r.yTop};
}

// The classic track: light grey dotted with white.
void PaintTrack(HPS hps, RECTL track) {
    WinFillRect(hps, &track, SYSCLR_DIALOGBACKGROUND);
    for (LONG y = track.yBottom; y < track.yTop; ++y) {
        // Odd rows start one pixel further right, which turns the dots into a checkerboard.
        for (LONG x = track.xLeft + (y & 1); x < track.xRight; x += 2) {
            RECTL dot{x, y, x + 1, y + 1};
            WinFillRect(hps, &dot, SYSCLR_BUTTONLIGHT);
        }
    }
}

void PaintArrow(HPS hps, const RECTL& r, ArrowDirection dir, bool enabled) {
    DrawRaisedFace(hps, r);
    DrawArrow(hps, r, dir, enabled ? SYSCLR_BUTTONDARK : SYSCLR_DISABLEDTEXT);
}

void Paint(ScrollBar& sb) {
    RECTL clip;
    HPS hps = WinBeginPaint(sb.hwnd, nullptr, &clip);
    // During a drag the owner may not have set pos yet, so the thumb follows trackPos.
    Geometry g = Measure(sb, sb.dragging ? sb.trackPos : sb.pos);
    bool enabled = g.hasThumb && DrawsEnabled(sb.hwnd);
    PaintArrow(hps, StretchRect(sb, 0, g.arrow),
               sb.vertical ? ArrowDirection::Up : ArrowDirection::Left, enabled);
    PaintArrow(hps, StretchRect(sb, g.length - g.arrow, g.arrow),
               sb.vertical ? ArrowDirection::Down : ArrowDirection::Right, enabled);
    // The thumb is painted over the track, so the track has to come first.
    PaintTrack(hps, StretchRect(sb, g.arrow, g.trackLength));
    if (g.hasThumb) {
        DrawRaisedFace(hps, StretchRect(sb, g.thumbStart, g.thumbLength));
    }
    WinEndPaint(hps);
}

SHORT ClampPos(const ScrollBar& sb, LONG pos) {
    // Clamping happens in LONG before the cast, so a large value ends at a limit instead of
    // wrapping round in SHORT.
    return SHORT(std::clamp<LONG>(pos, sb.first, sb.last));
}

void SetPos(ScrollBar& sb, LONG pos) {
    SHORT clamped = ClampPos(sb, pos);
    // An unchanged position costs no repaint. No notification is sent either, so an owner can set
    // the position from within its scroll handler without a loop.
    if (clamped != sb.pos) {
        sb.pos = clamped;
        WinInvalidateRect(sb.hwnd, nullptr, FALSE);
    }
}

// The position whose thumb starts where the pointer, holding it at grab, is.
SHORT PosFromThumb(const ScrollBar& sb, LONG along) {
    // Only the track and thumb lengths are used, and these do not depend on the position passed.
    Geometry g = Measure(sb, sb.pos);
    LONG room = g.trackLength - g.thumbLength;
    // A thumb that fills the track cannot move, and room is the divisor below.
    if (room <= 0) {
        return sb.pos;
    }
    LONG start = std::clamp(along - sb.grab, g.arrow, g.arrow + room);
    LONG span = sb.last - sb.first;
    // Adding room / 2 rounds to the nearest position. With room 126, span 30 and the thumb 66 into
    // the track, the exact value 15.7 gives 16 rather than 15.
    return ClampPos(sb, sb.first + ((start - g.arrow) * span + room / 2) / room);
}

void ButtonDown(ScrollBar& sb, LONG along) {
    Part part = HitTest(sb, along);
    if (part == Part::None || !WinIsWindowEnabled(sb.hwnd)) {
        return;
    }
    // With the capture the bar keeps getting moves and the release when the pointer leaves it.
    WinSetCapture(HWND_DESKTOP, sb.hwnd);
    sb.pressed = true;
    switch (part) {
        case Part::LineBack:
            NotifyOwner(sb, sb.pos, SB_LINEUP);
            break;
        case Part::LineForward:
            NotifyOwner(sb, sb.pos, SB_LINEDOWN);
            break;
        case Part::PageBack:
            NotifyOwner(sb, sb.pos, SB_PAGEUP);
            break;
        case Part::PageForward:
            NotifyOwner(sb, sb.pos, SB_PAGEDOWN);
            break;
        case Part::Thumb:
            sb.dragging = true;
            // Remembering the offset keeps the thumb from jumping to the pointer: a press at 90 on
            // a thumb starting at 79 stores 11.
            sb.grab = along - Measure(sb, sb.pos).thumbStart;
            sb.trackPos = sb.pos;
            break;
        case Part::None:
            break;
    }
}

void Drag(ScrollBar& sb, LONG along) {
    SHORT pos = PosFromThumb(sb, along);
    // Several pixels can map to one position; the owner hears only of changes.
    if (pos != sb.trackPos) {
        sb.trackPos = pos;
        WinInvalidateRect(sb.hwnd, nullptr, FALSE);
        NotifyOwner(sb, pos, SB_SLIDERTRACK);
    }
}

void ButtonUp(ScrollBar& sb) {
    if (!sb.pressed) {
        return;
    }
    sb.pressed = false;
    // Another window may have taken the capture meanwhile, and it must not lose it here.
    if (WinQueryCapture(HWND_DESKTOP) == sb.hwnd) {
        WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    }
    if (sb.dragging) {
        // Cleared before the owner is told, so the next paint uses pos again. If the owner does
        // not accept the new position, the thumb returns to the old one.
        sb.dragging = false;
        WinInvalidateRect(sb.hwnd, nullptr, FALSE);
        NotifyOwner(sb, sb.trackPos, SB_SLIDERPOSITION);
    }
    // Sent last, after any drag result, and with pos read afresh, so it carries what the owner has
    // just set.
    NotifyOwner(sb, sb.pos, SB_ENDSCROLL);
}

MRESULT EXPENTRY ScrollBarProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    ScrollBar* sb = StateOf<ScrollBar>(hwnd);
    switch (msg) {
        case WM_CREATE: {
            auto state = std::make_unique<ScrollBar>();
            state->hwnd = hwnd;
            state->vertical = (WinQueryWindowULong(hwnd, QWL_STYLE) & SBS_VERT) != 0;
            // The window takes over the state here; StateOf finds it for later messages until
            // WM_DESTROY deletes it.
            AttachState(hwnd, std::move(state));
            return 0;
        }
        case WM_DESTROY:
            DeleteState<ScrollBar>(hwnd);
            return 0;
        case WM_PAINT:
            Paint(*sb);
            return 0;
        case SBM_SETSCROLLBAR:
            sb->first = SHORT(SHORT1FROMMP(mp2));
            // The order matters: last is raised to at least first, then the position is clamped to
            // the new range. A range of 5 to 2 becomes 5 to 5, which has no thumb.
            sb->last = std::max(sb->first, SHORT(SHORT2FROMMP(mp2)));
            sb->pos = ClampPos(*sb, SHORT(SHORT1FROMMP(mp1)));
            WinInvalidateRect(hwnd, nullptr, FALSE);
            return MRFROMLONG(TRUE);
        case SBM_SETPOS:
            SetPos(*sb, SHORT(SHORT1FROMMP(mp1)));
            return MRFROMLONG(TRUE);
        case SBM_QUERYPOS:
            return MRFROMSHORT(sb->pos);
        case SBM_QUERYRANGE:
            return MRFROM2SHORT(sb->first, sb->last);
        case SBM_SETTHUMBSIZE:
            sb->visible = SHORT(SHORT1FROMMP(mp1));
            sb->total = SHORT(SHORT2FROMMP(mp1));
            WinInvalidateRect(hwnd, nullptr, FALSE);
            return MRFROMLONG(TRUE);
        case WM_BUTTON1DOWN:
        // The second of two quick clicks arrives as a double click; without this case it would not
        // scroll.
        case WM_BUTTON1DBLCLK:
            ButtonDown(*sb, Along(*sb, SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1))));
            return MRFROMLONG(TRUE);
        case WM_MOUSEMOVE:
            if (sb->dragging) {
                // The casts restore the sign: under capture the pointer can be left of or below
                // the window, where coordinates are negative.
                Drag(*sb, Along(*sb, SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1))));
            }
            return MRFROMLONG(TRUE);
        case WM_BUTTON1UP:
            ButtonUp(*sb);
            return MRFROMLONG(TRUE);
        case WM_SIZE:
        case WM_ENABLE:
            WinInvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_QUERYDLGCODE:
            return MRFROMLONG(DLGC_SCROLLBAR);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

// A const object at namespace scope is local to its source file unless declared extern first.
extern const ClassDescriptor kScrollBarClass;
const ClassDescriptor kScrollBarClass = {WC_SCROLLBAR, ScrollBarProc, CS_SIZEREDRAW, 4};

}  // namespace pm
