// Entry field: one line of text in a sunken white field. The text lives in
// the window record; this control keeps the caret, the selection and the
// horizontal scroll position.
#include <algorithm>
#include <memory>

#include "controls/control.h"
#include "controls/paint.h"
#include "win/classes.h"
#include "win/clipboard.h"

namespace pm {

namespace {

// Turns keys and mouse input into caret moves and edits of the window's text. Edits run through
// ReplaceSelection and StoreEdit, which write the text back with WinSetWindowText. That call
// returns to this window as WM_SETWINDOWPARAMS, where the settingText flag tells the control's own
// edits from text set by others. Caret moves go through MoveCaret, which clamps the position,
// adjusts the scrolling and repaints. Positions are byte offsets from 0 to the text length, and
// the anchor may lie on either side of the caret.
constexpr LONG kDefaultTextLimit = 32;
constexpr LONG kEdge = 2;    // the sunken edge of ES_MARGIN
constexpr LONG kMargin = 1;  // between the edge and the text

struct Entry {
    HWND hwnd = NULLHANDLE;
    // In bytes, and applied to the user's edits; text stored from outside is not cut to it.
    LONG limit = kDefaultTextLimit;
    LONG anchor = 0;  // the fixed end of the selection
    LONG caret = 0;   // the moving end, where typing goes
    LONG scroll = 0;  // pixels of text hidden on the left
    bool readOnly = false;
    // Set by edits and by outside stores alike, and cleared when EM_QUERYCHANGED reads it.
    bool changed = false;
    bool settingText = false;  // the text being stored is our own edit
    bool selecting = false;    // mouse button down, dragging a selection
};

ULONG Style(HWND hwnd) {
    return WinQueryWindowULong(hwnd, QWL_STYLE);
}

std::string Text(const Entry& e) {
    return QueryWindowTextString(e.hwnd);
}

LONG Length(const Entry& e) {
    return static_cast<LONG>(Text(e).size());
}

// Orders the two ends: anchor 7 and caret 3 select from 3 up to, but not including, 7.
LONG SelMin(const Entry& e) {
    return std::min(e.anchor, e.caret);
}
LONG SelMax(const Entry& e) {
    return std::max(e.anchor, e.caret);
}

void Invalidate(HWND hwnd) {
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

// Where the text goes inside the window.
RECTL TextArea(HWND hwnd) {
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    // Takes 2 + 1 = 3 pixels off each side with ES_MARGIN and 1 without. Painting, scrolling and
    // hit testing all use this rectangle, so they agree.
    return Shrink(r, (Style(hwnd) & ES_MARGIN) ? kEdge + kMargin : kMargin);
}

LONG WidthOf(HWND hwnd, const std::string& text) {
    HPS hps = WinGetPS(hwnd);
    LONG width = TextWidth(hps, text);
    WinReleasePS(hps);
    return width;
}

LONG PrefixWidth(const Entry& e, LONG count) {
    return WidthOf(e.hwnd, Text(e).substr(0, count));
}

// With ES_AUTOSCROLL the view follows the caret and never shows more empty
// space on the right than it must.
void KeepCaretVisible(Entry& e) {
    if (!(Style(e.hwnd) & ES_AUTOSCROLL)) {
        return;
    }
    RECTL area = TextArea(e.hwnd);
    // One pixel is held back for the caret, so that it still shows behind the last character; at
    // least 1 keeps a tiny field from giving zero or less.
    LONG visible = std::max<LONG>(area.xRight - area.xLeft - 1, 1);
    LONG caretX = PrefixWidth(e, e.caret);
    LONG textWidth = WidthOf(e.hwnd, Text(e));
    // After a deletion the old scroll may be too large. Text 150 wide in a view of 100 allows at
    // most 50, and text that fits allows 0.
    e.scroll = std::min(e.scroll, std::max<LONG>(textWidth - visible, 0));
    // Scrolls just far enough: a caret at 130 in a view of 100 with scroll 0 gives 30, which puts
    // it in the last column.
    if (caretX - e.scroll > visible) {
        e.scroll = caretX - visible;
    }
    if (caretX < e.scroll) {
        e.scroll = caretX;
    }
}

void MoveCaret(Entry& e, LONG to, bool extend) {
    // Callers may pass one step too far, such as -1 for Left at the start; the clamp turns that
    // into no movement.
    e.caret = std::clamp<LONG>(to, 0, Length(e));
    if (!extend) {
        e.anchor = e.caret;
    }
    KeepCaretVisible(e);
    Invalidate(e.hwnd);
}

void StoreEdit(Entry& e, const std::string& text, LONG caret) {
    // WinSetWindowText sends WM_SETWINDOWPARAMS before it returns. Without the flag, TextStored
    // would put the caret at 0 and send a second EN_CHANGE.
    e.settingText = true;
    WinSetWindowText(e.hwnd, text.c_str());
    e.settingText = false;
    e.changed = true;
    // Must follow the store, as the caret is clamped to the length of the new text. The owner is
    // told last, when text and caret agree.
    MoveCaret(e, caret, false);
    NotifyOwner(e.hwnd, EN_CHANGE);
}

// Replaces the selection; refused when the text would pass the limit.
void ReplaceSelection(Entry& e, const std::string& with) {
    std::string text = Text(e);
    LONG from = SelMin(e), to = SelMax(e);
    LONG newLength = static_cast<LONG>(text.size()) - (to - from) + static_cast<LONG>(with.size());
    // An empty replacement passes even when the text is over the limit, so it can still be
    // shortened. At 32 of 32 bytes, typing over 3 selected ones gives 30 and is allowed.
    if (!with.empty() && newLength > e.limit) {
        return;
    }
    text.replace(from, to - from, with);
    StoreEdit(e, text, from + static_cast<LONG>(with.size()));
}

void Erase(Entry& e, LONG direction) {
    if (SelMin(e) == SelMax(e)) {
        LONG other = e.caret + direction;
        if (other < 0 || other > Length(e)) {
            return;
        }
        // With nothing selected, the neighbouring byte is selected and then removed. At caret 5,
        // Backspace sets the anchor to 4 and ends at 4; Delete sets it to 6 and stays at 5.
        e.anchor = other;
    }
    ReplaceSelection(e, "");
}

bool EditKey(Entry& e, USHORT vk) {
    switch (vk) {
        case VK_BACKSPACE:
            Erase(e, -1);
            return true;
        case VK_DELETE:
            Erase(e, +1);
            return true;
    }
    return false;
}

bool MoveKey(Entry& e, USHORT vk, bool shift) {
    switch (vk) {
        case VK_LEFT:
            MoveCaret(e, e.caret - 1, shift);
            return true;
        case VK_RIGHT:
            MoveCaret(e, e.caret + 1, shift);
            return true;
        case VK_HOME:
            MoveCaret(e, 0, shift);
            return true;
        case VK_END:
            MoveCaret(e, Length(e), shift);
            return true;
    }
    return false;
}

std::string SelectedText(const Entry& e) {
    return Text(e).substr(SelMin(e), SelMax(e) - SelMin(e));
}

// A paste takes the printable characters of the clipboard's first line, as
// many as the limit leaves room for.
void Paste(Entry& e) {
    std::string pasted;
    for (char c : PasteText()) {
        auto u = static_cast<unsigned char>(c);
        if (c == '\n') {
            break;
        }
        if (u >= 0x20 && u != 0x7F) {
            pasted += c;
        }
    }
    LONG room = e.limit - (Length(e) - (SelMax(e) - SelMin(e)));
    pasted.resize(std::min<size_t>(pasted.size(), static_cast<size_t>(std::max<LONG>(room, 0))));
    if (!pasted.empty()) {
        ReplaceSelection(e, pasted);
    }
}

// Copy works in a read-only field too; cut and paste only where the text
// may change. Copy and cut need a selection.
bool ClipboardCommand(Entry& e, ClipboardKey key) {
    bool selected = SelMin(e) < SelMax(e);
    switch (key) {
        case ClipboardKey::Copy:
            if (selected) {
                CopyText(SelectedText(e));
            }
            return true;
        case ClipboardKey::Cut:
            if (selected && !e.readOnly) {
                CopyText(SelectedText(e));
                ReplaceSelection(e, "");
            }
            return true;
        case ClipboardKey::Paste:
            if (!e.readOnly) {
                Paste(e);
            }
            return true;
        case ClipboardKey::None:
            break;
    }
    return false;
}

// Editing keys and typing work unless the field is read-only; the caret keys
// always move the view. Every other key goes on to the owner.
bool Key(Entry& e, MPARAM mp1, MPARAM mp2) {
    USHORT flags = SHORT1FROMMP(mp1);
    if (flags & KC_KEYUP) {
        return false;
    }
    if (ClipboardCommand(e, ClipboardKeyOf(flags, CHAR1FROMMP(mp2), SHORT2FROMMP(mp2)))) {
        return true;
    }
    if (flags & KC_VIRTUALKEY) {
        USHORT vk = SHORT2FROMMP(mp2);
        if (MoveKey(e, vk, flags & KC_SHIFT)) {
            return true;
        }
        if (!e.readOnly && EditKey(e, vk)) {
            return true;
        }
    }
    unsigned char ch = static_cast<unsigned char>(SHORT1FROMMP(mp2));
    if (!e.readOnly && (flags & KC_CHAR) && !(flags & (KC_ALT | KC_CTRL)) && ch >= 0x20 &&
        ch != 0x7F) {
        ReplaceSelection(e, std::string(1, static_cast<char>(ch)));
        return true;
    }
    return false;
}

LONG IndexAt(const Entry& e, LONG x) {
    // Undoes the scrolling, giving the distance from the start of the text and not from the
    // visible edge.
    LONG offset = x - TextArea(e.hwnd).xLeft + e.scroll;
    std::string text = Text(e);
    LONG best = 0, bestDistance = std::abs(offset);
    for (LONG i = 1; i <= static_cast<LONG>(text.size()); ++i) {
        // Finds the nearest gap between characters by measuring each prefix. With gaps at 0, 8 and
        // 16, an offset of 11 lies 3 from the second and gives index 1; a tie keeps the left one.
        LONG distance = std::abs(WidthOf(e.hwnd, text.substr(0, i)) - offset);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

LONG MouseX(MPARAM mp1) {
    // Signed, since a drag under capture can go left of the window and give a negative x.
    return static_cast<SHORT>(SHORT1FROMMP(mp1));
}

void ButtonDown(Entry& e, MPARAM mp1) {
    WinSetFocus(HWND_DESKTOP, e.hwnd);
    WinSetCapture(HWND_DESKTOP, e.hwnd);
    // Set after the capture call, because a WM_CAPTURECHANGED arriving during it would clear the
    // flag.
    e.selecting = true;
    MoveCaret(e, IndexAt(e, MouseX(mp1)), false);
}

void PaintText(const Entry& e, HPS hps, const RECTL& area, bool focused) {
    std::string text = Text(e);
    // Scrolled text starts left of the area; the clip rectangle set by Paint hides that part.
    LONG x = area.xLeft - e.scroll;
    LONG baseline = CentredBaseline(hps, area);
    bool enabled = DrawsEnabled(e.hwnd);
    DrawText(hps, x, baseline, text, enabled ? CLR_BLACK : SYSCLR_DISABLEDTEXT);
    FONTMETRICS fm{};
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    LONG bottom = baseline - fm.lMaxDescender, top = baseline + fm.lMaxAscender;
    // The selected part is drawn a second time over the plain text, on its band. It shows only
    // with the focus, though the selection itself is kept without it.
    if (focused && SelMin(e) < SelMax(e)) {
        LONG left = x + TextWidth(hps, text.substr(0, SelMin(e)));
        std::string selected = text.substr(SelMin(e), SelMax(e) - SelMin(e));
        RECTL band{left, bottom, left + TextWidth(hps, selected), top};
        WinFillRect(hps, &band, SYSCLR_HILITEBACKGROUND);
        DrawText(hps, left, baseline, selected, SYSCLR_HILITEFOREGROUND);
    }
    // A read-only field shows the caret too: the caret keys still move it.
    if (focused) {
        LONG caretX = x + TextWidth(hps, text.substr(0, e.caret));
        RECTL caret{caretX, bottom, caretX + 1, top};
        WinFillRect(hps, &caret, CLR_BLACK);
    }
}

void Paint(const Entry& e) {
    HPS hps = WinBeginPaint(e.hwnd, nullptr, nullptr);
    RECTL r{};
    WinQueryWindowRect(e.hwnd, &r);
    WinFillRect(hps, &r, e.readOnly ? SYSCLR_DIALOGBACKGROUND : SYSCLR_WINDOW);
    if (Style(e.hwnd) & ES_MARGIN) {
        DrawSunkenEdge(hps, r);
    }
    RECTL area = TextArea(e.hwnd);
    // Set after the edge is drawn, which lies outside the text area, and before the text, which
    // may run past it.
    GpiSetClipRect(hps, &area);
    PaintText(e, hps, area, WinQueryFocus(HWND_DESKTOP) == e.hwnd);
    GpiSetClipRect(hps, nullptr);
    WinEndPaint(hps);
}

// The sunken edge and margin of ES_MARGIN lie around the rectangle the
// field was given, so that a field one line high still shows its line.
void GrowForMargin(HWND hwnd, const CREATESTRUCT* cs) {
    if (!cs || !(cs->flStyle & ES_MARGIN)) {
        return;
    }
    // Grows by 3 on each side: a field at 10, 10 sized 100 by 16 becomes one at 7, 7 sized 106 by
    // 22.
    LONG grow = kEdge + kMargin;
    WinSetWindowPos(hwnd, NULLHANDLE, cs->x - grow, cs->y - grow, cs->cx + 2 * grow,
                    cs->cy + 2 * grow, SWP_MOVE | SWP_SIZE);
}

// A text stored from outside puts the caret at its start.
void TextStored(Entry& e) {
    if (!e.settingText) {
        // The old positions may lie past the end of the new text, so all three go back to 0.
        e.anchor = e.caret = e.scroll = 0;
        e.changed = true;
        NotifyOwner(e.hwnd, EN_CHANGE);
    }
    Invalidate(e.hwnd);
}

MRESULT SetSelection(Entry& e, MPARAM mp1) {
    LONG length = Length(e);
    // Both ends are unsigned and cut to the length, so 0 and 0xFFFF select the whole text. The
    // first becomes the anchor, and MoveCaret extends from it to the second.
    e.anchor = std::min<LONG>(SHORT1FROMMP(mp1), length);
    MoveCaret(e, std::min<LONG>(SHORT2FROMMP(mp1), length), true);
    return MRFROMLONG(TRUE);
}

MRESULT Create(HWND hwnd, MPARAM mp2) {
    auto state = std::make_unique<Entry>();
    state->hwnd = hwnd;
    state->readOnly = Style(hwnd) & ES_READONLY;
    // Attached before the window grows, so that messages sent by the resize find the record.
    AttachState(hwnd, std::move(state));
    GrowForMargin(hwnd, static_cast<const CREATESTRUCT*>(PVOIDFROMMP(mp2)));
    return 0;
}

MRESULT EXPENTRY EntryWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Entry* e = StateOf<Entry>(hwnd);
    switch (msg) {
        case WM_CREATE:
            return Create(hwnd, mp2);
        case WM_DESTROY:
            DeleteState<Entry>(hwnd);
            return 0;
    }
    if (!e) {
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    switch (msg) {
        case WM_PAINT:
            Paint(*e);
            return 0;
        case WM_CHAR:
            if (Key(*e, mp1, mp2)) {
                return MRFROMLONG(TRUE);
            }
            break;
        case WM_BUTTON1DOWN:
            ButtonDown(*e, mp1);
            return MRFROMLONG(TRUE);
        case WM_MOUSEMOVE:
            if (e->selecting) {
                MoveCaret(*e, IndexAt(*e, MouseX(mp1)), true);
            }
            return MRFROMLONG(TRUE);
        case WM_BUTTON1UP:
            if (e->selecting) {
                // Cleared before the capture is released; the WM_CAPTURECHANGED that may follow
                // has nothing left to end.
                e->selecting = false;
                WinSetCapture(HWND_DESKTOP, NULLHANDLE);
            }
            return MRFROMLONG(TRUE);
        case WM_CAPTURECHANGED:
            // Losing the capture ends the drag, since the button release may then go to another
            // window.
            e->selecting = false;
            return 0;
        case WM_SETWINDOWPARAMS:
            TextStored(*e);
            return MRFROMLONG(TRUE);
        case WM_SETFOCUS:
        case WM_ENABLE:
            Invalidate(hwnd);
            return 0;
        case WM_QUERYDLGCODE:
            return MRFROMLONG(DLGC_ENTRYFIELD);
        case EM_QUERYSEL:
            // Reports the lower end first, so a caller cannot tell which end is the caret.
            return MRFROM2SHORT(SelMin(*e), SelMax(*e));
        case EM_SETSEL:
            return SetSelection(*e, mp1);
        case EM_SETTEXTLIMIT:
            e->limit = SHORT1FROMMP(mp1);
            return MRFROMLONG(TRUE);
        case EM_QUERYCHANGED: {
            // Reading resets the flag, so the next query reports only changes made after this one.
            bool changed = e->changed;
            e->changed = false;
            return MRFROMLONG(changed);
        }
        case EM_SETREADONLY: {
            bool old = e->readOnly;
            e->readOnly = SHORT1FROMMP(mp1) != 0;
            Invalidate(hwnd);
            // The previous state is returned, so a caller can put it back later.
            return MRFROMLONG(old);
        }
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

// Without extern, a const object would be visible in this source file alone.
extern const ClassDescriptor kEntryFieldClass{WC_ENTRYFIELD, EntryWndProc, 0, 4};

}  // namespace pm
