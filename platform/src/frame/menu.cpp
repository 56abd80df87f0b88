// The menu bar (WC_MENU): items from a menu template, drop-down submenus,
// keyboard and mouse. With MS_SYSMENU it is a frame's system menu button.
#include <algorithm>
#include <memory>

#include "frame/frame.h"
#include "frame/menuitem.h"
#include "frame/popup.h"
#include "pm/gpi.h"
#include "win/classes.h"
#include "win/state.h"

namespace pm {

namespace {

// Turns keys, mouse input and frame requests into commands posted to the owner window. MenuWndProc
// passes messages, with the window's MenuData, to handlers that enter menu mode, move the
// selection or pick an item. EnterMenuMode takes focus and capture so that input reaches the bar,
// Select keeps the selected bar item and its drop-down in step, and Choose ends the mode before it
// posts the command. The drop-down is a separate window steered by MM_ messages; it reads the
// items held in MenuData, so those must stay in place while it is open.
constexpr LONG kItemPadding = 7;  // each side of a bar item's text
constexpr LONG kBarMargin = 2;
// Kept apart from -1, which means inside the drop-down but on no item: a press there leaves the
// menu open, a press outside ends menu mode.
constexpr int kOutsidePopup = -2;

// While popup is set it shows the submenu of items[selected], so the drop-down has to be closed
// before selected changes.
struct MenuData {
    HWND hwnd = NULLHANDLE;
    bool system = false;
    MenuItems items;
    // Filled once at creation, in item order. The end is exclusive, so a range starts where the
    // previous one stops.
    std::vector<std::pair<LONG, LONG>> spans;  // x range of each bar item
    int selected = -1;
    HWND popup = NULLHANDLE;
    bool menuMode = false;  // the bar holds the focus and the capture
    // Set while LeaveMenuMode runs, so that focus and capture messages caused by its own calls do
    // not start it again.
    bool leaving = false;
    // May have been destroyed by the time the mode ends, so it is checked before use.
    HWND savedFocus = NULLHANDLE;
    int pressed = -1;  // bar item without submenu under a pressed button
};

// The cast restores the sign of a 16-bit half. With the capture held, a point left of the bar can
// arrive as 0xFFFB and must read as -5, not 65531.
LONG SignedX(MPARAM mp) {
    return SHORT(SHORT1FROMMP(mp));
}
LONG SignedY(MPARAM mp) {
    return SHORT(SHORT2FROMMP(mp));
}

// Lays the items out from left to right. A first text 30 pixels wide gets 30 + 2 * 7 = 44 pixels
// and the range 2 to 46; the next item starts at 46.
void MeasureBar(MenuData& d) {
    HPS hps = WinGetPS(d.hwnd);
    LONG x = kBarMargin;
    for (const MenuItem& item : d.items) {
        LONG width = MenuTextWidth(hps, item) + 2 * kItemPadding;
        d.spans.emplace_back(x, x + width);
        x += width;
    }
    WinReleasePS(hps);
}

RECTL ItemRect(const MenuData& d, int index) {
    RECTL win;
    WinQueryWindowRect(d.hwnd, &win);
    // A system menu is one button, so its item fills the window and the measured spans are not
    // used.
    if (d.system) {
        return win;
    }
    return {d.spans[index].first, 0, d.spans[index].second, win.yTop};
}

int BarItemAt(const MenuData& d, LONG x, LONG y) {
    for (size_t i = 0; i < d.items.size(); ++i) {
        RECTL r = ItemRect(d, int(i));
        if (x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop) {
            return int(i);
        }
    }
    return -1;
}

// Needs a valid selected index, which holds whenever a drop-down is open.
const MenuItems& OpenItems(const MenuData& d) {
    return d.items[d.selected].submenu;
}

int PopupHilite(const MenuData& d) {
    return d.popup ? LONGFROMMR(WinSendMsg(d.popup, MM_QUERYHILITE, 0, 0)) : -1;
}

void SetPopupHilite(const MenuData& d, int index) {
    WinSendMsg(d.popup, MM_SETHILITE, MPFROMLONG(index), 0);
}

// The drop-down item under a point of the bar: kOutsidePopup, -1 for none.
int PopupItemAt(const MenuData& d, LONG x, LONG y) {
    if (!d.popup) {
        return kOutsidePopup;
    }
    POINTL pt = {x, y};
    WinMapWindowPoints(d.hwnd, d.popup, &pt, 1);
    RECTL r;
    WinQueryWindowRect(d.popup, &r);
    // Tested here because MM_ITEMFROMPOINT answers -1 both for the drop-down's border and for a
    // point outside it, and callers treat the two differently.
    if (pt.x < r.xLeft || pt.x >= r.xRight || pt.y < r.yBottom || pt.y >= r.yTop) {
        return kOutsidePopup;
    }
    return LONGFROMMR(WinSendMsg(d.popup, MM_ITEMFROMPOINT, MPFROM2SHORT(pt.x, pt.y), 0));
}

// A system menu offers only the state changes the frame can make now.
void RefreshSystemItems(MenuData& d) {
    FrameState state = QueryFrameState(WinQueryWindow(d.hwnd, QW_OWNER));
    // Relies on the system menu's template having at least one bar item, whose submenu holds the
    // commands.
    for (MenuItem& item : d.items[0].submenu) {
        bool off = (item.id == SC_RESTORE && state == FrameState::Normal) ||
                   (item.id == SC_MINIMIZE && state == FrameState::Minimized) ||
                   (item.id == SC_MAXIMIZE && state == FrameState::Maximized) ||
                   (item.id == SC_MOVE && state == FrameState::Maximized);
        // Changes the disabled bit alone, so other attributes survive. For a maximised frame
        // SC_MAXIMIZE and SC_MOVE go off, and a SC_RESTORE that was off comes back on.
        item.attribute = off ? item.attribute | MIA_DISABLED : item.attribute & ~MIA_DISABLED;
    }
}

void ClosePopup(MenuData& d) {
    if (d.popup) {
        HWND popup = d.popup;
        // Cleared before the window is destroyed, so that a message handled meanwhile finds no
        // drop-down to talk to.
        d.popup = NULLHANDLE;
        WinDestroyWindow(popup);
    }
}

RECTL BarItemOnDesktop(const MenuData& d, int index) {
    RECTL r = ItemRect(d, index);
    POINTL corners[2] = {{r.xLeft, r.yBottom}, {r.xRight, r.yTop}};
    WinMapWindowPoints(d.hwnd, HWND_DESKTOP, corners, 2);
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// Expects selected to name an item with a submenu and no drop-down to be open; Select checks both.
// The system items are refreshed first so that the new window paints their current state.
void OpenPopup(MenuData& d, bool hiliteFirst) {
    if (d.system) {
        RefreshSystemItems(d);
    }
    RECTL r = BarItemOnDesktop(d, d.selected);
    // The window keeps this pointer instead of a copy, so the submenu must outlive it.
    d.popup = CreateMenuPopup(d.hwnd, &OpenItems(d), r.xLeft, r.yBottom, r.yTop);
    if (hiliteFirst) {
        SetPopupHilite(d, NextSelectable(OpenItems(d), -1, 1));
    }
}

// Moves the selection and, if asked, drops the submenu down. With an unchanged index an open
// drop-down stays as it is, and a closed one can still be opened, which is how the Down key uses
// it.
void Select(MenuData& d, int index, bool open, bool hiliteFirst) {
    if (index != d.selected) {
        ClosePopup(d);
        d.selected = index;
        WinInvalidateRect(d.hwnd, nullptr, FALSE);
    }
    if (open && !d.popup && index >= 0 && d.items[index].hasSubmenu()) {
        OpenPopup(d, hiliteFirst);
    }
}

void EnterMenuMode(MenuData& d) {
    // A second entry must not run on: it would record the menu itself as the window to give the
    // focus back to.
    if (d.menuMode) {
        return;
    }
    d.menuMode = true;
    // Has to be read before the focus moves to the menu on the next line.
    d.savedFocus = WinQueryFocus(HWND_DESKTOP);
    WinSetFocus(HWND_DESKTOP, d.hwnd);
    WinSetCapture(HWND_DESKTOP, d.hwnd);
}

// Undoes EnterMenuMode and does nothing outside menu mode, so Choose may call it for items picked
// without ever entering. restoreFocus is false when another window has just taken the focus, which
// must then keep it.
void LeaveMenuMode(MenuData& d, bool restoreFocus) {
    if (!d.menuMode) {
        return;
    }
    d.leaving = true;
    ClosePopup(d);
    d.selected = -1;
    d.pressed = -1;
    d.menuMode = false;
    if (WinQueryCapture(HWND_DESKTOP) == d.hwnd) {
        WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    }
    // The focus is handed back only if the menu still has it; otherwise it would be pulled away
    // from whichever window got it since.
    if (restoreFocus && WinQueryFocus(HWND_DESKTOP) == d.hwnd) {
        // Without a usable saved window the focus goes to the owner.
        bool savedLives = d.savedFocus && d.savedFocus != d.hwnd && WinIsWindow(0, d.savedFocus);
        WinSetFocus(HWND_DESKTOP, savedLives ? d.savedFocus : WinQueryWindow(d.hwnd, QW_OWNER));
    }
    d.leaving = false;
    WinInvalidateRect(d.hwnd, nullptr, FALSE);
}

void Choose(MenuData& d, const MenuItem& item, bool mouse) {
    ULONG id = item.id;
    // Menu mode ends first, so focus and capture are already back when the owner handles the
    // command. Posting rather than sending also lets this handler return before the command runs.
    LeaveMenuMode(d, true);
    WinPostMsg(WinQueryWindow(d.hwnd, QW_OWNER), d.system ? WM_SYSCOMMAND : WM_COMMAND,
               MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, mouse));
}

// A bar item picked by its letter: drops its submenu down, or, without
// one, sends its command at once.
// Items by position, for assistive technology: a bar item, or an item of
// its drop-down.
const MenuItem* ItemAt(const MenuData& d, LONG bar, LONG sub) {
    // Both indexes come from a message, so they are checked before use; a negative sub asks for
    // the bar item itself.
    if (bar < 0 || bar >= LONG(d.items.size())) {
        return nullptr;
    }
    const MenuItems& submenu = d.items[bar].submenu;
    if (sub < 0) {
        return &d.items[bar];
    }
    return sub < LONG(submenu.size()) ? &submenu[sub] : nullptr;
}

BOOL QueryItemInfo(const MenuData& d, MPARAM mp1, MenuItemInfo* info) {
    // Read as signed, since -1 in the second half stands for the bar item itself.
    LONG bar = SHORT(SHORT1FROMMP(mp1)), sub = SHORT(SHORT2FROMMP(mp1));
    const MenuItem* item = ItemAt(d, bar, sub);
    if (!item || !info) {
        return FALSE;
    }
    *info = MenuItemInfo{item->id,
                         item->style,
                         item->attribute,
                         LONG(item->submenu.size()),
                         sub < 0 && bar == d.selected ? PopupHilite(d) : -1,
                         {}};
    // Copies at most 63 characters and adds no terminator; the zero-filled array supplies it.
    // Longer texts are cut, and the "~" is copied along.
    item->text.copy(info->text, sizeof info->text - 1);
    return TRUE;
}

BOOL QueryItemRect(const MenuData& d, MPARAM mp1, RECTL* rect) {
    LONG bar = SHORT(SHORT1FROMMP(mp1)), sub = SHORT(SHORT2FROMMP(mp1));
    if (!ItemAt(d, bar, sub) || !rect) {
        return FALSE;
    }
    RECTL r = BarItemOnDesktop(d, int(bar));
    if (sub >= 0) {
        const MenuItems& items = d.items[bar].submenu;
        // Works with the drop-down closed too: the same placement function positions the real
        // window, so the answer matches where it would open.
        r = MenuPopupItemRect(d.hwnd, items, int(sub),
                              PlaceMenuPopup(d.hwnd, items, r.xLeft, r.yBottom, r.yTop));
    }
    *rect = r;
    return TRUE;
}

// The item with this id, chosen as Enter on it chooses it.
void SelectById(MenuData& d, ULONG id) {
    for (const MenuItem& bar : d.items) {
        // Bar items with a submenu are passed over, as they open a drop-down instead of sending a
        // command. If an id occurs twice, the first selectable match wins.
        if (bar.id == id && !bar.hasSubmenu() && bar.selectable()) {
            Choose(d, bar, false);
            return;
        }
        for (const MenuItem& item : bar.submenu) {
            if (item.id == id && item.selectable()) {
                Choose(d, item, false);
                return;
            }
        }
    }
}

// Without a submenu the command is posted directly, and when menu mode was not on, focus and
// capture are never touched.
void ActivateBarItem(MenuData& d, int index) {
    if (d.items[index].hasSubmenu()) {
        EnterMenuMode(d);
        Select(d, index, true, true);
    } else {
        Choose(d, d.items[index], false);
    }
}

void MoveAlongBar(MenuData& d, int step) {
    // Read before Select, which closes the old drop-down. The neighbour then opens only if one was
    // open before.
    bool wasOpen = d.popup != NULLHANDLE;
    int next = NextSelectable(d.items, d.selected, step);
    if (next >= 0) {
        Select(d, next, wasOpen, true);
    }
}

void MoveInPopup(MenuData& d, int step) {
    int next = NextSelectable(OpenItems(d), PopupHilite(d), step);
    if (next >= 0) {
        SetPopupHilite(d, next);
    }
}

void Enter(MenuData& d) {
    if (d.popup) {
        int hilite = PopupHilite(d);
        // With nothing highlighted the key has no effect and the drop-down stays open.
        if (hilite >= 0 && OpenItems(d)[hilite].selectable()) {
            Choose(d, OpenItems(d)[hilite], false);
        }
    } else if (d.selected >= 0) {
        ActivateBarItem(d, d.selected);
    }
}

bool NavigationKey(MenuData& d, USHORT vk) {
    switch (vk) {
        case VK_ESC:
            // A system menu is only its drop-down: Esc leaves it altogether.
            if (d.popup && !d.system) {
                ClosePopup(d);
            } else {
                LeaveMenuMode(d, true);
            }
            return true;
        case VK_F10:
            LeaveMenuMode(d, true);
            return true;
        case VK_LEFT:
        case VK_RIGHT:
            MoveAlongBar(d, vk == VK_RIGHT ? 1 : -1);
            return true;
        case VK_DOWN:
            if (d.popup) {
                MoveInPopup(d, 1);
            } else {
                // The index is unchanged, so this just opens the selected item's submenu, if it
                // has one.
                Select(d, d.selected, true, true);
            }
            return true;
        case VK_UP:
            if (d.popup) {
                MoveInPopup(d, -1);
            }
            return true;
        case VK_NEWLINE:
        case VK_ENTER:
            Enter(d);
            return true;
    }
    return false;
}

void LetterKey(MenuData& d, char ch, bool alt) {
    // With a drop-down open a plain letter is looked up there alone, and one that matches nothing
    // is swallowed. Alt plus a letter goes to the bar instead.
    if (d.popup && !alt) {
        int index = FindMnemonic(OpenItems(d), ch);
        if (index >= 0) {
            Choose(d, OpenItems(d)[index], false);
        }
        return;
    }
    int index = FindMnemonic(d.items, ch);
    if (index >= 0) {
        // Needed when the letter names the item already open: Select would leave that drop-down
        // alone, whereas closing it lets it reopen with its first selectable item highlighted.
        ClosePopup(d);
        ActivateBarItem(d, index);
    }
}

// Every key belongs to the menu while it holds the keyboard.
void MenuModeKey(MenuData& d, MPARAM mp1, MPARAM mp2) {
    USHORT fs = SHORT1FROMMP(mp1);
    USHORT vk = SHORT2FROMMP(mp2);
    char ch = char(CHAR1FROMMP(mp2));
    if (fs & KC_KEYUP) {
        return;
    }
    // Navigation is tried first; other virtual keys fall through and may still carry a character.
    if ((fs & KC_VIRTUALKEY) && NavigationKey(d, vk)) {
        return;
    }
    // Leaves out keys without a character, control characters and the space.
    if (ch > ' ') {
        LetterKey(d, ch, (fs & KC_ALT) != 0);
    }
}

// A key that reached the frame: Alt+letter and F10 start the menu.
bool TranslateKey(MenuData& d, MPARAM mp1, MPARAM mp2) {
    USHORT fs = SHORT1FROMMP(mp1);
    USHORT vk = SHORT2FROMMP(mp2);
    char ch = char(CHAR1FROMMP(mp2));
    // A system menu claims no keys here, nor does any menu on a key release.
    if ((fs & KC_KEYUP) || d.system) {
        return false;
    }
    if ((fs & KC_VIRTUALKEY) && vk == VK_F10) {
        int first = NextSelectable(d.items, -1, 1);
        if (first >= 0) {
            EnterMenuMode(d);
            // F10 selects the first selectable item without dropping it down. When there is none
            // the result is false and the key stays with the frame.
            Select(d, first, false, false);
        }
        return first >= 0;
    }
    if ((fs & KC_ALT) && ch > ' ') {
        int index = FindMnemonic(d.items, ch);
        if (index >= 0) {
            ActivateBarItem(d, index);
            return true;
        }
    }
    return false;
}

// False for a press outside the bar while no drop-down is open: menu mode
// ends, and the press goes on to the window it was meant for.
bool ButtonDown(MenuData& d, LONG x, LONG y) {
    int bar = BarItemAt(d, x, y);
    if (bar >= 0) {
        // A press on the item whose drop-down is open closes the menu again.
        if (d.menuMode && bar == d.selected && d.popup) {
            LeaveMenuMode(d, true);
        } else if (d.items[bar].selectable()) {
            EnterMenuMode(d);
            Select(d, bar, true, false);
            // An item without a submenu waits for the release on the same item before its command
            // is sent.
            d.pressed = d.items[bar].hasSubmenu() ? -1 : bar;
        }
        // A press on a disabled bar item is swallowed as well, without changing the menu.
        return true;
    }
    int item = PopupItemAt(d, x, y);
    if (item == kOutsidePopup) {
        // Must be read before LeaveMenuMode, which clears popup.
        bool closesADropDown = d.popup != NULLHANDLE;
        LeaveMenuMode(d, true);
        return closesADropDown;
    }
    // A press merely highlights; ButtonUp makes the choice.
    if (item >= 0 && OpenItems(d)[item].selectable()) {
        SetPopupHilite(d, item);
    }
    return true;
}

void ButtonUp(MenuData& d, LONG x, LONG y) {
    if (!d.menuMode) {
        return;
    }
    int item = PopupItemAt(d, x, y);
    // Also serves a single drag: press on the bar, move into the drop-down and release on an item.
    if (item >= 0 && OpenItems(d)[item].selectable()) {
        Choose(d, OpenItems(d)[item], true);
        return;
    }
    int bar = BarItemAt(d, x, y);
    if (bar >= 0 && bar == d.pressed) {
        Choose(d, d.items[bar], true);
        return;
    }
    d.pressed = -1;
}

void MouseMove(MenuData& d, LONG x, LONG y) {
    if (!d.menuMode) {
        return;
    }
    int bar = BarItemAt(d, x, y);
    // The pointer switches bar items only while a drop-down is open. The new one starts without a
    // highlight, since the pointer decides that.
    if (bar >= 0 && bar != d.selected && d.popup && d.items[bar].selectable()) {
        Select(d, bar, true, false);
        return;
    }
    int item = PopupItemAt(d, x, y);
    if (item != kOutsidePopup) {
        // A separator or disabled item clears the highlight, while leaving the drop-down keeps the
        // last one.
        SetPopupHilite(d, item >= 0 && OpenItems(d)[item].selectable() ? item : -1);
    }
}

void Paint(const MenuData& d) {
    HPS hps = WinBeginPaint(d.hwnd, nullptr, nullptr);
    RECTL win;
    WinQueryWindowRect(d.hwnd, &win);
    if (d.system) {
        // Asked for on each paint, so the button shows the icon the frame has at that moment; null
        // gives the plain mark.
        auto icon = static_cast<const ICONTEMPLATE*>(
            WinSendMsg(WinQueryWindow(d.hwnd, QW_OWNER), FM_QUERYICON, 0, 0));
        DrawSystemMenuButton(hps, win, icon, d.selected >= 0);
        WinEndPaint(hps);
        return;
    }
    WinFillRect(hps, &win, SYSCLR_MENU);
    for (size_t i = 0; i < d.items.size(); ++i) {
        DrawMenuText(hps, d.items[i], ItemRect(d, int(i)), int(i) == d.selected, DT_CENTER);
    }
    RECTL line = {win.xLeft, win.yBottom, win.xRight, win.yBottom + 1};
    WinFillRect(hps, &line, SYSCLR_BUTTONMIDDLE);
    WinEndPaint(hps);
}

void Create(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    auto d = std::make_unique<MenuData>();
    d->hwnd = hwnd;
    d->system = (static_cast<CREATESTRUCT*>(mp2)->flStyle & MS_SYSMENU) != 0;
    // The menu works on its own copy, and RefreshSystemItems changes attributes in it.
    d->items = CopyMenuTemplate(static_cast<const MENUTEMPLATE*>(mp1));
    MeasureBar(*d);
    AttachState(hwnd, std::move(d));
}

// The state is deleted last because releasing the capture and destroying the drop-down may send
// messages whose handlers still read it.
void Destroy(HWND hwnd, MenuData* d) {
    if (WinQueryCapture(HWND_DESKTOP) == hwnd) {
        WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    }
    // The drop-down may already be gone, so the handle is checked before it is destroyed.
    if (d->popup && WinIsWindow(0, d->popup)) {
        WinDestroyWindow(d->popup);
    }
    DeleteState<MenuData>(hwnd);
}

MRESULT EXPENTRY MenuWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    MenuData* d = StateOf<MenuData>(hwnd);
    switch (msg) {
        case WM_CREATE:
            Create(hwnd, mp1, mp2);
            return MRFROMLONG(FALSE);
        case WM_DESTROY:
            Destroy(hwnd, d);
            return 0;
        case WM_PAINT:
            Paint(*d);
            return 0;
        case WM_BUTTON1DOWN:
            return MRFROMLONG(ButtonDown(*d, SignedX(mp1), SignedY(mp1)));
        case WM_BUTTON1UP:
            ButtonUp(*d, SignedX(mp1), SignedY(mp1));
            return MRFROMLONG(TRUE);
        case WM_MOUSEMOVE:
            MouseMove(*d, SignedX(mp1), SignedY(mp1));
            return MRFROMLONG(TRUE);
        case WM_CHAR:
            // Outside menu mode keys get default handling; the frame offers them through
            // MM_TRANSLATEKEY instead.
            if (!d->menuMode) {
                break;
            }
            MenuModeKey(*d, mp1, mp2);
            return MRFROMLONG(TRUE);
        case WM_SETFOCUS:
            // A zero first half of mp2 means the focus is being lost. The window receiving it
            // keeps it, hence no restore.
            if (!SHORT1FROMMP(mp2) && d->menuMode && !d->leaving) {
                LeaveMenuMode(*d, false);
            }
            return 0;
        case WM_CAPTURECHANGED:
            if (d->menuMode && !d->leaving) {
                LeaveMenuMode(*d, true);
            }
            return 0;
        case MM_TRANSLATEKEY:
            return MRFROMLONG(!d->menuMode && TranslateKey(*d, mp1, mp2));
        case MM_QUERYITEMINFO:
            return MRFROMLONG(QueryItemInfo(*d, mp1, static_cast<MenuItemInfo*>(PVOIDFROMMP(mp2))));
        case MM_SELECTITEM:
            SelectById(*d, LONGFROMMP(mp1));
            return 0;
        case MM_QUERYOPENITEM:
            return MRFROMLONG(d->popup ? d->selected : -1);
        case MM_QUERYITEMRECT:
            return MRFROMLONG(QueryItemRect(*d, mp1, static_cast<RECTL*>(PVOIDFROMMP(mp2))));
        case MM_STARTMENUMODE:
            // An index outside the bar is ignored, as Select would use it to index the items.
            if (LONGFROMMP(mp1) >= 0 && LONGFROMMP(mp1) < LONG(d->items.size())) {
                EnterMenuMode(*d);
                Select(*d, LONGFROMMP(mp1), SHORT1FROMMP(mp2) != 0, true);
            }
            return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

extern const ClassDescriptor kMenuClass = {WC_MENU, MenuWndProc, 0, 4};

}  // namespace pm
