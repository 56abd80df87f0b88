// The drop-down list combo box: a field showing the picked item and a
// button; its list is a list box that drops down as a top-level window.
#include <memory>
#include <string>

#include "controls/control.h"
#include "controls/lists.h"
#include "win/classes.h"

namespace pm {

namespace {

// Joins a field window to a separate list box window: the list holds the items and the selection,
// the field's window text is what is shown, and one Combo per control links them. Input enters at
// ComboBoxProc, which sends list messages on to the list and turns mouse and key messages into
// Drop, Close, Cancel or Pick. While the list is open the field holds the mouse capture, so points
// arrive in field coordinates and are mapped to the list before use. Moving the highlight changes
// only the list; Pick then brings the shown text into line and tells the owner.
struct Combo {
    HWND hwnd = NULLHANDLE;
    HWND list = NULLHANDLE;
    bool dropped = false;
    bool focused = false;
    bool tracking = false;          // button 1 held since the list dropped or was pressed
    HWND pressTarget = NULLHANDLE;  // a scroll bar of the list being pressed
    // Set by KeepEntryHeight and used by PlaceDrop as one lower bound on the height it wants; 0
    // until the window has been given more than its field's height.
    LONG listHeight = 0;
    // Counted in bytes, and applied both when text is stored and when it is painted.
    LONG textLimit = 32;
    // Taken by Drop and read by Cancel; it means nothing while the list is closed.
    LONG selectionBeforeDrop = LIT_NONE;
    TextMetrics tm{};
};

// One text line, both borders and 4 more: a line height of 16 with a border of 2 would give 24.
LONG EntryHeight(const Combo& cb) {
    return cb.tm.lineHeight + 2 * kSunkenBorder + 4;
}

LONG ListSelection(const Combo& cb) {
    return LONGFROMMR(WinSendMsg(cb.list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID));
}

// The text comes by value, so the cut stays local and the list's item keeps its full text. With a
// limit of 3, "Apple" is shown as "App".
void SetShownText(Combo& cb, std::string text) {
    if (LONG(text.size()) > cb.textLimit) {
        text.resize(size_t(cb.textLimit));
    }
    WinSetWindowText(cb.hwnd, text.c_str());
}

std::string ItemText(const Combo& cb, LONG i) {
    LONG length = LONGFROMMR(WinSendMsg(cb.list, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(i), MPVOID));
    if (length < 0) {
        return "";
    }
    // One byte more than the text, for the terminating null the list writes; the last resize drops
    // it again.
    std::string text(size_t(length) + 1, '\0');
    WinSendMsg(cb.list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, length + 1), MPFROMP(&text[0]));
    text.resize(size_t(length));
    return text;
}

// A pick by the user: the item becomes the selection and the shown text,
// and the owner hears of it once.
void Pick(Combo& cb, LONG i) {
    // Sent straight to the list, not through ComboBoxProc, so ListMessage does not run and the
    // text is set here. Selection and text are both in place before the notice, so an owner that
    // queries them while handling it gets the new item.
    WinSendMsg(cb.list, LM_SELECTITEM, MPFROMSHORT(i), MPFROMSHORT(TRUE));
    SetShownText(cb, ItemText(cb, i));
    NotifyOwner(cb.hwnd, CBN_LBSELECT);
}

// The window keeps only its field's height; the rest of the height it was
// given is the dropped list's.
void KeepEntryHeight(Combo& cb) {
    SWP swp{};
    WinQueryWindowPos(cb.hwnd, &swp);
    LONG entry = EntryHeight(cb);
    // The resize below can lead back here through WM_SIZE. By then the height equals the entry
    // height, so this return ends the recursion and keeps the listHeight just stored.
    if (swp.cy <= entry) {
        return;
    }
    cb.listHeight = swp.cy - entry;
    // The origin is at the bottom left, so y must rise by what the height loses for the top edge
    // to stay put. Given y 50, height 120 and an entry height of 24, the list gets 96 and the
    // field moves to y 146.
    WinSetWindowPos(cb.hwnd, NULLHANDLE, swp.x, swp.y + swp.cy - entry, swp.cx, entry,
                    SWP_MOVE | SWP_SIZE);
}

// Measures every item anew on each call, with the list's own presentation space, which must be
// released afterwards. An empty list gives 0.
LONG WidestItem(const Combo& cb) {
    LONG count = LONGFROMMR(WinSendMsg(cb.list, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
    HPS hps = WinGetPS(cb.list);
    LONG widest = 0;
    for (LONG i = 0; i < count; ++i) {
        std::string text = ItemText(cb, i);
        widest = std::max(widest, GpiQueryTextWidth(hps, LONG(text.size()), text.c_str()));
    }
    WinReleasePS(hps);
    return widest;
}

LONG ItemCount(const Combo& cb) {
    return LONGFROMMR(WinSendMsg(cb.list, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
}

// Five rows at a line height of 16 with a border of 2 would take 5 * 18 + 4 = 94.
LONG ListHeightFor(const Combo& cb, LONG rows) {
    return rows * (cb.tm.lineHeight + 2) + 2 * kSunkenBorder;
}

struct DropPlace {
    bool above;
    LONG cy;
};

// Below the field, or above it when there is more room there; high enough
// for every item (two rows at least, and what the template gave) as far
// as the desktop's edge allows.
DropPlace PlaceDrop(const Combo& cb, LONG fieldBottom, LONG fieldTop) {
    LONG wanted = std::max({cb.listHeight, ListHeightFor(cb, 2), ListHeightFor(cb, ItemCount(cb))});
    LONG below = fieldBottom;
    LONG above = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - fieldTop;
    // Below wins when the list fits there or when both sides are equal. On a desktop 768 high with
    // the field from 100 to 124, a wanted height of 90 goes below; 200 does not fit in 100, so it
    // goes above, where 644 is free.
    if (wanted <= below || below >= above) {
        // At least one row is kept, even if that runs past the desktop's edge.
        LONG cy = std::max(std::min(wanted, below), ListHeightFor(cb, 1));
        return {false, cy};
    }
    return {true, std::max(std::min(wanted, above), ListHeightFor(cb, 1))};
}

// The list where it goes when it drops down, scrolled to the selection;
// flags add what else to do.
void PlaceList(Combo& cb, ULONG flags) {
    RECTL r;
    WinQueryWindowRect(cb.hwnd, &r);
    POINTL origin{0, 0};
    WinMapWindowPoints(cb.hwnd, HWND_DESKTOP, &origin, 1);
    // Room for the widest item beside the scroll bar, whatever the template
    // left at a small font; the list keeps to whole rows, so the height it
    // took decides where it goes.
    LONG itemsWidth = WidestItem(cb) + 2 * kSunkenBorder + 4 + kScrollBarThickness;
    DropPlace place = PlaceDrop(cb, origin.y, origin.y + r.yTop);
    // Sized without being moved or shown, and never narrower than the field.
    WinSetWindowPos(cb.list, NULLHANDLE, 0, 0, std::max(r.xRight, itemsWidth), place.cy, SWP_SIZE);
    LONG selected = ListSelection(cb);
    if (selected != LIT_NONE) {
        WinSendMsg(cb.list, LM_SETTOPINDEX, MPFROMSHORT(selected), MPVOID);
    }
    SWP list{};
    // Read back because the list may have taken less than it was asked to. With the field's bottom
    // at 300 and 94 taken out of 100, y becomes 206 and the list's top still meets the field.
    WinQueryWindowPos(cb.list, &list);
    LONG y = place.above ? origin.y + r.yTop : origin.y - list.cy;
    WinSetWindowPos(cb.list, HWND_TOP, origin.x, y, 0, 0, SWP_MOVE | flags);
}

void Drop(Combo& cb) {
    if (cb.dropped) {
        return;
    }
    // Must be read before the list opens, since highlighting changes the list's real selection.
    cb.selectionBeforeDrop = ListSelection(cb);
    PlaceList(cb, SWP_ZORDER | SWP_SHOW);
    cb.dropped = true;
    // With the capture here, presses on the list and outside it both reach ButtonDown, which tells
    // them apart.
    WinSetCapture(HWND_DESKTOP, cb.hwnd);
    WinInvalidateRect(cb.hwnd, nullptr, FALSE);
    NotifyOwner(cb.hwnd, CBN_SHOWLIST);
}

void Close(Combo& cb) {
    if (!cb.dropped) {
        return;
    }
    // Cleared first, so that a call that comes back into Close or Cancel during the steps below
    // does nothing.
    cb.dropped = false;
    cb.tracking = false;
    cb.pressTarget = NULLHANDLE;
    WinShowWindow(cb.list, FALSE);
    // Released only if still held here, so that a capture another window has taken since is left
    // alone.
    if (WinQueryCapture(HWND_DESKTOP) == cb.hwnd) {
        WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    }
    WinInvalidateRect(cb.hwnd, nullptr, FALSE);
}

// Closing without a pick puts back the selection the list had.
void Cancel(Combo& cb) {
    // The shown text needs no restoring, because moving the highlight never changed it.
    if (cb.dropped && ListSelection(cb) != cb.selectionBeforeDrop) {
        if (cb.selectionBeforeDrop == LIT_NONE) {
            WinSendMsg(cb.list, LM_SELECTITEM, MPFROMSHORT(LIT_NONE), MPFROMSHORT(FALSE));
        } else {
            WinSendMsg(cb.list, LM_SELECTITEM, MPFROMSHORT(cb.selectionBeforeDrop),
                       MPFROMSHORT(TRUE));
        }
    }
    Close(cb);
}

// The index is read and the list closed before the pick, so the owner is told when the list is
// already away. Picking the item that was selected before still sends the notice.
void PickHighlighted(Combo& cb) {
    LONG i = ListSelection(cb);
    Close(cb);
    if (i != LIT_NONE) {
        Pick(cb, i);
    }
}

// ---- Mouse ------------------------------------------------------------------------

POINTL ToList(const Combo& cb, LONG x, LONG y) {
    POINTL p{x, y};
    WinMapWindowPoints(cb.hwnd, cb.list, &p, 1);
    return p;
}

bool InWindow(HWND hwnd, const POINTL& p) {
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    return PointIn(r, p.x, p.y);
}

// A visible scroll bar of the list under a point in the list's coordinates.
HWND ListBarAt(const Combo& cb, const POINTL& p) {
    // A bar's position is relative to the list, its parent, so it compares directly with p. Left
    // and bottom edges count as inside, right and top edges do not.
    for (ULONG id : {kVertBarId, kHorzBarId}) {
        HWND bar = WinWindowFromID(cb.list, id);
        SWP swp{};
        if (bar && WinIsWindowVisible(bar) && WinQueryWindowPos(bar, &swp) && p.x >= swp.x &&
            p.x < swp.x + swp.cx && p.y >= swp.y && p.y < swp.y + swp.cy) {
            return bar;
        }
    }
    return NULLHANDLE;
}

// Passes a mouse message on to a scroll bar of the list, keeping the
// capture here so that a later click outside still closes the list.
void ForwardToBar(Combo& cb, ULONG msg, LONG x, LONG y, MPARAM mp2) {
    POINTL p{x, y};
    WinMapWindowPoints(cb.hwnd, cb.pressTarget, &p, 1);
    WinSendMsg(cb.pressTarget, msg, MPFROM2SHORT(p.x, p.y), mp2);
    // If the message led to the list being closed, Close has already given up the capture and it
    // must not be taken again.
    if (cb.dropped) {
        WinSetCapture(HWND_DESKTOP, cb.hwnd);
    }
}

// Gives LIT_NONE outside the list, so dragging off it keeps the last highlight and releasing there
// picks nothing.
LONG ItemAt(const Combo& cb, const POINTL& inList) {
    if (!InWindow(cb.list, inList)) {
        return LIT_NONE;
    }
    return LONGFROMMR(
        WinSendMsg(cb.list, LM_ITEMFROMPOINT, MPFROM2SHORT(inList.x, inList.y), MPVOID));
}

void Highlight(Combo& cb, const POINTL& inList) {
    LONG i = ItemAt(cb, inList);
    if (i != LIT_NONE) {
        WinSendMsg(cb.list, LM_SELECTITEM, MPFROMSHORT(i), MPFROMSHORT(TRUE));
    }
}

void ButtonDown(Combo& cb, LONG x, LONG y, MPARAM mp2) {
    if (!cb.dropped) {
        if (WinQueryFocus(HWND_DESKTOP) != cb.hwnd) {
            WinSetFocus(HWND_DESKTOP, cb.hwnd);
        }
        Drop(cb);
        // Lets one gesture do it all: press the field, drag into the list, release on an item. A
        // release still over the field finds no item and leaves the list open for a second click.
        cb.tracking = true;
        return;
    }
    POINTL inList = ToList(cb, x, y);
    if (!InWindow(cb.list, inList)) {
        // The field itself counts as outside, so a press on the button of an open combo box closes
        // it.
        Cancel(cb);
        return;
    }
    // The bars lie inside the list's rectangle, so they are tried before the press is taken as one
    // on an item.
    cb.pressTarget = ListBarAt(cb, inList);
    if (cb.pressTarget) {
        ForwardToBar(cb, WM_BUTTON1DOWN, x, y, mp2);
        return;
    }
    cb.tracking = true;
    Highlight(cb, inList);
}

void MouseMove(Combo& cb, LONG x, LONG y, MPARAM mp2) {
    // A pressed bar gets every move until the button is released, even when the pointer has left
    // it.
    if (cb.pressTarget) {
        ForwardToBar(cb, WM_MOUSEMOVE, x, y, mp2);
    } else if (cb.dropped && cb.tracking) {
        Highlight(cb, ToList(cb, x, y));
    }
}

void ButtonUp(Combo& cb, LONG x, LONG y, MPARAM mp2) {
    if (cb.pressTarget) {
        ForwardToBar(cb, WM_BUTTON1UP, x, y, mp2);
        // Cleared only after forwarding, which needs it as the target.
        cb.pressTarget = NULLHANDLE;
        return;
    }
    if (!cb.dropped || !cb.tracking) {
        return;
    }
    cb.tracking = false;
    LONG i = ItemAt(cb, ToList(cb, x, y));
    if (i != LIT_NONE) {
        Close(cb);
        Pick(cb, i);
    }
}

// ---- Keys -------------------------------------------------------------------------

bool IsListKey(USHORT vk) {
    return vk == VK_UP || vk == VK_DOWN || vk == VK_PAGEUP || vk == VK_PAGEDOWN || vk == VK_HOME ||
           vk == VK_END;
}

// Up and Down on the closed field pick the neighbouring item straight away.
void StepPick(Combo& cb, MPARAM mp1, MPARAM mp2) {
    // The list works out the move itself; comparing before and after shows whether there was one.
    // Down from item 2 to 3 picks 3, while Down on the last item changes nothing and the owner
    // hears nothing.
    LONG before = ListSelection(cb);
    WinSendMsg(cb.list, WM_CHAR, mp1, mp2);
    LONG after = ListSelection(cb);
    if (after != before && after != LIT_NONE) {
        Pick(cb, after);
    }
}

bool DroppedKey(Combo& cb, USHORT flags, USHORT vk, MPARAM mp1, MPARAM mp2) {
    if ((flags & KC_ALT) && (vk == VK_DOWN || vk == VK_UP)) {
        PickHighlighted(cb);
        return true;
    }
    switch (vk) {
        case VK_NEWLINE:
        case VK_ENTER:
            PickHighlighted(cb);
            return true;
        case VK_ESC:
            Cancel(cb);
            return true;
        case VK_TAB:
        case VK_BACKTAB:
            // Closes the list but reports the key as not handled, so it still goes on to the
            // default procedure.
            Cancel(cb);
            return false;
    }
    if (IsListKey(vk)) {
        WinSendMsg(cb.list, WM_CHAR, mp1, mp2);
        return true;
    }
    return false;
}

// Space, control codes and 0x7F are refused; bytes from 0x80 up pass, since ch is unsigned.
bool IsTypedCharacter(USHORT flags, UCHAR ch) {
    return (flags & KC_CHAR) && !(flags & (KC_ALT | KC_CTRL | KC_KEYUP)) && ch > ' ' && ch != 0x7F;
}

// A typed character moves to the next item that starts with it: in the
// open list as a highlight, on the closed field as a pick.
bool TypeAhead(Combo& cb, MPARAM mp1, MPARAM mp2) {
    if (cb.dropped) {
        WinSendMsg(cb.list, WM_CHAR, mp1, mp2);
    } else {
        StepPick(cb, mp1, mp2);
    }
    return true;
}

bool Key(Combo& cb, MPARAM mp1, MPARAM mp2) {
    USHORT flags = SHORT1FROMMP(mp1);
    USHORT vk = SHORT2FROMMP(mp2);
    // Tested before the virtual key, so a printable character goes to type-ahead even if the event
    // carries a key code as well.
    if (IsTypedCharacter(flags, CHAR1FROMMP(mp2))) {
        return TypeAhead(cb, mp1, mp2);
    }
    if ((flags & KC_KEYUP) || !(flags & KC_VIRTUALKEY)) {
        return false;
    }
    if (cb.dropped) {
        return DroppedKey(cb, flags, vk, mp1, mp2);
    }
    if ((flags & KC_ALT) && vk == VK_DOWN) {
        Drop(cb);
        return true;
    }
    // The closed field takes only plain Up and Down; Home, End and the page keys are left to the
    // default procedure.
    if (!(flags & (KC_ALT | KC_CTRL)) && (vk == VK_UP || vk == VK_DOWN)) {
        StepPick(cb, mp1, mp2);
        return true;
    }
    return false;
}

// ---- Painting -----------------------------------------------------------------------

LONG ButtonWidth(const RECTL& r) {
    // As wide as the field is high, but at most half the width: at height 24, a width of 100 gives
    // 24 and a width of 30 gives 15.
    return std::min(r.yTop, r.xRight / 2);
}

void PaintField(const Combo& cb, HPS hps, const RECTL& field) {
    DrawSunkenEdge(hps, field);
    RECTL inside = Shrink(field, kSunkenBorder);
    WinFillRect(hps, &inside, SYSCLR_WINDOW);
    bool enabled = DrawsEnabled(cb.hwnd);
    LONG fore = enabled ? SYSCLR_WINDOWTEXT : SYSCLR_DISABLEDTEXT;
    std::string text = QueryWindowTextString(cb.hwnd);
    // The window text can also be set without going through SetShownText, so the limit is applied
    // again here.
    if (LONG(text.size()) > cb.textLimit) {
        text.resize(size_t(cb.textLimit));
    }
    RECTL textBox = Shrink(inside, 1);
    // While the list is open the highlight belongs to the list, so the field is drawn plain.
    if (cb.focused && !cb.dropped && enabled) {
        WinFillRect(hps, &textBox, SYSCLR_HILITEBACKGROUND);
        fore = SYSCLR_HILITEFOREGROUND;
    }
    GpiSetClipRect(hps, &inside);
    GpiSetColor(hps, fore);
    // Centres the line, then goes up by the descender, as y grows upward. From 2 to 22 with a line
    // height of 16 and a descender of 4, that is 2 + 2 + 4 = 8.
    LONG baseline =
        inside.yBottom + (inside.yTop - inside.yBottom - cb.tm.lineHeight) / 2 + cb.tm.descender;
    POINTL at{inside.xLeft + 2, baseline};
    GpiCharStringAt(hps, &at, LONG(text.size()), &text[0]);
    // Lifted again because Paint goes on to draw the button, which lies outside this rectangle.
    GpiSetClipRect(hps, nullptr);
}

void Paint(Combo& cb) {
    RECTL clip;
    HPS hps = WinBeginPaint(cb.hwnd, nullptr, &clip);
    RECTL r;
    WinQueryWindowRect(cb.hwnd, &r);
    LONG button = ButtonWidth(r);
    PaintField(cb, hps, RECTL{0, 0, r.xRight - button, r.yTop});
    RECTL face{r.xRight - button, 0, r.xRight, r.yTop};
    DrawRaisedFace(hps, face);
    DrawArrow(hps, face, ArrowDirection::Down,
              DrawsEnabled(cb.hwnd) ? SYSCLR_BUTTONDARK : SYSCLR_DISABLEDTEXT);
    WinEndPaint(hps);
}

// ---- The procedure ----------------------------------------------------------------

void Create(HWND hwnd) {
    auto cb = std::make_unique<Combo>();
    cb->hwnd = hwnd;
    cb->tm = QueryTextMetrics(hwnd);
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    // The desktop is the parent, so the list is not clipped to the combo box; the combo box is the
    // owner, so the list's notices come to it. With no style bits set it starts out hidden.
    cb->list = WinCreateWindow(HWND_DESKTOP, WC_LISTBOX, "", 0, 0, 0, r.xRight, r.yTop, hwnd,
                               HWND_TOP, WinQueryWindowUShort(hwnd, QWS_ID), nullptr, nullptr);
    // The state is attached first, so that a WM_SIZE caused by the resize finds it.
    KeepEntryHeight(AttachState(hwnd, std::move(cb)));
}

void Destroy(HWND hwnd) {
    // Detached first, so messages that arrive while the list is being destroyed find no state and
    // go to the default procedure.
    std::unique_ptr<Combo> cb = DetachState<Combo>(hwnd);
    if (WinQueryCapture(HWND_DESKTOP) == hwnd) {
        WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    }
    // The list may already have gone before its owner, so it is checked before being destroyed.
    if (cb->list && WinIsWindow(NULLHANDLE, cb->list)) {
        WinDestroyWindow(cb->list);
    }
}

MRESULT ListMessage(Combo& cb, ULONG msg, MPARAM mp1, MPARAM mp2) {
    MRESULT result = WinSendMsg(cb.list, msg, mp1, mp2);
    // A selection made by the program updates the shown text but, unlike Pick, sends no
    // CBN_LBSELECT. The selection is read back from the list instead of trusting the index in the
    // message.
    if (msg == LM_SELECTITEM && LONGFROMMP(mp2)) {
        LONG i = ListSelection(cb);
        if (i != LIT_NONE) {
            SetShownText(cb, ItemText(cb, i));
        }
    }
    return result;
}

void SetTextLimit(Combo& cb, LONG limit) {
    // A negative limit becomes 0. Raising the limit later does not bring back text already cut.
    cb.textLimit = std::max<LONG>(limit, 0);
    std::string text = QueryWindowTextString(cb.hwnd);
    if (LONG(text.size()) > cb.textLimit) {
        SetShownText(cb, text);
    }
}

MRESULT EXPENTRY ComboBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Combo* cb = StateOf<Combo>(hwnd);
    if (msg == WM_CREATE) {
        Create(hwnd);
        return 0;
    }
    // No state exists before WM_CREATE or after WM_DESTROY.
    if (!cb) {
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    if (msg >= LM_QUERYITEMCOUNT && msg <= LM_DELETEALL) {
        return ListMessage(*cb, msg, mp1, mp2);
    }
    // A closed list is put where it would drop down, out of sight.
    if (msg == LM_QUERYITEMRECT) {
        if (!cb->dropped) {
            PlaceList(*cb, 0);
        }
        return WinSendMsg(cb->list, msg, mp1, mp2);
    }
    // The halves must be read as signed: with the mouse captured, a point 10 below the field
    // arrives as 65526 and has to become -10 to map onto the list.
    LONG x = SHORT(SHORT1FROMMP(mp1)), y = SHORT(SHORT2FROMMP(mp1));
    switch (msg) {
        case WM_DESTROY:
            Destroy(hwnd);
            return 0;
        case WM_PAINT:
            Paint(*cb);
            return 0;
        case WM_SIZE:
            // A later resize to more than the field's height is split again and gives the list a
            // new height.
            KeepEntryHeight(*cb);
            WinInvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_SETWINDOWPARAMS:
        case WM_ENABLE:
            WinInvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_SETFOCUS:
            cb->focused = SHORT1FROMMP(mp2) != 0;
            if (!cb->focused) {
                // Losing the focus drops an unfinished choice instead of picking it.
                Cancel(*cb);
            }
            WinInvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case EM_SETTEXTLIMIT:
            SetTextLimit(*cb, SHORT(SHORT1FROMMP(mp1)));
            return MRFROMLONG(TRUE);
        case CBM_SHOWLIST:
            if (LONGFROMMP(mp1)) {
                Drop(*cb);
            } else {
                Cancel(*cb);
            }
            return MRFROMLONG(TRUE);
        case CBM_ISLISTSHOWING:
            return MRFROMLONG(cb->dropped);
        case WM_BUTTON1DOWN:
        // A quick second press arrives as a double click and must count as a press too.
        case WM_BUTTON1DBLCLK:
            ButtonDown(*cb, x, y, mp2);
            return MRFROMLONG(TRUE);
        case WM_MOUSEMOVE:
            MouseMove(*cb, x, y, mp2);
            return MRFROMLONG(TRUE);
        case WM_BUTTON1UP:
            ButtonUp(*cb, x, y, mp2);
            return MRFROMLONG(TRUE);
        case WM_MOUSEWHEEL:
            if (cb->dropped) {
                return WinSendMsg(cb->list, msg, mp1, mp2);
            }
            break;
        case WM_CONTROL:
            // The list's own notices stay here: the owner hears of picks only.
            return 0;
        case WM_CHAR:
            if (Key(*cb, mp1, mp2)) {
                return MRFROMLONG(TRUE);
            }
            break;
        case WM_QUERYDLGCODE:
            // Asks a dialog to leave the arrow keys to this control, where Key uses them.
            return MRFROMLONG(DLGC_WANTARROWS);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

// A const at namespace scope is local to its source file by default; this declaration gives it
// external linkage.
extern const ClassDescriptor kComboBoxClass;
const ClassDescriptor kComboBoxClass = {WC_COMBOBOX, ComboBoxProc, CS_SIZEREDRAW, 4};

}  // namespace pm
