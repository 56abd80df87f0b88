// Push buttons and check boxes.
#include <algorithm>
#include <memory>

#include "controls/control.h"
#include "controls/paint.h"
#include "win/classes.h"

namespace pm {

namespace {

constexpr LONG kCheckBoxSize = 13;
constexpr LONG kCheckBoxGap = 5;

// State of one button window, attached in WM_CREATE and deleted in WM_DESTROY. Style, text,
// enabled state and focus are not copied here: painting and input handling ask the window each
// time, so a change to any of them needs only a repaint.
struct Button {
    HWND hwnd = NULLHANDLE;
    bool tracking = false;  // the mouse button went down on it and is still down
    bool pressed = false;   // drawn pushed in
    // A click changes this only for BS_AUTOCHECKBOX; for BS_CHECKBOX it changes only through
    // BM_SETCHECK.
    bool checked = false;
};

ULONG Style(HWND hwnd) {
    return WinQueryWindowULong(hwnd, QWL_STYLE);
}

bool IsCheckBox(HWND hwnd) {
    // The low four style bits hold the button kind as a number, so they are compared whole;
    // BS_DEFAULT (0x0400) lies outside the mask.
    ULONG kind = Style(hwnd) & 0x000F;
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX;
}

void Invalidate(HWND hwnd) {
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

// Mouse, Space, BM_CLICK and mnemonics all end here. The command is posted,
// so that what it starts (a nested dialog, say) runs after the button has
// finished with its own input.
void Click(Button& b) {
    // Tested here as well as in ButtonDown, because BM_CLICK and Space arrive without passing
    // through that check.
    if (!WinIsWindowEnabled(b.hwnd)) {
        return;
    }
    if (!IsCheckBox(b.hwnd)) {
        WinPostMsg(WinQueryWindow(b.hwnd, QW_OWNER), WM_COMMAND,
                   MPFROMSHORT(WinQueryWindowUShort(b.hwnd, QWS_ID)),
                   MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
        return;
    }
    if ((Style(b.hwnd) & 0x000F) == BS_AUTOCHECKBOX) {
        // Toggled before the owner is notified, so an owner that answers BN_CLICKED with
        // BM_QUERYCHECK gets the new state.
        b.checked = !b.checked;
        Invalidate(b.hwnd);
    }
    NotifyOwner(b.hwnd, BN_CLICKED);
}

bool IsPushButton(HWND hwnd) {
    // Asks by message instead of reading the style, since the window may belong to another class,
    // whose low style bits mean something else.
    return ULONGFROMMP(WinSendMsg(hwnd, WM_QUERYDLGCODE, 0, 0)) & DLGC_PUSHBUTTON;
}

// A focused push button acts as the default one while it has the focus; the
// BS_DEFAULT button shows as default whenever no other push button has it.
bool ShowsAsDefault(HWND hwnd) {
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    if (focus == hwnd) {
        return true;
    }
    if (!(Style(hwnd) & BS_DEFAULT)) {
        return false;
    }
    // Only a push button under the same parent takes the emphasis away; with the focus in an entry
    // field, the BS_DEFAULT button keeps its outline.
    bool sibling = focus && WinQueryWindow(focus, QW_PARENT) == WinQueryWindow(hwnd, QW_PARENT);
    return !(sibling && IsPushButton(focus));
}

// A push button's focus change moves the default emphasis of its siblings.
void InvalidateDefaultSiblings(HWND hwnd) {
    HWND parent = WinQueryWindow(hwnd, QW_PARENT);
    for (HWND w = WinQueryWindow(parent, QW_TOP); w; w = WinQueryWindow(w, QW_NEXT)) {
        // The bit of BS_DEFAULT has other meanings in other classes (DT_VCENTER is also 0x0400),
        // so IsPushButton must confirm the match.
        if (w != hwnd && (Style(w) & BS_DEFAULT) && IsPushButton(w)) {
            Invalidate(w);
        }
    }
}

LONG TextColour(HWND hwnd) {
    return DrawsEnabled(hwnd) ? CLR_BLACK : SYSCLR_DISABLEDTEXT;
}

void PaintPushButton(const Button& b, HPS hps, RECTL r) {
    WinFillRect(hps, &r, SYSCLR_DIALOGBACKGROUND);
    RECTL face = r;
    if (ShowsAsDefault(b.hwnd)) {
        DrawOutline(hps, face, CLR_BLACK);
        // The default outline uses up one pixel on each side; edge, text and focus mark are then
        // laid out in what remains.
        face = Shrink(face, 1);
    }
    if (b.pressed) {
        DrawPressedEdge(hps, face);
    } else {
        DrawRaisedEdge(hps, face);
    }
    MnemonicText text = ParseMnemonic(QueryWindowTextString(b.hwnd));
    // A pressed button's text moves one pixel right and down. As y grows upwards, down means
    // subtracting from the baseline.
    LONG shift = b.pressed ? 1 : 0;
    LONG x = face.xLeft + (face.xRight - face.xLeft - TextWidth(hps, text.shown)) / 2 + shift;
    DrawMnemonicText(hps, x, CentredBaseline(hps, face) - shift, text, TextColour(b.hwnd));
    if (WinQueryFocus(HWND_DESKTOP) == b.hwnd) {
        DrawFocusMark(hps, Shrink(face, 3));
    }
}

// Draws a short stroke down and a long one up, twice, one pixel apart in height, for thickness.
// With inner at (0, 0) and 9 x 9 in size, the first pass runs (1, 4), (4, 1), (7, 7) and the
// second (1, 5), (4, 2), (7, 8), still below the exclusive top of 9.
void DrawCheckMark(HPS hps, const RECTL& inner, LONG colour) {
    LONG w = inner.xRight - inner.xLeft, h = inner.yTop - inner.yBottom;
    GpiSetColor(hps, colour);
    for (LONG dy = 0; dy < 2; ++dy) {
        POINTL start{inner.xLeft + 1, inner.yBottom + h / 2 + dy};
        POINTL bottom{inner.xLeft + w / 3 + 1, inner.yBottom + 1 + dy};
        POINTL end{inner.xRight - 2, inner.yTop - 2 + dy};
        GpiMove(hps, &start);
        GpiLine(hps, &bottom);
        GpiLine(hps, &end);
    }
}

void PaintCheckBox(const Button& b, HPS hps, RECTL r) {
    WinFillRect(hps, &r, SYSCLR_DIALOGBACKGROUND);
    // The box shrinks to fit a low window and is centred in height: 20 pixels high gives size 13
    // and bottom 3, so it covers rows 3 to 15.
    LONG size = std::min<LONG>(kCheckBoxSize, r.yTop - r.yBottom);
    LONG bottom = r.yBottom + (r.yTop - r.yBottom - size) / 2;
    RECTL box{r.xLeft, bottom, r.xLeft + size, bottom + size};
    RECTL inner = Shrink(box, 2);
    bool enabled = DrawsEnabled(b.hwnd);
    WinFillRect(hps, &inner, (enabled && !b.pressed) ? SYSCLR_WINDOW : SYSCLR_DIALOGBACKGROUND);
    DrawSunkenEdge(hps, box);
    if (b.checked) {
        DrawCheckMark(hps, inner, TextColour(b.hwnd));
    }
    MnemonicText text = ParseMnemonic(QueryWindowTextString(b.hwnd));
    LONG x = box.xRight + kCheckBoxGap;
    LONG baseline = CentredBaseline(hps, r);
    DrawMnemonicText(hps, x, baseline, text, TextColour(b.hwnd));
    if (WinQueryFocus(HWND_DESKTOP) == b.hwnd) {
        FONTMETRICS fm{};
        GpiQueryFontMetrics(hps, sizeof fm, &fm);
        // The focus mark surrounds the text, not the whole window, and is cut to the window's
        // right, lower and upper edges.
        RECTL mark{x - 2, baseline - fm.lMaxDescender - 1,
                   std::min(r.xRight, x + TextWidth(hps, text.shown) + 2),
                   baseline + fm.lMaxAscender + 1};
        DrawFocusMark(hps, {mark.xLeft, std::max(mark.yBottom, r.yBottom), mark.xRight,
                            std::min(mark.yTop, r.yTop)});
    }
}

void Paint(const Button& b) {
    HPS hps = WinBeginPaint(b.hwnd, nullptr, nullptr);
    RECTL r{};
    WinQueryWindowRect(b.hwnd, &r);
    if (IsCheckBox(b.hwnd)) {
        PaintCheckBox(b, hps, r);
    } else {
        PaintPushButton(b, hps, r);
    }
    WinEndPaint(hps);
}

bool InsideWindow(HWND hwnd, MPARAM mp1) {
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    // The casts to SHORT restore the sign: with the capture set, the mouse can be left of or below
    // the window, and x = -1 arrives as 65535.
    return PointIn(r, static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1)));
}

void SetPressed(Button& b, bool pressed) {
    if (b.pressed != pressed) {
        b.pressed = pressed;
        Invalidate(b.hwnd);
    }
}

void ButtonDown(Button& b) {
    if (!WinIsWindowEnabled(b.hwnd)) {
        return;
    }
    WinSetFocus(HWND_DESKTOP, b.hwnd);
    // The capture keeps moves and the release coming to this button when the mouse leaves it, so
    // tracking can end properly.
    WinSetCapture(HWND_DESKTOP, b.hwnd);
    b.tracking = true;
    SetPressed(b, true);
}

void ButtonUp(Button& b, MPARAM mp1) {
    if (!b.tracking) {
        return;
    }
    // Tracking, capture and pressed look are all cleared before Click, so the owner is told only
    // once the button is at rest. Releasing outside the window cancels the click.
    b.tracking = false;
    WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    SetPressed(b, false);
    if (InsideWindow(b.hwnd, mp1)) {
        Click(b);
    }
}

bool IsSpace(MPARAM mp1, MPARAM mp2) {
    USHORT flags = SHORT1FROMMP(mp1);
    // Key releases are ignored, so that one press of Space does not click twice.
    if (flags & (KC_KEYUP | KC_ALT | KC_CTRL)) {
        return false;
    }
    // Space may come as a virtual key, as a character or as both; either form is enough.
    return ((flags & KC_VIRTUALKEY) && SHORT2FROMMP(mp2) == VK_SPACE) ||
           ((flags & KC_CHAR) && SHORT1FROMMP(mp2) == ' ');
}

ULONG DialogCode(HWND hwnd) {
    if (IsCheckBox(hwnd)) {
        return DLGC_BUTTON | DLGC_CHECKBOX;
    }
    return DLGC_BUTTON | DLGC_PUSHBUTTON | ((Style(hwnd) & BS_DEFAULT) ? DLGC_DEFAULT : 0);
}

// Sets the field that flag points to and returns its old value, repainting only on a change. The
// owner is not notified, unlike after a click.
MRESULT SetFlag(Button& b, bool Button::*flag, bool value) {
    bool old = b.*flag;
    if (old != value) {
        b.*flag = value;
        Invalidate(b.hwnd);
    }
    return MRFROMLONG(old);
}

MRESULT EXPENTRY ButtonWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Button* b = StateOf<Button>(hwnd);
    switch (msg) {
        // Creation and destruction come before the null test below, since no state exists yet when
        // WM_CREATE arrives.
        case WM_CREATE: {
            auto state = std::make_unique<Button>();
            state->hwnd = hwnd;
            AttachState(hwnd, std::move(state));
            return 0;
        }
        case WM_DESTROY:
            DeleteState<Button>(hwnd);
            return 0;
    }
    if (!b) {
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    switch (msg) {
        case WM_PAINT:
            Paint(*b);
            return 0;
        case WM_BUTTON1DOWN:
            ButtonDown(*b);
            return MRFROMLONG(TRUE);
        case WM_MOUSEMOVE:
            if (b->tracking) {
                // Sliding off the button releases its pressed look and sliding back restores it,
                // while tracking goes on.
                SetPressed(*b, InsideWindow(hwnd, mp1));
            }
            return MRFROMLONG(TRUE);
        case WM_BUTTON1UP:
            ButtonUp(*b, mp1);
            return MRFROMLONG(TRUE);
        case WM_CAPTURECHANGED:
            // Losing the capture abandons the press without a click; a later button release then
            // finds tracking false and does nothing.
            b->tracking = false;
            SetPressed(*b, false);
            return 0;
        case WM_CHAR:
            if (IsSpace(mp1, mp2)) {
                Click(*b);
                return MRFROMLONG(TRUE);
            }
            break;
        case BM_CLICK:
            Click(*b);
            return 0;
        case BM_SETCHECK:
            return SetFlag(*b, &Button::checked, SHORT1FROMMP(mp1) != 0);
        case BM_QUERYCHECK:
            return MRFROMLONG(b->checked);
        case BM_SETHILITE:
            return SetFlag(*b, &Button::pressed, SHORT1FROMMP(mp1) != 0);
        case BM_QUERYHILITE:
            return MRFROMLONG(b->pressed);
        case WM_QUERYDLGCODE:
            return MRFROMLONG(DialogCode(hwnd));
        case WM_MATCHMNEMONIC:
            return MRFROMLONG(MatchesMnemonic(QueryWindowTextString(hwnd), CHAR1FROMMP(mp1)));
        case WM_SETFOCUS:
            // Runs for gaining and losing the focus alike, as both change the focus mark and, on
            // push buttons, the default outline.
            Invalidate(hwnd);
            if (!IsCheckBox(hwnd)) {
                InvalidateDefaultSiblings(hwnd);
            }
            return 0;
        case WM_ENABLE:
        case WM_SETWINDOWPARAMS:
            Invalidate(hwnd);
            return MRFROMLONG(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

// A const at namespace scope is private to its source unless declared extern, which lets other
// sources refer to this descriptor.
extern const ClassDescriptor kButtonClass{WC_BUTTON, ButtonWndProc, 0, 4};

}  // namespace pm
