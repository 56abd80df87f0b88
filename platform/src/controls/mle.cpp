// The multi-line entry field: the window text shown as lines, broken at line
// feeds and, with MLS_WORDWRAP, at spaces to fit the width.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/control.h"
#include "controls/lists.h"
#include "win/classes.h"
#include "win/clipboard.h"

namespace pm {

namespace {

// Shows the window text as a column of lines, with typing and pasting adding at its end. Text
// flows one way: edits, cuts and pastes call WinSetWindowText, WM_SETWINDOWPARAMS re-reads text
// and clears the selection, and Relayout rebuilds lines and starts from it. Those two vectors run
// in parallel and hold at least one entry after Rewrap, which OffsetAt and PaintFocus count on.
// Scrolling changes only first, which SyncBar and ScrollTo keep between 0 and MaxFirst.
struct Mle {
    HWND hwnd = NULLHANDLE;
    bool readOnly = false;
    bool wordWrap = false;
    bool border = false;
    bool focused = false;
    std::string text;
    std::vector<std::string> lines;
    std::vector<size_t> starts;    // where each line begins in text
    size_t anchor = 0, caret = 0;  // the selection, as offsets in text
    bool selecting = false;        // button 1 held, dragging a selection
    LONG first = 0;
    TextMetrics tm{};
    // Stays null without MLS_VSCROLL; TextArea then gives the bar's strip to the text.
    HWND vbar = NULLHANDLE;
};

// Rewrap takes this off both sides, while painting and OffsetAt add it on the left; they must
// agree or clicks land beside the characters.
constexpr LONG kTextMargin = 2;

LONG LineCount(const Mle& m) {
    return LONG(m.lines.size());
}

RECTL TextArea(const Mle& m) {
    RECTL r;
    WinQueryWindowRect(m.hwnd, &r);
    if (m.border) {
        r = Shrink(r, kSunkenBorder);
    }
    if (m.vbar) {
        r.xRight -= kScrollBarThickness;
    }
    // A window smaller than its border and bar would turn the rectangle inside out; it collapses
    // to zero size instead.
    r.xRight = std::max(r.xRight, r.xLeft);
    r.yBottom = std::min(r.yBottom, r.yTop);
    return r;
}

// Counts whole lines only and may be 0: an area 100 high with lines of 16 gives 6.
// QueryTextMetrics keeps lineHeight at 1 or more, so the division holds.
LONG VisibleLines(const Mle& m) {
    RECTL area = TextArea(m);
    return (area.yTop - area.yBottom) / m.tm.lineHeight;
}

// At least 1, so that a page key still moves and Paint still tries a line in a very low window.
LONG PageLines(const Mle& m) {
    return std::max<LONG>(VisibleLines(m), 1);
}
// The largest first that still fills the view: 10 lines with 6 visible give 4, and 0 when all of
// them fit.
LONG MaxFirst(const Mle& m) {
    return std::max<LONG>(LineCount(m) - VisibleLines(m), 0);
}

// ---- Wrapping ---------------------------------------------------------------------

// Breaks one paragraph (no line feeds) into lines no wider than width:
// at the last space that fits, or inside a word too long for a line.
void WrapParagraph(HPS hps, const std::string& p, size_t offset, LONG width, Mle& m) {
    size_t start = 0;
    // Line starts are recorded as offsets in the whole text, so the paragraph's own offset is
    // added.
    auto push = [&](size_t from, std::string line) {
        m.starts.push_back(offset + from);
        m.lines.push_back(std::move(line));
    };
    while (true) {
        LONG used = 0;
        size_t end = start;
        while (end < p.size()) {
            LONG advance = GpiQueryTextWidth(hps, 1, &p[end]);
            // The first character is taken even when it is wider than the line. Without that, end
            // would stay at start and the loop would never advance.
            if (used + advance > width && end > start) {
                break;
            }
            used += advance;
            ++end;
        }
        if (end >= p.size()) {
            push(start, p.substr(start));
            return;
        }
        // The search begins at the character that did not fit, so a word that exactly fills the
        // line stays whole. With room for five characters, "hello world" stops at end 5, finds the
        // space there, and gives "hello" at 0 and "world" at 6.
        size_t space = p.rfind(' ', end);
        size_t next;
        if (space != std::string::npos && space > start) {
            next = space;
            end = space;
        } else {
            next = end;
        }
        // Spaces round a break belong to neither line, yet starts still counts them, so one line's
        // end and the next line's start can differ by more than zero.
        while (end > start && p[end - 1] == ' ') {
            --end;
        }
        push(start, p.substr(start, end - start));
        while (next < p.size() && p[next] == ' ') {
            ++next;
        }
        // Only spaces were left after the break, so they get no line of their own.
        if (next >= p.size()) {
            return;
        }
        start = next;
    }
}

// Splits the text at line feeds, each paragraph giving at least one line even when empty.
// "ab\n\ncd" gives "ab", "" and "cd" with starts 0, 3 and 4, and a final line feed gives an empty
// last line. The width comes from TextArea, so any change of window size needs a new call.
void Rewrap(Mle& m) {
    m.lines.clear();
    m.starts.clear();
    RECTL area = TextArea(m);
    LONG width = std::max<LONG>(area.xRight - area.xLeft - 2 * kTextMargin, 1);
    HPS hps = WinGetPS(m.hwnd);
    size_t start = 0;
    while (true) {
        size_t feed = m.text.find('\n', start);
        std::string paragraph =
            m.text.substr(start, feed == std::string::npos ? std::string::npos : feed - start);
        if (m.wordWrap) {
            WrapParagraph(hps, paragraph, start, width, m);
        } else {
            m.starts.push_back(start);
            m.lines.push_back(paragraph);
        }
        if (feed == std::string::npos) {
            break;
        }
        start = feed + 1;
    }
    WinReleasePS(hps);
}

// ---- Scrolling --------------------------------------------------------------------

void SyncBar(Mle& m) {
    // The text may have become shorter or the window taller since the last layout, so the old
    // position is clamped before the bar is told of it.
    m.first = std::clamp<LONG>(m.first, 0, MaxFirst(m));
    if (m.vbar) {
        WinSendMsg(m.vbar, SBM_SETSCROLLBAR, MPFROMSHORT(m.first), MPFROM2SHORT(0, MaxFirst(m)));
        WinSendMsg(m.vbar, SBM_SETTHUMBSIZE, MPFROM2SHORT(VisibleLines(m), LineCount(m)), MPVOID);
    }
}

// Puts the bar in the strip that TextArea leaves out, inside the border: in a bordered window 200
// wide its left edge is at 200 - 2 - 15 = 183.
void PlaceBar(const Mle& m) {
    if (!m.vbar) {
        return;
    }
    RECTL r;
    WinQueryWindowRect(m.hwnd, &r);
    LONG b = m.border ? kSunkenBorder : 0;
    WinSetWindowPos(m.vbar, HWND_TOP, r.xRight - b - kScrollBarThickness, b, kScrollBarThickness,
                    std::max<LONG>(r.yTop - 2 * b, 0), SWP_MOVE | SWP_SIZE);
}

// Rewrap must come before SyncBar, whose range and thumb size depend on the new line count.
void Relayout(Mle& m) {
    PlaceBar(m);
    Rewrap(m);
    SyncBar(m);
    WinInvalidateRect(m.hwnd, nullptr, FALSE);
}

void ScrollTo(Mle& m, LONG first) {
    first = std::clamp<LONG>(first, 0, MaxFirst(m));
    if (first == m.first) {
        return;
    }
    m.first = first;
    if (m.vbar) {
        WinSendMsg(m.vbar, SBM_SETPOS, MPFROMSHORT(first), MPVOID);
    }
    WinInvalidateRect(m.hwnd, nullptr, FALSE);
}

// The high half of mp2 is the command and the low half the thumb position. A command ScrollTarget
// does not know returns the current line, and ScrollTo then does nothing.
void VScroll(Mle& m, MPARAM mp2) {
    ScrollTo(m,
             ScrollTarget(m.first, 1, PageLines(m), SHORT2FROMMP(mp2), SHORT(SHORT1FROMMP(mp2))));
}

// ---- Selection and the clipboard ------------------------------------------------

size_t SelMin(const Mle& m) {
    return std::min(m.anchor, m.caret);
}
size_t SelMax(const Mle& m) {
    return std::max(m.anchor, m.caret);
}

// The offset in the text nearest to a point of the window.
size_t OffsetAt(const Mle& m, LONG x, LONG y) {
    RECTL area = TextArea(m);
    // Rows count down from the top because y grows upwards. Points above or below the area may
    // name lines scrolled out of view, and the clamp keeps the row within the text.
    LONG row =
        std::clamp<LONG>(m.first + (area.yTop - 1 - y) / m.tm.lineHeight, 0, LineCount(m) - 1);
    const std::string& line = m.lines[row];
    HPS hps = WinGetPS(m.hwnd);
    LONG offset = x - area.xLeft - kTextMargin;
    size_t best = 0;
    LONG bestDistance = std::abs(offset);
    for (size_t i = 1; i <= line.size(); ++i) {
        LONG distance = std::abs(GpiQueryTextWidth(hps, LONG(i), line.c_str()) - offset);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    WinReleasePS(hps);
    return m.starts[row] + best;
}

// Keeps the order given, so caret may lie before anchor; SelMin and SelMax sort them. Clamping to
// the text size keeps later substr calls in range.
void Select(Mle& m, size_t anchor, size_t caret) {
    m.anchor = std::min(anchor, m.text.size());
    m.caret = std::min(caret, m.text.size());
    WinInvalidateRect(m.hwnd, nullptr, FALSE);
}

bool IsWordCharacter(char c) {
    return c != ' ' && c != '\n' && c != '\t';
}

// Grows both ways from the offset, so a click at either edge of a word takes it: offset 2 in "ab
// cd" selects "ab". Punctuation counts as part of the word, and between two blanks the selection
// is empty.
void SelectWordAt(Mle& m, size_t at) {
    size_t from = at, to = at;
    while (from > 0 && IsWordCharacter(m.text[from - 1])) {
        --from;
    }
    while (to < m.text.size() && IsWordCharacter(m.text[to])) {
        ++to;
    }
    Select(m, from, to);
}

// Copy takes the selection, or the whole text when nothing is selected, so
// that a keyboard user can copy a read-only field too. Cut and paste work
// only where the text may change; a paste goes to the end, as typing does.
bool ClipboardCommand(Mle& m, ClipboardKey key) {
    bool selected = SelMin(m) < SelMax(m);
    std::string chosen = selected ? m.text.substr(SelMin(m), SelMax(m) - SelMin(m)) : m.text;
    switch (key) {
        case ClipboardKey::Copy:
            CopyText(chosen);
            return true;
        case ClipboardKey::Cut:
            if (!m.readOnly) {
                CopyText(chosen);
                // With nothing selected the whole text was copied, so the whole text goes.
                std::string rest = selected ? m.text.substr(0, SelMin(m)) + m.text.substr(SelMax(m))
                                            : std::string();
                WinSetWindowText(m.hwnd, rest.c_str());
            }
            return true;
        case ClipboardKey::Paste:
            if (!m.readOnly) {
                WinSetWindowText(m.hwnd, (m.text + PasteText()).c_str());
                // MaxFirst must see the new lines, so this relies on the text change having been
                // laid out by the time WinSetWindowText returns.
                ScrollTo(m, MaxFirst(m));
            }
            return true;
        case ClipboardKey::None:
            break;
    }
    return false;
}

// ---- Editing ------------------------------------------------------------------------

// Edits go to the end of the text, through the window's one text store.
void Edit(Mle& m, USHORT vk, char ch) {
    // Works on a copy because WM_SETWINDOWPARAMS assigns m.text while the new string is being
    // handed over.
    std::string text = m.text;
    if (vk == VK_BACKSPACE) {
        if (text.empty()) {
            return;
        }
        text.pop_back();
    } else if (vk == VK_NEWLINE || vk == VK_ENTER) {
        text += '\n';
    } else {
        text += ch;
    }
    WinSetWindowText(m.hwnd, text.c_str());
    ScrollTo(m, MaxFirst(m));
}

// Moves the view, not the caret. The key counts as handled even at the first or last line, where
// ScrollTo changes nothing.
bool ScrollKey(Mle& m, USHORT vk) {
    switch (vk) {
        case VK_UP:
            ScrollTo(m, m.first - 1);
            return true;
        case VK_DOWN:
            ScrollTo(m, m.first + 1);
            return true;
        case VK_PAGEUP:
            ScrollTo(m, m.first - PageLines(m));
            return true;
        case VK_PAGEDOWN:
            ScrollTo(m, m.first + PageLines(m));
            return true;
        case VK_HOME:
            ScrollTo(m, 0);
            return true;
        case VK_END:
            ScrollTo(m, MaxFirst(m));
            return true;
    }
    return false;
}

bool IsEditKey(USHORT flags, USHORT vk, char ch) {
    if (flags & (KC_ALT | KC_CTRL)) {
        return false;
    }
    if (flags & KC_VIRTUALKEY) {
        if (vk == VK_BACKSPACE || vk == VK_NEWLINE || vk == VK_ENTER || vk == VK_DELETE) {
            return true;
        }
    }
    // The cast matters where char is signed: 0xE9 would be -23 and fail the test, but as unsigned
    // it is 233.
    return (flags & KC_CHAR) && static_cast<unsigned char>(ch) >= ' ';
}

// A read-only field takes the edit keys and does nothing with them, except
// Enter, which belongs to the dialog's default button.
bool Key(Mle& m, USHORT flags, char ch, USHORT vk) {
    if (flags & KC_KEYUP) {
        return false;
    }
    // Clipboard keys come first, since IsEditKey turns away anything pressed with Ctrl or Alt.
    if (ClipboardCommand(m, ClipboardKeyOf(flags, static_cast<unsigned char>(ch), vk))) {
        return true;
    }
    if ((flags & KC_VIRTUALKEY) && !(flags & KC_ALT) && ScrollKey(m, vk)) {
        return true;
    }
    if (!IsEditKey(flags, vk, ch)) {
        return false;
    }
    bool enter = (flags & KC_VIRTUALKEY) && (vk == VK_NEWLINE || vk == VK_ENTER);
    if (m.readOnly) {
        return !enter;
    }
    // Delete is taken but leaves the text alone. A key without KC_VIRTUALKEY passes 0, so that
    // Edit goes by its character.
    if (!((flags & KC_VIRTUALKEY) && vk == VK_DELETE)) {
        Edit(m, (flags & KC_VIRTUALKEY) ? vk : 0, ch);
    }
    return true;
}

// ---- Painting -----------------------------------------------------------------------

// The selected part of one line, as a band behind its characters.
void PaintSelection(const Mle& m, HPS hps, LONG i, const POINTL& at) {
    size_t lineStart = m.starts[i], lineEnd = lineStart + m.lines[i].size();
    // Cuts the selection down to this line: a selection from 3 to 8 on a line covering 6 to 11
    // leaves 6 to 8. Blanks dropped at a wrap lie outside every line and get no band.
    size_t from = std::max(SelMin(m), lineStart), to = std::min(SelMax(m), lineEnd);
    if (from >= to) {
        return;
    }
    const std::string& line = m.lines[i];
    LONG left = at.x + GpiQueryTextWidth(hps, LONG(from - lineStart), line.c_str());
    LONG right = at.x + GpiQueryTextWidth(hps, LONG(to - lineStart), line.c_str());
    RECTL band{left, at.y - m.tm.descender, right, at.y - m.tm.descender + m.tm.lineHeight};
    WinFillRect(hps, &band, SYSCLR_HILITEBACKGROUND);
    GpiSetColor(hps, SYSCLR_HILITEFOREGROUND);
    POINTL textAt{left, at.y};
    GpiCharStringAt(hps, &textAt, LONG(to - from), const_cast<char*>(&line[from - lineStart]));
}

// An editable field shows the caret at the end of its text; a read-only one,
// which has no caret, a focus mark round its text.
void PaintFocus(const Mle& m, HPS hps, RECTL area) {
    if (m.readOnly) {
        DrawFocusMark(hps, area);
        return;
    }
    LONG h = m.tm.lineHeight;
    // The caret drawn here marks where typing goes, the end of the last line, and not m.caret.
    LONG last = LineCount(m) - 1;
    LONG row = last - m.first;
    LONG x = area.xLeft + kTextMargin +
             GpiQueryTextWidth(hps, LONG(m.lines[last].size()), m.lines[last].c_str());
    RECTL caret{x, area.yTop - (row + 1) * h, x + 1, area.yTop - row * h};
    // The last line may be scrolled below the view; clipping keeps the caret from being drawn over
    // the border.
    GpiSetClipRect(hps, &area);
    WinFillRect(hps, &caret, SYSCLR_WINDOWTEXT);
    GpiSetClipRect(hps, nullptr);
}

void Paint(Mle& m) {
    RECTL clip;
    HPS hps = WinBeginPaint(m.hwnd, nullptr, &clip);
    RECTL whole;
    WinQueryWindowRect(m.hwnd, &whole);
    if (m.border) {
        DrawSunkenEdge(hps, whole);
    }
    RECTL area = TextArea(m);
    WinFillRect(hps, &area, SYSCLR_WINDOW);
    GpiSetClipRect(hps, &area);
    LONG h = m.tm.lineHeight;
    // Whole lines only: a line cut at the bottom would look like the last one.
    LONG end = std::min(LineCount(m), m.first + PageLines(m));
    LONG rowTop = area.yTop;
    LONG colour = DrawsEnabled(m.hwnd) ? SYSCLR_WINDOWTEXT : SYSCLR_DISABLEDTEXT;
    for (LONG i = m.first; i < end; ++i, rowTop -= h) {
        // The baseline of the row: with a top of 100, a height of 16 and a descender of 4 it is
        // 88, and the selection band then spans 84 to 100.
        POINTL at{area.xLeft + kTextMargin, rowTop - h + m.tm.descender};
        // Set again for each line, because PaintSelection leaves the highlight colour behind.
        GpiSetColor(hps, colour);
        GpiCharStringAt(hps, &at, LONG(m.lines[i].size()), &m.lines[i][0]);
        PaintSelection(m, hps, i, at);
    }
    GpiSetClipRect(hps, nullptr);
    if (m.focused) {
        PaintFocus(m, hps, area);
    }
    WinEndPaint(hps);
}

// ---- The procedure ----------------------------------------------------------------

LONG QueryLineText(const Mle& m, LONG line, LONG cchMax, char* buffer) {
    if (!buffer || cchMax <= 0) {
        return 0;
    }
    const std::string& text = (line >= 0 && line < LineCount(m)) ? m.lines[line] : std::string();
    LONG n = std::min<LONG>(LONG(text.size()), cchMax - 1);
    memcpy(buffer, text.data(), size_t(n));
    buffer[n] = '\0';
    return n;
}

void Create(HWND hwnd) {
    auto m = std::make_unique<Mle>();
    ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
    m->hwnd = hwnd;
    m->readOnly = (style & MLS_READONLY) != 0;
    m->wordWrap = (style & MLS_WORDWRAP) != 0;
    m->border = (style & MLS_BORDER) != 0;
    m->tm = QueryTextMetrics(hwnd);
    m->text = QueryWindowTextString(hwnd);
    if (style & MLS_VSCROLL) {
        m->vbar = WinCreateWindow(hwnd, WC_SCROLLBAR, "", WS_VISIBLE | SBS_VERT, 0, 0,
                                  kScrollBarThickness, kScrollBarThickness, hwnd, HWND_TOP,
                                  kVertBarId, nullptr, nullptr);
    }
    // Everything layout reads must be set by now: the metrics for row heights, the text, and the
    // bar that narrows the text area.
    Relayout(AttachState(hwnd, std::move(m)));
}

// A press starts a selection there; dragging extends it.
void ButtonDown(Mle& m, LONG x, LONG y) {
    if (WinQueryFocus(HWND_DESKTOP) != m.hwnd) {
        WinSetFocus(HWND_DESKTOP, m.hwnd);
    }
    size_t at = OffsetAt(m, x, y);
    Select(m, at, at);
    m.selecting = true;
    // Capture keeps the mouse messages coming when the drag leaves the window.
    WinSetCapture(HWND_DESKTOP, m.hwnd);
}

MRESULT EXPENTRY MleProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Mle* m = StateOf<Mle>(hwnd);
    if (msg == WM_CREATE) {
        Create(hwnd);
        return 0;
    }
    // Messages can arrive before Create has attached the state or after WM_DESTROY has deleted it.
    if (!m) {
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    switch (msg) {
        case WM_DESTROY:
            DeleteState<Mle>(hwnd);
            return 0;
        case WM_PAINT:
            Paint(*m);
            return 0;
        case WM_SETWINDOWPARAMS:
            m->text = QueryWindowTextString(hwnd);
            // Offsets from a longer old text could lie past the new end, where substr throws.
            // first is kept, and Relayout clamps it.
            m->anchor = m->caret = 0;
            Relayout(*m);
            return MRFROMLONG(TRUE);
        case WM_SIZE:
            Relayout(*m);
            return 0;
        case WM_ENABLE:
            WinInvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_SETFOCUS:
            m->focused = SHORT1FROMMP(mp2) != 0;
            WinInvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_BUTTON1DOWN:
            ButtonDown(*m, SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1)));
            return MRFROMLONG(TRUE);
        case WM_MOUSEMOVE:
            if (m->selecting) {
                // Coordinates are read as signed because a captured mouse can be left of or below
                // the window, where -5 would otherwise read as 65531.
                Select(*m, m->anchor,
                       OffsetAt(*m, SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1))));
            }
            return MRFROMLONG(TRUE);
        case WM_BUTTON1UP:
            if (m->selecting) {
                m->selecting = false;
                WinSetCapture(HWND_DESKTOP, NULLHANDLE);
            }
            return MRFROMLONG(TRUE);
        // Ends the drag when capture goes elsewhere before the button is released.
        case WM_CAPTURECHANGED:
            m->selecting = false;
            return 0;
        case WM_BUTTON1DBLCLK:
            SelectWordAt(*m, OffsetAt(*m, SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1))));
            return MRFROMLONG(TRUE);
        case WM_MOUSEWHEEL:
            // A positive count moves towards the start of the text: 1 takes three lines off first,
            // and -2 adds six.
            ScrollTo(*m, m->first - SHORT(SHORT1FROMMP(mp2)) * kWheelLines);
            return MRFROMLONG(TRUE);
        case WM_VSCROLL:
            VScroll(*m, mp2);
            return 0;
        case WM_CHAR:
            if (Key(*m, SHORT1FROMMP(mp1), char(CHAR1FROMMP(mp2)), SHORT2FROMMP(mp2))) {
                return MRFROMLONG(TRUE);
            }
            break;
        case MLM_QUERYFIRSTLINE:
            return MRFROMLONG(m->first);
        case MLM_QUERYLINECOUNT:
            return MRFROMLONG(LineCount(*m));
        case MLM_QUERYLINETEXT:
            return MRFROMLONG(QueryLineText(*m, SHORT(SHORT1FROMMP(mp1)), SHORT2FROMMP(mp1),
                                            static_cast<char*>(PVOIDFROMMP(mp2))));
        case MLM_SETREADONLY:
            m->readOnly = LONGFROMMP(mp1) != 0;
            // The repaint swaps the end caret for the focus mark, or back, when the field has the
            // focus.
            WinInvalidateRect(hwnd, nullptr, FALSE);
            return MRFROMLONG(TRUE);
        case MLM_QUERYSEL:
            return MRFROMLONG(LONG(SHORT1FROMMP(mp1) == MLFQS_ANCHORSEL ? m->anchor : m->caret));
        case MLM_SETSEL:
            // Negative offsets become 0 before the conversion to size_t, which would turn them
            // into huge values; Select limits the upper end.
            Select(*m, size_t(std::max<LONG>(LONGFROMMP(mp1), 0)),
                   size_t(std::max<LONG>(LONGFROMMP(mp2), 0)));
            return MRFROMLONG(TRUE);
        case WM_QUERYDLGCODE:
            return MRFROMLONG(DLGC_MLE | DLGC_WANTARROWS);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

// A const at namespace scope is local to its source file by default; this declaration gives it
// external linkage.
extern const ClassDescriptor kMleClass;
const ClassDescriptor kMleClass = {WC_MLE, MleProc, CS_SIZEREDRAW, 4};

}  // namespace pm
