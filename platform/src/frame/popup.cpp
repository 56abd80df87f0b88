/*
 * Shows one menu drop-down as a desktop window and works out where it and its rows lie.
 * CreateMenuPopup measures the items, places the window beside the bar item and passes it a
 * pointer to the caller's item list, which must outlive the window. Painting, hit testing and
 * MenuPopupItemRect share ItemRectIn, so drawn and reported rows agree. The window keeps a
 * highlight index but makes no choices: its owner sets the highlight, asks for the item under a
 * point and receives any mouse message that lands here.
 */
#include "frame/popup.h"

#include <algorithm>
#include <memory>

#include "frame/frame.h"
#include "pm/gpi.h"
#include "win/classes.h"
#include "win/state.h"

namespace pm {

namespace {

constexpr LONG kBorder = 2;
// Counted from the window's edge, so it includes the border.
constexpr LONG kPadLeft = 14;
constexpr LONG kPadRight = 22;
constexpr LONG kSeparatorHeight = 8;

struct PopupData {
    // Borrowed from the owner and never freed here.
    const MenuItems* items = nullptr;
    int hilite = -1;
};

// Called with the owner when measuring and with the drop-down when painting, so both must give the
// same height or the rows would not fill the window.
LONG TextRowHeight(HWND hwnd) {
    return MenuBarHeight(hwnd) - 2;
}

LONG RowHeight(const MenuItem& item, LONG textRow) {
    return item.separator() ? kSeparatorHeight : textRow;
}

// The rectangle of item index in a drop-down of this size, rows from the
// top down inside the border.
RECTL ItemRectIn(const RECTL& win, LONG textRow, const MenuItems& items, int index) {
    // y grows upwards, so rows are subtracted from the top. With yTop 100, text rows of 20 and a
    // separator as item 1, item 2 has its top at 100 - 2 - 20 - 8 = 70 and its bottom at 50.
    LONG top = win.yTop - kBorder;
    for (int i = 0; i < index; ++i) {
        top -= RowHeight(items[i], textRow);
    }
    return {win.xLeft + kBorder, top - RowHeight(items[index], textRow), win.xRight - kBorder, top};
}

RECTL ItemRect(HWND hwnd, const MenuItems& items, int index) {
    RECTL win;
    WinQueryWindowRect(hwnd, &win);
    return ItemRectIn(win, TextRowHeight(hwnd), items, index);
}

int ItemFromPoint(HWND hwnd, const MenuItems& items, LONG x, LONG y) {
    for (size_t i = 0; i < items.size(); ++i) {
        RECTL r = ItemRect(hwnd, items, int(i));
        if (x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop) {
            // Separators and disabled items are reported too; the menu checks whether they can be
            // chosen.
            return int(i);
        }
    }
    return -1;
}

void DrawSeparator(HPS hps, const RECTL& r) {
    // In a row from 62 to 70 the dark line takes y 66 and the light one y 65, directly below it.
    LONG mid = (r.yBottom + r.yTop) / 2;
    RECTL dark = {r.xLeft + 2, mid, r.xRight - 2, mid + 1};
    RECTL light = {r.xLeft + 2, mid - 1, r.xRight - 2, mid};
    WinFillRect(hps, &dark, SYSCLR_BUTTONMIDDLE);
    WinFillRect(hps, &light, SYSCLR_BUTTONLIGHT);
}

void Paint(HWND hwnd, const PopupData& d) {
    HPS hps = WinBeginPaint(hwnd, nullptr, nullptr);
    RECTL win;
    WinQueryWindowRect(hwnd, &win);
    WinFillRect(hps, &win, SYSCLR_MENU);
    WinDrawBorder(hps, &win, 1, 1, SYSCLR_BUTTONLIGHT, SYSCLR_BUTTONDARK, 0);
    for (size_t i = 0; i < d.items->size(); ++i) {
        const MenuItem& item = (*d.items)[i];
        RECTL r = ItemRect(hwnd, *d.items, int(i));
        if (item.separator()) {
            DrawSeparator(hps, r);
            continue;
        }
        bool hilite = int(i) == d.hilite;
        WinFillRect(hps, &r, hilite ? SYSCLR_HILITEBACKGROUND : SYSCLR_MENU);
        // The row already starts inside the border, so that part is taken off again: 2 + 14 - 2
        // puts the text 14 pixels from the window's edge.
        RECTL text = {r.xLeft + kPadLeft - kBorder, r.yBottom, r.xRight, r.yTop};
        DrawMenuText(hps, item, text, hilite, DT_LEFT);
    }
    WinEndPaint(hps);
}

// The drop-down never takes input itself: the bar holds the capture while a
// menu is open, and anything that still arrives here goes to the bar.
MRESULT PassMouseToOwner(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    HWND owner = WinQueryWindow(hwnd, QW_OWNER);
    POINTL pt = {SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1))};
    // The bar's handlers expect points in the bar's own coordinates.
    WinMapWindowPoints(hwnd, owner, &pt, 1);
    return WinSendMsg(owner, msg, MPFROM2SHORT(pt.x, pt.y), mp2);
}

MRESULT EXPENTRY PopupWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    PopupData* d = StateOf<PopupData>(hwnd);
    switch (msg) {
        case WM_CREATE: {
            auto state = std::make_unique<PopupData>();
            // The pointer given to WinCreateWindow as control data arrives here as mp1.
            state->items = static_cast<const MenuItems*>(mp1);
            AttachState(hwnd, std::move(state));
            return MRFROMLONG(FALSE);
        }
        case WM_DESTROY:
            DeleteState<PopupData>(hwnd);
            return 0;
        case WM_PAINT:
            Paint(hwnd, *d);
            return 0;
        case MM_SETHILITE:
            // The bar sends this for pointer moves over the drop-down, so an unchanged index must
            // not cause a repaint.
            if (d->hilite != LONGFROMMP(mp1)) {
                d->hilite = LONGFROMMP(mp1);
                WinInvalidateRect(hwnd, nullptr, FALSE);
            }
            return 0;
        case MM_QUERYHILITE:
            return MRFROMLONG(d->hilite);
        case MM_ITEMFROMPOINT:
            return MRFROMLONG(
                ItemFromPoint(hwnd, *d->items, SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1))));
        case WM_BUTTON1DOWN:
        case WM_BUTTON1UP:
        case WM_MOUSEMOVE:
            return PassMouseToOwner(hwnd, msg, mp1, mp2);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

POINTL MeasurePopup(HWND hwndOwner, const MenuItems& items) {
    HPS hps = WinGetPS(hwndOwner);
    LONG textRow = TextRowHeight(hwndOwner);
    // Starts with the two borders. Two text rows of 20 and a separator make it 4 + 20 + 8 + 20 =
    // 52.
    POINTL size = {0, 2 * kBorder};
    for (const MenuItem& item : items) {
        size.x = std::max(size.x, item.separator() ? 0 : MenuTextWidth(hps, item));
        size.y += RowHeight(item, textRow);
    }
    WinReleasePS(hps);
    // A widest text of 100 gives a window 100 + 14 + 22 + 4 = 140 wide.
    size.x += kPadLeft + kPadRight + 2 * kBorder;
    return size;
}

}  // namespace

extern const ClassDescriptor kMenuPopupClass = {WC_MENUPOPUP, PopupWndProc, 0, 4};

// Takes the bar item's left, bottom and top on the desktop and returns the drop-down's rectangle
// there, without creating anything.
RECTL PlaceMenuPopup(HWND hwndOwner, const MenuItems& items, LONG xLeft, LONG yBottom, LONG yTop) {
    POINTL size = MeasurePopup(hwndOwner, items);
    LONG cxDesktop = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG cyDesktop = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    // Moves it left to fit: on a desktop 640 wide, a drop-down of 140 asked for at 600 goes to
    // 500. The outer limit of 0 wins when it is wider than the desktop.
    LONG x = std::max(LONG(0), std::min(LONG(xLeft), cxDesktop - size.x));
    LONG y = yBottom - size.y;
    // It opens above the item only if it would pass the bottom edge and fits there. With yBottom
    // 40, yTop 60 and height 52, y would be -12, so it becomes 60.
    if (y < 0 && yTop + size.y <= cyDesktop) {
        y = yTop;
    }
    return {x, y, x + size.x, y + size.y};
}

// The result is in the coordinates of the popup rectangle passed in, and no drop-down has to
// exist.
RECTL MenuPopupItemRect(HWND hwndOwner, const MenuItems& items, int index, const RECTL& popup) {
    return ItemRectIn(popup, TextRowHeight(hwndOwner), items, index);
}

HWND CreateMenuPopup(HWND hwndOwner, const MenuItems* items, LONG xLeft, LONG yBottom, LONG yTop) {
    RECTL r = PlaceMenuPopup(hwndOwner, *items, xLeft, yBottom, yTop);
    return WinCreateWindow(HWND_DESKTOP, WC_MENUPOPUP, "", WS_VISIBLE, r.xLeft, r.yBottom,
                           r.xRight - r.xLeft, r.yTop - r.yBottom, hwndOwner, HWND_TOP, 0,
                           const_cast<MenuItems*>(items), nullptr);
}

}  // namespace pm
