// The list box: a column of text items with single or multiple selection,
// a cursor, and scroll bars of its own.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/control.h"
#include "controls/lists.h"
#include "win/classes.h"

namespace pm {

namespace {

// One row of the list. The selection flag travels with the text, so inserting or deleting other
// items does not disturb what is selected.
struct Item {
    std::string text;
    bool selected = false;
    // Pixel width of the text, measured when the text is stored. Code that changes the text must
    // measure again, or the horizontal scroll range goes stale.
    LONG width = 0;
};

// The state of one list box window, built in Create and deleted on WM_DESTROY. Code that changes
// the items or the size ends in Relayout, which brings the scroll positions and the bars back in
// line.
struct ListBox {
    HWND hwnd = NULLHANDLE;
    bool multiple = false;
    bool focused = false;
    std::vector<Item> items;
    // Index of the item drawn in the first row. SyncBars and MoveScrollPosition both hold it
    // within 0..MaxTop.
    LONG top = 0;
    // Index of the row that carries the focus mark and that the keys move. It is separate from the
    // selection and stays 0 while the list is empty.
    LONG cursor = 0;
    LONG xOffset = 0;  // pixels scrolled to the left
    TextMetrics tm{};
    HWND vbar = NULLHANDLE;
    // Stays NULLHANDLE without LS_HORZSCROLL. When it exists, its strip at the bottom is reserved
    // even if no text is too wide.
    HWND hbar = NULLHANDLE;
};

constexpr LONG kTextMargin = 2;

LONG Count(const ListBox& lb) {
    return LONG(lb.items.size());
}
bool ValidIndex(const ListBox& lb, LONG i) {
    return i >= 0 && i < Count(lb);
}
// Two pixels more than the line of text: PaintItem puts its baseline one pixel up from the row's
// bottom, which leaves the other one above the text.
LONG ItemHeight(const ListBox& lb) {
    return lb.tm.lineHeight + 2;
}

bool VBarShown(const ListBox& lb) {
    return WinIsWindowVisible(lb.vbar) != FALSE;
}

// The area the items are drawn in: inside the border, beside the bars.
RECTL ItemArea(const ListBox& lb) {
    RECTL r;
    WinQueryWindowRect(lb.hwnd, &r);
    r = Shrink(r, kSunkenBorder);
    // The origin is at the bottom left, so the horizontal bar takes its strip from yBottom and the
    // vertical bar from xRight.
    if (lb.hbar) {
        r.yBottom += kScrollBarThickness;
    }
    if (VBarShown(lb)) {
        r.xRight -= kScrollBarThickness;
    }
    // In a window smaller than its border and bars the edges would cross. Pulling them together
    // gives an empty area instead of a negative width or height.
    r.xRight = std::max(r.xRight, r.xLeft);
    r.yBottom = std::min(r.yBottom, r.yTop);
    return r;
}

// Counts whole rows only: an area 50 high with rows of 18 gives 2, although a third is partly
// drawn. The result can be 0 in a very low window; PageRows is the variant for callers that need a
// step of at least one.
LONG FullRows(const ListBox& lb) {
    RECTL area = ItemArea(lb);
    return (area.yTop - area.yBottom) / ItemHeight(lb);
}

LONG PageRows(const ListBox& lb) {
    return std::max<LONG>(FullRows(lb), 1);
}
// The largest top index that still fills the view: 10 items in 4 full rows give 6. When everything
// fits it is 0, so the list cannot scroll.
LONG MaxTop(const ListBox& lb) {
    return std::max<LONG>(Count(lb) - FullRows(lb), 0);
}

// Width of the longest text plus a margin on both sides. It uses the stored widths, so no
// presentation space is needed here.
LONG ContentWidth(const ListBox& lb) {
    LONG widest = 0;
    for (const Item& item : lb.items) {
        widest = std::max(widest, item.width);
    }
    return widest + 2 * kTextMargin;
}

LONG MaxXOffset(const ListBox& lb) {
    RECTL area = ItemArea(lb);
    return std::max<LONG>(ContentWidth(lb) - (area.xRight - area.xLeft), 0);
}

// Sets the bars along the inner edges of the border. The vertical bar starts above the horizontal
// one, and the horizontal one stops short of the vertical one when that is needed; Paint fills the
// corner left between them.
void PlaceBars(const ListBox& lb, bool vbarNeeded) {
    RECTL r;
    WinQueryWindowRect(lb.hwnd, &r);
    LONG b = kSunkenBorder, t = kScrollBarThickness;
    LONG hbarHeight = lb.hbar ? t : 0;
    if (vbarNeeded) {
        WinSetWindowPos(lb.vbar, HWND_TOP, r.xRight - b - t, b + hbarHeight, t,
                        std::max<LONG>(r.yTop - 2 * b - hbarHeight, 0), SWP_MOVE | SWP_SIZE);
    }
    if (VBarShown(lb) != vbarNeeded) {
        WinShowWindow(lb.vbar, vbarNeeded);
    }
    if (lb.hbar) {
        WinSetWindowPos(lb.hbar, HWND_TOP, b, b,
                        std::max<LONG>(r.xRight - 2 * b - (vbarNeeded ? t : 0), 0), t,
                        SWP_MOVE | SWP_SIZE);
    }
}

// Pulls the scroll positions back into range, then tells the bars about position, range and thumb
// size. Call it after PlaceBars, because ItemArea depends on whether the vertical bar is shown.
// The vertical bar counts in rows, the horizontal one in pixels. A position corrected here sends
// no LN_SCROLL.
void SyncBars(ListBox& lb) {
    lb.top = std::clamp<LONG>(lb.top, 0, MaxTop(lb));
    WinSendMsg(lb.vbar, SBM_SETSCROLLBAR, MPFROMSHORT(lb.top), MPFROM2SHORT(0, MaxTop(lb)));
    WinSendMsg(lb.vbar, SBM_SETTHUMBSIZE, MPFROM2SHORT(FullRows(lb), Count(lb)), MPVOID);
    if (lb.hbar) {
        RECTL area = ItemArea(lb);
        lb.xOffset = std::clamp<LONG>(lb.xOffset, 0, MaxXOffset(lb));
        WinSendMsg(lb.hbar, SBM_SETSCROLLBAR, MPFROMSHORT(lb.xOffset),
                   MPFROM2SHORT(0, MaxXOffset(lb)));
        WinSendMsg(lb.hbar, SBM_SETTHUMBSIZE,
                   MPFROM2SHORT(area.xRight - area.xLeft, ContentWidth(lb)), MPVOID);
    }
}

// Without LS_NOADJUSTPOS the box shows whole rows, at least one: its height
// becomes that of the rows that fit, and its top stays where it was.
bool AdjustToWholeRows(const ListBox& lb) {
    if (WinQueryWindowULong(lb.hwnd, QWL_STYLE) & LS_NOADJUSTPOS) {
        return false;
    }
    SWP swp{};
    WinQueryWindowPos(lb.hwnd, &swp);
    // The part of the height that rows cannot use. With a frame of 4 and rows of 18, a height of
    // 100 holds 96 / 18 = 5 rows and becomes 94.
    LONG frame = 2 * kSunkenBorder + (lb.hbar ? kScrollBarThickness : 0);
    LONG rows = std::max<LONG>((swp.cy - frame) / ItemHeight(lb), 1);
    LONG cy = rows * ItemHeight(lb) + frame;
    if (cy == swp.cy) {
        return false;
    }
    // The y position is that of the bottom edge, so it moves by the height lost or gained. In the
    // example of 100 becoming 94, y rises by 6 and y + cy, the top edge, is unchanged.
    WinSetWindowPos(lb.hwnd, NULLHANDLE, swp.x, swp.y + swp.cy - cy, swp.cx, cy,
                    SWP_MOVE | SWP_SIZE);
    return true;
}

// After the items or the size changed: the bar appears only when the items
// do not fit, and the scroll positions stay in range.
void Relayout(ListBox& lb) {
    // The vertical bar takes width, not height, so FullRows gives the same answer before and after
    // it appears, and one pass is enough.
    PlaceBars(lb, Count(lb) > FullRows(lb));
    SyncBars(lb);
    WinInvalidateRect(lb.hwnd, nullptr, FALSE);
}

// Moves one scroll position, kept within 0..max; its bar, the picture and
// the owner follow.
void MoveScrollPosition(ListBox& lb, LONG& position, HWND bar, LONG to, LONG max) {
    to = std::clamp<LONG>(to, 0, max);
    // A position that does not change, such as a scroll past either end, causes no repaint and no
    // LN_SCROLL.
    if (to == position) {
        return;
    }
    // The reference is to lb.top or lb.xOffset. It is stored before the owner is told, so an owner
    // that asks for the top index during LN_SCROLL gets the new one.
    position = to;
    WinSendMsg(bar, SBM_SETPOS, MPFROMSHORT(to), MPVOID);
    WinInvalidateRect(lb.hwnd, nullptr, FALSE);
    NotifyOwner(lb.hwnd, LN_SCROLL);
}

void ScrollTo(ListBox& lb, LONG top) {
    MoveScrollPosition(lb, lb.top, lb.vbar, top, MaxTop(lb));
}

void ScrollHorizontallyTo(ListBox& lb, LONG x) {
    MoveScrollPosition(lb, lb.xOffset, lb.hbar, x, MaxXOffset(lb));
}

// Scrolls by the least that brings the row into view: an earlier row becomes the first, a later
// one the last. With top 0 and 4 rows, item 6 gives top 3, showing items 3 to 6.
void EnsureVisible(ListBox& lb, LONG i) {
    if (i < lb.top) {
        ScrollTo(lb, i);
    } else if (i >= lb.top + PageRows(lb)) {
        ScrollTo(lb, i - PageRows(lb) + 1);
    }
}

LONG MeasureText(HWND hwnd, const std::string& text) {
    HPS hps = WinGetPS(hwnd);
    LONG width = GpiQueryTextWidth(hps, LONG(text.size()), text.c_str());
    WinReleasePS(hps);
    return width;
}

// ---- Selection --------------------------------------------------------------------

bool AnySelected(const ListBox& lb) {
    for (const Item& item : lb.items) {
        if (item.selected) {
            return true;
        }
    }
    return false;
}

// Sets one item's flag; in single selection selecting also clears the
// others. Returns whether anything changed.
bool SetSelected(ListBox& lb, LONG i, bool select) {
    // The index must be valid here; the callers check it or take it from an existing row.
    bool changed = false;
    if (select && !lb.multiple) {
        for (LONG k = 0; k < Count(lb); ++k) {
            if (k != i && lb.items[k].selected) {
                lb.items[k].selected = false;
                changed = true;
            }
        }
    }
    if (lb.items[i].selected != select) {
        lb.items[i].selected = select;
        changed = true;
    }
    if (changed) {
        WinInvalidateRect(lb.hwnd, nullptr, FALSE);
    }
    return changed;
}

bool DeselectAll(ListBox& lb) {
    bool changed = false;
    for (Item& item : lb.items) {
        // The flag is read before the next line clears it; in the other order nothing would ever
        // count as changed.
        changed = changed || item.selected;
        item.selected = false;
    }
    if (changed) {
        WinInvalidateRect(lb.hwnd, nullptr, FALSE);
    }
    return changed;
}

// A user's selection: select (or toggle, in multiple selection) and report.
void ChooseByUser(ListBox& lb, LONG i, bool toggle) {
    bool select = toggle ? !lb.items[i].selected : true;
    if (SetSelected(lb, i, select)) {
        NotifyOwner(lb.hwnd, LN_SELECT);
    }
}

void SetCursor(ListBox& lb, LONG i) {
    if (i != lb.cursor) {
        lb.cursor = i;
        WinInvalidateRect(lb.hwnd, nullptr, FALSE);
    }
    // This runs even when the cursor stays on its row, since scrolling may have moved that row out
    // of view.
    EnsureVisible(lb, i);
}

// The focus mark is the cursor's, so a list taking the focus shows it: a
// cursor scrolled out of view comes to the nearest row in view. The view
// stays, since a click that gave the focus aims at what it shows.
void BringCursorIntoView(ListBox& lb) {
    if (Count(lb) == 0) {
        return;
    }
    LONG last = std::min(lb.top + PageRows(lb), Count(lb)) - 1;
    lb.cursor = std::clamp(lb.cursor, lb.top, last);
}

// ---- Item messages ----------------------------------------------------------------

LONG InsertPosition(const ListBox& lb, LONG where, const std::string& text) {
    LONG n = Count(lb);
    if (where == LIT_END) {
        return n;
    }
    if (where == LIT_SORTASCENDING || where == LIT_SORTDESCENDING) {
        // After the items that sort equal, so equal texts keep their order.
        for (LONG i = 0; i < n; ++i) {
            int c = lb.items[i].text.compare(text);
            if (where == LIT_SORTASCENDING ? c > 0 : c < 0) {
                return i;
            }
        }
        return n;
    }
    return (where >= 0 && where <= n) ? where : LIT_ERROR;
}

LONG InsertItem(ListBox& lb, LONG where, PCSZ text) {
    std::string s = text ? text : "";
    LONG at = InsertPosition(lb, where, s);
    if (at == LIT_ERROR) {
        return LIT_ERROR;
    }
    // Measured before the text is moved into the new item, which leaves s without dependable
    // contents.
    LONG width = MeasureText(lb.hwnd, s);
    // The cursor is a row, not an item: filling a list leaves it on row 0,
    // where the user sees it, instead of on whichever item came first.
    lb.items.insert(lb.items.begin() + at, Item{std::move(s), false, width});
    Relayout(lb);
    return at;
}

// Returns the number of items left; an invalid index deletes nothing and returns the unchanged
// count. No LN_SELECT is sent, even if the deleted item was selected.
LONG DeleteItem(ListBox& lb, LONG i) {
    if (!ValidIndex(lb, i)) {
        return Count(lb);
    }
    lb.items.erase(lb.items.begin() + i);
    // The cursor keeps its row and gives way only when the list has become shorter than that row;
    // for an empty list it is 0.
    lb.cursor = std::clamp<LONG>(lb.cursor, 0, std::max<LONG>(Count(lb) - 1, 0));
    // An item removed above the view shifts the rest up by one. Lowering top with it keeps the
    // same items on show.
    if (i < lb.top) {
        --lb.top;
    }
    Relayout(lb);
    return Count(lb);
}

void DeleteAll(ListBox& lb) {
    lb.items.clear();
    lb.top = lb.cursor = lb.xOffset = 0;
    Relayout(lb);
}

// Copies at most cchMax - 1 characters and a terminator; returns the count
// copied.
LONG CopyText(const std::string& text, LONG cchMax, char* buffer) {
    if (!buffer || cchMax <= 0) {
        return 0;
    }
    LONG n = std::min<LONG>(LONG(text.size()), cchMax - 1);
    memcpy(buffer, text.data(), size_t(n));
    buffer[n] = '\0';
    return n;
}

LONG QueryItemText(const ListBox& lb, LONG i, LONG cchMax, char* buffer) {
    if (!ValidIndex(lb, i)) {
        // An invalid index still leaves a terminated empty string in the buffer, provided it has
        // room for one character.
        return CopyText("", cchMax, buffer);
    }
    return CopyText(lb.items[i].text, cchMax, buffer);
}

bool SetItemText(ListBox& lb, LONG i, PCSZ text) {
    if (!ValidIndex(lb, i)) {
        return false;
    }
    lb.items[i].text = text ? text : "";
    lb.items[i].width = MeasureText(lb.hwnd, lb.items[i].text);
    Relayout(lb);
    return true;
}

// Finds the first selected item past the given index, so a caller can walk a multiple selection by
// passing back each result. Any negative index other than LIT_CURSOR starts at item 0. LIT_CURSOR
// asks for the cursor's row, whether or not it is selected.
LONG QuerySelection(const ListBox& lb, LONG after) {
    if (after == LIT_CURSOR) {
        return Count(lb) ? lb.cursor : LIT_NONE;
    }
    for (LONG i = std::max<LONG>(after + 1, 0); i < Count(lb); ++i) {
        if (lb.items[i].selected) {
            return i;
        }
    }
    return LIT_NONE;
}

bool SelectItem(ListBox& lb, LONG i, bool select) {
    // LIT_NONE with a deselect request clears the entire selection, with one LN_SELECT however
    // many items were selected.
    if (i == LIT_NONE && !select) {
        if (DeselectAll(lb)) {
            NotifyOwner(lb.hwnd, LN_SELECT);
        }
        return true;
    }
    if (!ValidIndex(lb, i)) {
        return false;
    }
    // Selecting moves the cursor to the item and scrolls it into view; deselecting leaves the
    // cursor and the view alone.
    if (select) {
        SetCursor(lb, i);
    }
    if (SetSelected(lb, i, select)) {
        NotifyOwner(lb.hwnd, LN_SELECT);
    }
    return true;
}

// Exact match, searching on after the given index and wrapping round.
LONG SearchString(const ListBox& lb, LONG after, PCSZ text) {
    LONG n = Count(lb);
    if (!text || n == 0) {
        return LIT_NONE;
    }
    // The given item is tried last: with 5 items and a start after 3, the order is 4, 0, 1, 2, 3.
    // An index outside the list starts the search at item 0.
    LONG start = (after >= 0 && after < n) ? after + 1 : 0;
    for (LONG k = 0; k < n; ++k) {
        LONG i = (start + k) % n;
        if (lb.items[i].text == text) {
            return i;
        }
    }
    return LIT_NONE;
}

LONG ItemFromPoint(const ListBox& lb, LONG x, LONG y) {
    RECTL area = ItemArea(lb);
    if (!PointIn(area, x, y)) {
        return LIT_NONE;
    }
    // A rectangle's top edge is exclusive, so the highest pixel is yTop - 1. With yTop 100 and
    // rows of 18, y from 99 down to 82 is the first row and 81 begins the second. A partly visible
    // last row can be hit too; the space below the items gives LIT_NONE.
    LONG i = lb.top + (area.yTop - 1 - y) / ItemHeight(lb);
    return ValidIndex(lb, i) ? i : LIT_NONE;
}

// Rows above the top index lie above the item area, rows past the bottom
// below it, as if the list were long enough to show them.
BOOL QueryItemRect(const ListBox& lb, LONG i, RECTL* rect) {
    if (!ValidIndex(lb, i) || !rect) {
        return FALSE;
    }
    RECTL area = ItemArea(lb);
    // Rows are counted down from the top of the area. With yTop 100, rows of 18 and top 3, item 1
    // has its upper edge at 100 + 36 = 136. The corners are then mapped so that the caller
    // receives desktop coordinates.
    LONG top = area.yTop - (i - lb.top) * ItemHeight(lb);
    POINTL corners[2] = {{area.xLeft, top - ItemHeight(lb)}, {area.xRight, top}};
    WinMapWindowPoints(lb.hwnd, HWND_DESKTOP, corners, 2);
    *rect = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    return TRUE;
}

// ---- Input --------------------------------------------------------------------------

void ButtonDown(ListBox& lb, LONG x, LONG y) {
    if (WinQueryFocus(HWND_DESKTOP) != lb.hwnd) {
        WinSetFocus(HWND_DESKTOP, lb.hwnd);
    }
    LONG i = ItemFromPoint(lb, x, y);
    if (i == LIT_NONE) {
        return;
    }
    // The cursor moves before the selection is reported, so an owner handling LN_SELECT finds both
    // on the clicked item.
    SetCursor(lb, i);
    ChooseByUser(lb, i, lb.multiple);
}

void Wheel(ListBox& lb, SHORT notches) {
    // Positive notches scroll towards the first item. ScrollTo limits the result at both ends.
    ScrollTo(lb, lb.top - notches * kWheelLines);
}

// Gives the row a movement key aims at, without regard to the ends: Up on row 0 gives -1.
// MoveCursor brings the result into range.
LONG CursorTarget(const ListBox& lb, USHORT vk) {
    // With nothing selected yet, the first arrow press selects the first item.
    bool fresh = !lb.multiple && !AnySelected(lb);
    switch (vk) {
        case VK_UP:
            return fresh ? 0 : lb.cursor - 1;
        case VK_DOWN:
            return fresh ? 0 : lb.cursor + 1;
        case VK_PAGEUP:
            return lb.cursor - PageRows(lb);
        case VK_PAGEDOWN:
            return lb.cursor + PageRows(lb);
        case VK_HOME:
            return 0;
        case VK_END:
            return Count(lb) - 1;
    }
    return lb.cursor;
}

void MoveCursor(ListBox& lb, USHORT vk) {
    if (Count(lb) == 0) {
        return;
    }
    LONG target = std::clamp<LONG>(CursorTarget(lb, vk), 0, Count(lb) - 1);
    SetCursor(lb, target);
    // In single selection the selection follows the cursor. In multiple selection the keys move
    // just the cursor, and the space bar toggles the item there.
    if (!lb.multiple) {
        ChooseByUser(lb, target, false);
    }
}

// Case is folded for ASCII and Latin-1 letters, the texts items hold.
unsigned char FoldCase(unsigned char c) {
    // Capitals lie 0x20 below their small letters in both ranges, so 0xC4 becomes 0xE4. 0xD7 is
    // the multiplication sign, which sits among the capitals but has no small form.
    bool upper = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
    return upper ? static_cast<unsigned char>(c + 0x20) : c;
}

// The next item after the cursor, wrapping round, whose text starts with
// the typed character; LIT_NONE when none does.
LONG ItemStartingWith(const ListBox& lb, unsigned char typed) {
    LONG n = Count(lb);
    // Starting one past the cursor makes a repeated character step through its matches. With 4
    // items and the cursor on 2 the order is 3, 0, 1, 2, so the cursor's own item is found last.
    // An empty list skips the loop, and with it the division by n.
    for (LONG k = 1; k <= n; ++k) {
        LONG i = (lb.cursor + k) % n;
        const std::string& text = lb.items[i].text;
        if (!text.empty() && FoldCase(static_cast<unsigned char>(text[0])) == FoldCase(typed)) {
            return i;
        }
    }
    return LIT_NONE;
}

// A typed character moves the cursor as an arrow key would, to the next
// item that starts with it. It is used up either way: a combo box hands its
// list the characters it is typed, and is the list's owner.
void TypeAhead(ListBox& lb, unsigned char typed) {
    LONG i = ItemStartingWith(lb, typed);
    if (i == LIT_NONE) {
        return;
    }
    SetCursor(lb, i);
    if (!lb.multiple) {
        ChooseByUser(lb, i, false);
    }
}

// Returns whether the key was used; an unused one goes on to the default window procedure.
// Releases and combinations with Alt or Ctrl are left to others.
bool Key(ListBox& lb, USHORT flags, USHORT ch, USHORT vk) {
    if (flags & (KC_KEYUP | KC_ALT | KC_CTRL)) {
        return false;
    }
    bool virtualKey = (flags & KC_VIRTUALKEY) != 0;
    // Space may arrive as a virtual key or as a character, and acts on the cursor's item in both
    // forms. It counts as used even in an empty list.
    if ((virtualKey && vk == VK_SPACE) || ((flags & KC_CHAR) && ch == ' ')) {
        if (Count(lb)) {
            ChooseByUser(lb, lb.cursor, lb.multiple);
        }
        return true;
    }
    // Control characters fail this test, so a message that carries both a character such as 0x0D
    // and a virtual key still reaches the switch below.
    if ((flags & KC_CHAR) && ch > ' ' && ch != 0x7F) {
        TypeAhead(lb, static_cast<unsigned char>(ch));
        return true;
    }
    if (!virtualKey) {
        return false;
    }
    switch (vk) {
        case VK_UP:
        case VK_DOWN:
        case VK_PAGEUP:
        case VK_PAGEDOWN:
        case VK_HOME:
        case VK_END:
            MoveCursor(lb, vk);
            return true;
        case VK_LEFT:
        case VK_RIGHT:
            // With no horizontal bar, Left and Right are not used here and are passed on.
            if (!lb.hbar) {
                return false;
            }
            ScrollHorizontallyTo(lb, lb.xOffset + (vk == VK_LEFT ? -1 : 1) * lb.tm.aveCharWidth);
            return true;
        case VK_NEWLINE:
        case VK_ENTER:
            NotifyOwner(lb.hwnd, LN_ENTER);
            return true;
    }
    return false;
}

// The vertical position is in rows: a line step is 1 and a page step is PageRows. HScroll does the
// same in pixels, with the average character width and the width of the area. Both leave the
// limits to the scroll functions they call.
void VScroll(ListBox& lb, MPARAM mp2) {
    ScrollTo(lb,
             ScrollTarget(lb.top, 1, PageRows(lb), SHORT2FROMMP(mp2), SHORT(SHORT1FROMMP(mp2))));
}

void HScroll(ListBox& lb, MPARAM mp2) {
    RECTL area = ItemArea(lb);
    ScrollHorizontallyTo(lb, ScrollTarget(lb.xOffset, lb.tm.aveCharWidth, area.xRight - area.xLeft,
                                          SHORT2FROMMP(mp2), SHORT(SHORT1FROMMP(mp2))));
}

// ---- Painting -----------------------------------------------------------------------

void PaintItem(const ListBox& lb, HPS hps, LONG i, const RECTL& row, bool enabled) {
    const Item& item = lb.items[i];
    LONG fore = enabled ? SYSCLR_WINDOWTEXT : SYSCLR_DISABLEDTEXT;
    if (item.selected) {
        RECTL fill = row;
        WinFillRect(hps, &fill, SYSCLR_HILITEBACKGROUND);
        fore = SYSCLR_HILITEFOREGROUND;
    }
    GpiSetColor(hps, fore);
    // Scrolling sideways shifts the text alone; the highlight and the focus mark span the visible
    // row whatever xOffset is.
    POINTL at{row.xLeft + kTextMargin - lb.xOffset, row.yBottom + 1 + lb.tm.descender};
    GpiCharStringAt(hps, &at, LONG(item.text.size()), const_cast<char*>(item.text.c_str()));
    if (lb.focused && i == lb.cursor) {
        // Black dots would vanish on the highlight: a selected item gets a light outline.
        if (item.selected) {
            DrawOutline(hps, row, SYSCLR_HILITEFOREGROUND);
        } else {
            DrawFocusMark(hps, row);
        }
    }
}

// A focused list that is empty still shows that it has the focus.
void PaintEmptyFocus(const ListBox& lb, HPS hps, const RECTL& area) {
    if (lb.focused && Count(lb) == 0) {
        DrawFocusMark(hps, RECTL{area.xLeft, area.yTop - ItemHeight(lb), area.xRight, area.yTop});
    }
}

void Paint(ListBox& lb) {
    RECTL clip;
    HPS hps = WinBeginPaint(lb.hwnd, nullptr, &clip);
    RECTL whole;
    WinQueryWindowRect(lb.hwnd, &whole);
    DrawSunkenEdge(hps, whole);
    // The square where the two bars meet belongs to neither of them nor to the item area, so it is
    // filled separately.
    if (lb.hbar && VBarShown(lb)) {
        RECTL corner{whole.xRight - kSunkenBorder - kScrollBarThickness, kSunkenBorder,
                     whole.xRight - kSunkenBorder, kSunkenBorder + kScrollBarThickness};
        WinFillRect(hps, &corner, SYSCLR_DIALOGBACKGROUND);
    }
    RECTL area = ItemArea(lb);
    WinFillRect(hps, &area, SYSCLR_WINDOW);
    // Set after the border and corner are drawn, because those lie outside the area. It cuts off
    // long texts and the last row when only part of it fits.
    GpiSetClipRect(hps, &area);
    bool enabled = DrawsEnabled(lb.hwnd);
    LONG h = ItemHeight(lb);
    // Draws down to the first row that starts at or below the bottom. An area from 0 to 50 with
    // rows of 18 gets rows starting at 50, 32 and 14, the third one clipped.
    for (LONG i = lb.top, rowTop = area.yTop; i < Count(lb) && rowTop > area.yBottom;
         ++i, rowTop -= h) {
        PaintItem(lb, hps, i, RECTL{area.xLeft, rowTop - h, area.xRight, rowTop}, enabled);
    }
    PaintEmptyFocus(lb, hps, area);
    GpiSetClipRect(hps, nullptr);
    WinEndPaint(hps);
}

// ---- The procedure ----------------------------------------------------------------

void Create(HWND hwnd) {
    auto lb = std::make_unique<ListBox>();
    ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
    lb->hwnd = hwnd;
    lb->multiple = (style & LS_MULTIPLESEL) != 0;
    lb->tm = QueryTextMetrics(hwnd);
    // Created without WS_VISIBLE; PlaceBars shows it once the items no longer fit. The list is
    // both parent and owner of its bars, so their scroll messages come to ListBoxProc.
    lb->vbar = WinCreateWindow(hwnd, WC_SCROLLBAR, "", SBS_VERT, 0, 0, kScrollBarThickness,
                               kScrollBarThickness, hwnd, HWND_TOP, kVertBarId, nullptr, nullptr);
    if (style & LS_HORZSCROLL) {
        lb->hbar = WinCreateWindow(hwnd, WC_SCROLLBAR, "", WS_VISIBLE | SBS_HORZ, 0, 0,
                                   kScrollBarThickness, kScrollBarThickness, hwnd, HWND_TOP,
                                   kHorzBarId, nullptr, nullptr);
    }
    // The state is attached after the bars exist, so code that works on an attached list can count
    // on lb.vbar having been set up.
    Relayout(AttachState(hwnd, std::move(lb)));
}

MRESULT ItemMessage(ListBox& lb, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The cast to a signed 16 bit value keeps negative codes intact: 0xFFFF becomes -1, not 65535.
    // For LM_ITEMFROMPOINT this same half of mp1 is the x coordinate.
    LONG index = SHORT(SHORT1FROMMP(mp1));
    switch (msg) {
        case LM_INSERTITEM:
            return MRFROMLONG(InsertItem(lb, index, static_cast<PCSZ>(PVOIDFROMMP(mp2))));
        case LM_DELETEITEM:
            return MRFROMLONG(DeleteItem(lb, index));
        case LM_DELETEALL:
            DeleteAll(lb);
            return MRFROMLONG(TRUE);
        case LM_QUERYITEMCOUNT:
            return MRFROMLONG(Count(lb));
        case LM_QUERYITEMTEXT:
            return MRFROMLONG(
                QueryItemText(lb, index, SHORT2FROMMP(mp1), static_cast<char*>(PVOIDFROMMP(mp2))));
        case LM_QUERYITEMTEXTLENGTH:
            return MRFROMLONG(ValidIndex(lb, index) ? LONG(lb.items[index].text.size())
                                                    : LIT_ERROR);
        case LM_SETITEMTEXT:
            return MRFROMLONG(SetItemText(lb, index, static_cast<PCSZ>(PVOIDFROMMP(mp2))));
        case LM_QUERYSELECTION:
            return MRFROMLONG(QuerySelection(lb, index));
        case LM_SELECTITEM:
            return MRFROMLONG(SelectItem(lb, index, LONGFROMMP(mp2) != 0));
        case LM_QUERYTOPINDEX:
            return MRFROMLONG(Count(lb) ? lb.top : LIT_NONE);
        case LM_SETTOPINDEX:
            ScrollTo(lb, index);
            return MRFROMLONG(TRUE);
        case LM_SEARCHSTRING:
            return MRFROMLONG(
                SearchString(lb, SHORT(SHORT2FROMMP(mp1)), static_cast<PCSZ>(PVOIDFROMMP(mp2))));
        case LM_ITEMFROMPOINT:
            return MRFROMLONG(ItemFromPoint(lb, index, SHORT(SHORT2FROMMP(mp1))));
        case LM_QUERYITEMRECT:
            return MRFROMLONG(QueryItemRect(lb, index, static_cast<RECTL*>(PVOIDFROMMP(mp2))));
    }
    return nullptr;
}

// The first test takes a whole range of message numbers. One inside it that ItemMessage has no
// case for is answered with a null result and does not reach the default procedure.
bool IsItemMessage(ULONG msg) {
    return (msg >= LM_QUERYITEMCOUNT && msg <= LM_DELETEALL) || msg == LM_ITEMFROMPOINT ||
           msg == LM_QUERYITEMRECT;
}

MRESULT EXPENTRY ListBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    ListBox* lb = StateOf<ListBox>(hwnd);
    // Handled before the check for a missing state, because this is the message that creates it.
    if (msg == WM_CREATE) {
        Create(hwnd);
        return 0;
    }
    if (!lb) {
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    if (IsItemMessage(msg)) {
        return ItemMessage(*lb, msg, mp1, mp2);
    }
    switch (msg) {
        case WM_DESTROY:
            DeleteState<ListBox>(hwnd);
            return 0;
        case WM_PAINT:
            Paint(*lb);
            return 0;
        case WM_SIZE:
            // A changed height brings a WM_SIZE of its own, and that one does the layout. There
            // the height already fits whole rows, so the adjustment returns false and the exchange
            // ends.
            if (!AdjustToWholeRows(*lb)) {
                Relayout(*lb);
            }
            return 0;
        case WM_ENABLE:
            WinInvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_SETFOCUS:
            // The low half of mp2 tells whether the focus is gained or lost. The flag and the
            // cursor are updated first, so the owner's notice finds the list in its new state.
            lb->focused = SHORT1FROMMP(mp2) != 0;
            if (lb->focused) {
                BringCursorIntoView(*lb);
            }
            WinInvalidateRect(hwnd, nullptr, FALSE);
            NotifyOwner(hwnd, lb->focused ? LN_SETFOCUS : LN_KILLFOCUS);
            return 0;
        case WM_BUTTON1DOWN:
            ButtonDown(*lb, SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1)));
            return MRFROMLONG(TRUE);
        case WM_BUTTON1DBLCLK:
            // A double click counts as Enter on an item; on empty space below the items it is used
            // up without a notice.
            if (ItemFromPoint(*lb, SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1))) !=
                LIT_NONE) {
                NotifyOwner(hwnd, LN_ENTER);
            }
            return MRFROMLONG(TRUE);
        case WM_BUTTON1UP:
            return MRFROMLONG(TRUE);
        case WM_MOUSEWHEEL:
            Wheel(*lb, SHORT(SHORT1FROMMP(mp2)));
            return MRFROMLONG(TRUE);
        case WM_VSCROLL:
            VScroll(*lb, mp2);
            return 0;
        case WM_HSCROLL:
            HScroll(*lb, mp2);
            return 0;
        case WM_CHAR:
            if (Key(*lb, SHORT1FROMMP(mp1), CHAR1FROMMP(mp2), SHORT2FROMMP(mp2))) {
                return MRFROMLONG(TRUE);
            }
            break;
        case WM_QUERYDLGCODE:
            return MRFROMLONG(DLGC_WANTARROWS);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

// A const object at namespace scope is private to its source file by default. This declaration
// gives the descriptor external linkage, so other sources can refer to it.
extern const ClassDescriptor kListBoxClass;
const ClassDescriptor kListBoxClass = {WC_LISTBOX, ListBoxProc, CS_SIZEREDRAW, 4};

}  // namespace pm
