// The minimise and maximise buttons of a frame (WC_MINMAX): each click
// sends the frame the WM_SYSCOMMAND its state calls for.
#include <cstddef>
#include <memory>
#include <vector>

#include "frame/frame.h"
#include "pm/gpi.h"
#include "win/classes.h"
#include "win/state.h"

namespace pm {

namespace {

// Draws a row of equal buttons and turns a completed click into a WM_SYSCOMMAND sent to the parent
// frame. MinMaxData holds the buttons chosen by the style bits at creation and the index of the
// one being pressed. A press takes the capture, and Release sends the command if the pointer is
// still on that button. Command and picture are worked out from the frame's current state each
// time, so no copy of that state has to be kept up to date.
enum class Button { Minimize, Maximize };

struct MinMaxData {
    // From left to right; an index into it also gives the button's position.
    std::vector<Button> buttons;
    // Index of the button that took the press, or -1.
    int pressed = -1;
};

// The parent is the frame here, unlike in the menu, which reaches its frame as owner.
HWND FrameOf(HWND hwnd) {
    return WinQueryWindow(hwnd, QW_PARENT);
}

RECTL ButtonRect(HWND hwnd, const MinMaxData& d, int index) {
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    // Callers pass an index below buttons.size(), so the divisor is not zero. A window 44 wide
    // with two buttons gives 0 to 22 and 22 to 44.
    LONG width = r.xRight / LONG(d.buttons.size());
    return {index * width, 0, (index + 1) * width, r.yTop};
}

int ButtonAt(HWND hwnd, const MinMaxData& d, MPARAM mp) {
    // Signed, because with the capture held the pointer may be left of or below the window.
    LONG x = SHORT(SHORT1FROMMP(mp)), y = SHORT(SHORT2FROMMP(mp));
    for (size_t i = 0; i < d.buttons.size(); ++i) {
        RECTL r = ButtonRect(hwnd, d, int(i));
        if (x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop) {
            return int(i);
        }
    }
    return -1;
}

// A minimised frame comes back from either button, a maximised one from
// the maximise button.
USHORT CommandOf(Button button, FrameState state) {
    // Tested before the button, since a minimised frame is restored by both.
    if (state == FrameState::Minimized) {
        return SC_RESTORE;
    }
    if (button == Button::Minimize) {
        return SC_MINIMIZE;
    }
    return state == FrameState::Maximized ? SC_RESTORE : SC_MAXIMIZE;
}

// The minimise button always shows its bar; the other shows what it does.
USHORT GlyphOf(Button button, FrameState state) {
    // Picture and command can differ: on a minimised frame the minimise button still shows
    // SC_MINIMIZE but sends SC_RESTORE.
    return button == Button::Minimize ? SC_MINIMIZE : CommandOf(button, state);
}

void DrawGlyph(HPS hps, const RECTL& r, USHORT command) {
    // The margin on all four sides is a quarter of the width. A button 22 wide has unit 5, so the
    // box spans x offsets 5 to 17.
    LONG unit = (r.xRight - r.xLeft) / 4;
    RECTL box = {r.xLeft + unit, r.yBottom + unit, r.xRight - unit, r.yTop - unit};
    if (command == SC_MINIMIZE) {
        RECTL bar = {box.xLeft, box.yBottom, box.xRight, box.yBottom + 2};
        WinFillRect(hps, &bar, CLR_BLACK);
        return;
    }
    if (command == SC_RESTORE) {
        // For unit 5 the inset is 5 / 2 + 1 = 3: the back window spans offsets 8 to 17 and the
        // front one 5 to 14.
        LONG inset = unit / 2 + 1;
        RECTL back = {box.xLeft + inset, box.yBottom + inset, box.xRight, box.yTop};
        WinDrawBorder(hps, &back, 1, 1, CLR_BLACK, CLR_BLACK, 0);
        box.xRight -= inset;
        box.yTop -= inset;
        // The front window is filled after the back one is drawn, to hide the lines that run
        // behind it.
        WinFillRect(hps, &box, SYSCLR_DIALOGBACKGROUND);
    }
    WinDrawBorder(hps, &box, 1, 1, CLR_BLACK, CLR_BLACK, 0);
    RECTL top = {box.xLeft, box.yTop - 2, box.xRight, box.yTop};
    WinFillRect(hps, &top, CLR_BLACK);
}

void Paint(HWND hwnd, const MinMaxData& d) {
    HPS hps = WinBeginPaint(hwnd, nullptr, nullptr);
    FrameState state = QueryFrameState(FrameOf(hwnd));
    for (size_t i = 0; i < d.buttons.size(); ++i) {
        RECTL r = ButtonRect(hwnd, d, int(i));
        bool pressed = int(i) == d.pressed;
        WinFillRect(hps, &r, SYSCLR_DIALOGBACKGROUND);
        // Swapping the light and dark edges makes the pressed button look sunken.
        WinDrawBorder(hps, &r, 1, 1, pressed ? SYSCLR_BUTTONDARK : SYSCLR_BUTTONLIGHT,
                      pressed ? SYSCLR_BUTTONLIGHT : SYSCLR_BUTTONDARK, 0);
        DrawGlyph(hps, r, GlyphOf(d.buttons[i], state));
    }
    WinEndPaint(hps);
}

void Release(HWND hwnd, MinMaxData& d, MPARAM mp) {
    // Saved and cleared first, so that the repaint shows the button up and a release without a
    // press sends nothing.
    int pressed = d.pressed;
    d.pressed = -1;
    if (WinQueryCapture(HWND_DESKTOP) == hwnd) {
        WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    }
    WinInvalidateRect(hwnd, nullptr, FALSE);
    // Moving off the button before letting go cancels the click, even when the release lands on
    // the other button.
    if (pressed >= 0 && ButtonAt(hwnd, d, mp) == pressed) {
        HWND frame = FrameOf(hwnd);
        USHORT command = CommandOf(d.buttons[pressed], QueryFrameState(frame));
        // Sent last, because the frame handles it before this call returns and may change its
        // state or size.
        WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(command),
                   MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
    }
}

BOOL QueryButton(HWND hwnd, const MinMaxData& d, LONG index, MinMaxButtonInfo* info) {
    if (index < 0 || index >= LONG(d.buttons.size()) || !info) {
        return FALSE;
    }
    *info = {GlyphOf(d.buttons[index], QueryFrameState(FrameOf(hwnd))),
             ButtonRect(hwnd, d, int(index))};
    return TRUE;
}

void Create(HWND hwnd, const CREATESTRUCT* cs) {
    auto d = std::make_unique<MinMaxData>();
    // This order puts the minimise button on the left when both are present.
    if (cs->flStyle & MMS_MINBUTTON) {
        d->buttons.push_back(Button::Minimize);
    }
    if (cs->flStyle & MMS_MAXBUTTON) {
        d->buttons.push_back(Button::Maximize);
    }
    AttachState(hwnd, std::move(d));
}

MRESULT EXPENTRY MinMaxWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    MinMaxData* d = StateOf<MinMaxData>(hwnd);
    switch (msg) {
        case WM_CREATE:
            Create(hwnd, static_cast<const CREATESTRUCT*>(mp2));
            return MRFROMLONG(FALSE);
        case WM_DESTROY:
            DeleteState<MinMaxData>(hwnd);
            return 0;
        case WM_PAINT:
            Paint(hwnd, *d);
            return 0;
        case WM_BUTTON1DOWN:
            d->pressed = ButtonAt(hwnd, *d, mp1);
            if (d->pressed >= 0) {
                // The capture brings the release here even when it happens outside the window;
                // otherwise the button would stay pressed.
                WinSetCapture(HWND_DESKTOP, hwnd);
                WinInvalidateRect(hwnd, nullptr, FALSE);
            }
            return MRFROMLONG(TRUE);
        case WM_BUTTON1UP:
            Release(hwnd, *d, mp1);
            return MRFROMLONG(TRUE);
        case MMM_QUERYBUTTON:
            return MRFROMLONG(QueryButton(hwnd, *d, LONGFROMMP(mp1),
                                          static_cast<MinMaxButtonInfo*>(PVOIDFROMMP(mp2))));
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

extern const ClassDescriptor kMinMaxClass = {WC_MINMAX, MinMaxWndProc, 0, 4};

}  // namespace pm
