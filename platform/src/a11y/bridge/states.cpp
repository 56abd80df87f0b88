// The states a screen reader reads, worked out afresh from what the window
// system and the controls answer.
#include "a11y/bridge/node.h"
#include "frame/frame.h"

namespace pm::a11y {

namespace {

// The 1 is widened before the shift, since a 32-bit int has no room for a state numbered 32 or
// higher.
uint64_t Bit(AtkStateType s) {
    return uint64_t(1) << s;
}

bool Focusable(const std::string& cls) {
    return cls == WC_BUTTON || cls == WC_ENTRYFIELD || cls == WC_LISTBOX || cls == WC_COMBOBOX ||
           cls == WC_MLE;
}

// A dialog is modal while the window it was opened from takes no input.
bool Modal(HWND dialog) {
    HWND owner = WinQueryWindow(dialog, QW_OWNER);
    // The owner may be a control deep inside a window, so the walk climbs to the ancestor that
    // sits directly on the desktop and tests whether that one is enabled.
    while (owner && WinQueryWindow(owner, QW_PARENT) != HWND_DESKTOP) {
        owner = WinQueryWindow(owner, QW_PARENT);
    }
    return owner && !WinIsWindowEnabled(owner);
}

uint64_t WindowStates(const Node* node) {
    HWND hwnd = node->hwnd;
    std::string cls = ClassOf(hwnd);
    ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
    AtkRole role = RoleOf(node);
    uint64_t s = 0;
    if (WinIsWindowEnabled(hwnd)) {
        s |= Bit(ATK_STATE_ENABLED) | Bit(ATK_STATE_SENSITIVE);
    }
    // WS_VISIBLE is the window's own style, while WinIsWindowVisible also depends on its
    // ancestors. A control with the style inside a hidden dialog is therefore VISIBLE but not
    // SHOWING.
    if (style & WS_VISIBLE) {
        s |= Bit(ATK_STATE_VISIBLE);
    }
    if (WinIsWindowVisible(hwnd)) {
        s |= Bit(ATK_STATE_SHOWING);
    }
    if (Focusable(cls)) {
        s |= Bit(ATK_STATE_FOCUSABLE);
    }
    if (WinQueryFocus(HWND_DESKTOP) == hwnd) {
        s |= Bit(ATK_STATE_FOCUSED);
    }
    if (role == ATK_ROLE_FRAME || role == ATK_ROLE_DIALOG || role == ATK_ROLE_ALERT) {
        if (WinQueryActiveWindow(HWND_DESKTOP) == hwnd) {
            s |= Bit(ATK_STATE_ACTIVE);
        }
        // A frame is not tested for modality; dialogs and alerts are.
        if (role != ATK_ROLE_FRAME && Modal(hwnd)) {
            s |= Bit(ATK_STATE_MODAL);
        }
    }
    if (role == ATK_ROLE_CHECK_BOX) {
        s |= Bit(ATK_STATE_CHECKABLE);
        // Any nonzero answer counts as checked.
        if (WinSendMsg(hwnd, BM_QUERYCHECK, MPVOID, MPVOID)) {
            s |= Bit(ATK_STATE_CHECKED);
        }
    }
    if (role == ATK_ROLE_PUSH_BUTTON && (style & BS_DEFAULT)) {
        s |= Bit(ATK_STATE_DEFAULT);
    }
    if (cls == WC_ENTRYFIELD) {
        s |= Bit(ATK_STATE_SINGLE_LINE);
        s |= (style & ES_READONLY) ? Bit(ATK_STATE_READ_ONLY) : Bit(ATK_STATE_EDITABLE);
    }
    if (cls == WC_MLE) {
        s |= Bit(ATK_STATE_MULTI_LINE);
        s |= (style & MLS_READONLY) ? Bit(ATK_STATE_READ_ONLY) : Bit(ATK_STATE_EDITABLE);
    }
    if (cls == WC_LISTBOX && (style & LS_MULTIPLESEL)) {
        s |= Bit(ATK_STATE_MULTISELECTABLE);
    }
    if (cls == WC_COMBOBOX) {
        s |= Bit(ATK_STATE_EXPANDABLE);
        if (WinSendMsg(hwnd, CBM_ISLISTSHOWING, MPVOID, MPVOID)) {
            s |= Bit(ATK_STATE_EXPANDED);
        }
    }
    return s;
}

// An item has no window of its own: enabled and showing are taken from the control that holds it,
// and node->bar is its index there.
uint64_t ListItemStates(const Node* node) {
    uint64_t s = Bit(ATK_STATE_SELECTABLE) | Bit(ATK_STATE_VISIBLE);
    if (WinIsWindowEnabled(node->hwnd)) {
        s |= Bit(ATK_STATE_ENABLED) | Bit(ATK_STATE_SENSITIVE);
    }
    if (WinIsWindowVisible(node->hwnd)) {
        s |= Bit(ATK_STATE_SHOWING);
    }
    if (ItemSelected(node->hwnd, node->bar)) {
        s |= Bit(ATK_STATE_SELECTED);
    }
    // The keyboard cursor of a focused list is where the focus is.
    bool list = ClassOf(node->hwnd) == WC_LISTBOX;
    // Items of a combo box get neither FOCUSABLE nor FOCUSED; for them the focus stays with the
    // box.
    if (list) {
        s |= Bit(ATK_STATE_FOCUSABLE);
    }
    if (list && WinQueryFocus(HWND_DESKTOP) == node->hwnd &&
        LONGFROMMR(WinSendMsg(node->hwnd, LM_QUERYSELECTION, MPFROMSHORT(LIT_CURSOR), MPVOID)) ==
            node->bar) {
        s |= Bit(ATK_STATE_FOCUSED);
    }
    return s;
}

// A frame button shares the hwnd of the control that draws it, so its states follow that window.
uint64_t FrameButtonStates(const Node* node) {
    uint64_t s = Bit(ATK_STATE_VISIBLE);
    if (WinIsWindowEnabled(node->hwnd)) {
        s |= Bit(ATK_STATE_ENABLED) | Bit(ATK_STATE_SENSITIVE);
    }
    if (WinIsWindowVisible(node->hwnd)) {
        s |= Bit(ATK_STATE_SHOWING);
    }
    return s;
}

uint64_t MenuItemStates(const Node* node) {
    MenuItemInfo info{};
    // The index of the bar entry whose drop-down is open, compared with node->bar below.
    LONG open = LONGFROMMR(WinSendMsg(node->hwnd, MM_QUERYOPENITEM, MPVOID, MPVOID));
    // An item the menu no longer knows has no states at all, not even VISIBLE.
    if (!WinSendMsg(node->hwnd, MM_QUERYITEMINFO, MPFROM2SHORT(node->bar, node->item), &info)) {
        return 0;
    }
    uint64_t s = Bit(ATK_STATE_SELECTABLE) | Bit(ATK_STATE_VISIBLE);
    // Both the item and the menu window must be enabled.
    if (!(info.attribute & MIA_DISABLED) && WinIsWindowEnabled(node->hwnd)) {
        s |= Bit(ATK_STATE_ENABLED) | Bit(ATK_STATE_SENSITIVE);
    }
    if (info.attribute & MIA_CHECKED) {
        s |= Bit(ATK_STATE_CHECKED);
    }
    // A negative item marks an entry of the bar itself: bar 2 with item -1 is the third entry, and
    // bar 2 with item 0 is the first line of its drop-down.
    bool barItem = node->item < 0;
    // A bar entry shows whenever the menu window does, a drop-down line while its own bar entry is
    // the open one.
    if (barItem ? WinIsWindowVisible(node->hwnd) : open == node->bar) {
        s |= Bit(ATK_STATE_SHOWING);
    }
    if (barItem && info.submenuItems > 0) {
        s |= Bit(ATK_STATE_EXPANDABLE);
        if (open == node->bar) {
            s |= Bit(ATK_STATE_EXPANDED) | Bit(ATK_STATE_SELECTED);
        }
    }
    // The highlighted line is recorded with the bar entry, so that entry is queried with item -1
    // and its hilite compared with this line's index. In an open drop-down with hilite 3, the line
    // with item 3 is selected and focused and its neighbours are not.
    if (!barItem && open == node->bar) {
        MenuItemInfo bar{};
        WinSendMsg(node->hwnd, MM_QUERYITEMINFO, MPFROM2SHORT(node->bar, -1), &bar);
        if (bar.hilite == node->item) {
            s |= Bit(ATK_STATE_SELECTED) | Bit(ATK_STATE_FOCUSED);
        }
    }
    return s;
}

}  // namespace

// The application node has no window to ask, so it is answered before anything touches hwnd. The
// item kinds also carry an hwnd, but it is their container's, and WindowStates would describe the
// container instead of the item.
uint64_t StatesOf(const Node* node) {
    switch (node->kind) {
        case Kind::Application:
            return 0;
        case Kind::ListItem:
            return ListItemStates(node);
        case Kind::MenuItem:
            return MenuItemStates(node);
        case Kind::FrameButton:
            return FrameButtonStates(node);
        case Kind::Window:
            break;
    }
    return WindowStates(node);
}

}  // namespace pm::a11y
