// What each window is to a screen reader: its role from its class and
// style, its name from its text or the static text that labels it, its
// mnemonic as the key binding.
#include <cctype>
#include <cstdlib>
#include <limits>

#include "a11y/bridge/node.h"
#include "frame/frame.h"

namespace pm::a11y {

namespace {

// The low four bits of a button's style hold one number, not flags, so it is masked out and
// compared whole.
constexpr ULONG kButtonKind = 0x000F;
constexpr LONG kRowSlack = 4;     // pixels a label may stand off its control's row
constexpr LONG kAboveReach = 40;  // how far above a control its label may stand
// Means "not there". The searches start from it and accept only a smaller distance, so a window at
// kFar is never chosen.
constexpr LONG kFar = std::numeric_limits<LONG>::max();

// Edges in the window system's coordinates, where y grows upwards and top is the larger number.
// Right and top lie just outside the window.
struct Place {
    LONG left, bottom, right, top;
};

// Positions are relative to the parent, so only the places of siblings may be compared. At x 10, y
// 20 with size 50 by 14 the result is 10, 20, 60, 34.
Place PlaceOf(HWND hwnd) {
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    return {swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
}

// A label is a visible static text without an id of its own, 0xFFFF or 0. A static with another id
// counts as content, which may itself be labelled.
bool IsLabel(HWND hwnd) {
    USHORT id = WinQueryWindowUShort(hwnd, QWS_ID);
    return ClassOf(hwnd) == WC_STATIC && (id == 0xFFFF || id == 0) &&
           (WinQueryWindowULong(hwnd, QWL_STYLE) & 0xFF) != SS_SYSICON &&
           (WinQueryWindowULong(hwnd, QWL_STYLE) & WS_VISIBLE);
}

bool IsLabellable(HWND hwnd) {
    std::string cls = ClassOf(hwnd);
    if (cls == WC_STATIC) {
        return !IsLabel(hwnd) && (WinQueryWindowULong(hwnd, QWL_STYLE) & 0xFF) != SS_SYSICON;
    }
    // These classes are named by their own text or by a fixed name, so they must not take a label
    // away from the field it stands beside.
    return cls != WC_BUTTON && cls != WC_FRAME && cls != WC_TITLEBAR && cls != WC_MENU &&
           cls != WC_SCROLLBAR && cls != WC_MINMAX;
}

// How far the control lies from the label: to its right, the label's middle
// within its height, or below it; kFar when it does not lie there.
LONG Distance(const Place& label, const Place& c) {
    // Take a label from 10 to 60 across and 100 to 120 up. A control with its left edge at 66,
    // reaching from 98 to 122, contains the middle, 110, and lies 6 away. The slack allows a
    // slight overlap, so the result can go down to -4.
    LONG middle = (label.bottom + label.top) / 2;
    bool sameRow = middle >= c.bottom && middle < c.top;
    if (sameRow && c.left >= label.right - kRowSlack) {
        return c.left - label.right;
    }
    bool below = c.top <= label.bottom + kRowSlack && label.bottom - c.top < kAboveReach;
    bool overlaps = c.left < label.right && label.left < c.right;
    // The 1000 makes a control in the same row win over one below, unless it is about that many
    // pixels away. With the label's bottom at 100, a control whose top is at 96 gives 1004.
    return below && overlaps ? 1000 + label.bottom - c.top : kFar;
}

std::string IconName(const std::string& text) {
    // The text is one leading character and then the icon's number, so "#11" is read as 11. An
    // empty text is read from its start, to stay inside the string.
    switch (std::atoi(text.c_str() + (text.empty() ? 0 : 1))) {
        case SPTR_ICONINFORMATION:
            return "Information";
        case SPTR_ICONQUESTION:
            return "Question";
        case SPTR_ICONERROR:
            return "Error";
        case SPTR_ICONWARNING:
            return "Warning";
        default:
            return "Icon";
    }
}

AtkRole ButtonRole(HWND hwnd) {
    ULONG kind = WinQueryWindowULong(hwnd, QWL_STYLE) & kButtonKind;
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX ? ATK_ROLE_CHECK_BOX
                                                          : ATK_ROLE_PUSH_BUTTON;
}

// Asks the window itself. A window that does not answer, or answers with a role not listed here,
// gets the caller's fallback.
AtkRole AnsweredRole(HWND hwnd, AtkRole otherwise) {
    ACCINFO info{};
    if (!WinSendMsg(hwnd, WM_QUERYACCINFO, MPFROMP(&info), MPVOID)) {
        return otherwise;
    }
    switch (info.role) {
        case ACCROLE_DIALOG:
            return ATK_ROLE_DIALOG;
        case ACCROLE_ALERT:
            return ATK_ROLE_ALERT;
        case ACCROLE_PROGRESSBAR:
            return ATK_ROLE_PROGRESS_BAR;
        case ACCROLE_PANEL:
            return ATK_ROLE_PANEL;
        default:
            return otherwise;
    }
}

// The classes whose role is the class alone.
struct ClassRole {
    PCSZ cls;
    AtkRole role;
};

const ClassRole kClassRoles[] = {
    {WC_ENTRYFIELD, ATK_ROLE_ENTRY},     {WC_LISTBOX, ATK_ROLE_LIST},
    {WC_COMBOBOX, ATK_ROLE_COMBO_BOX},   {WC_MLE, ATK_ROLE_TEXT},
    {WC_SCROLLBAR, ATK_ROLE_SCROLL_BAR}, {WC_TITLEBAR, ATK_ROLE_TITLE_BAR},
    {WC_MENU, ATK_ROLE_MENU_BAR},
};

// Frames, buttons and statics come first because their role depends on style or on the window's
// answer. A class found nowhere here is a program's own: it is asked, and is a panel if it stays
// silent.
AtkRole WindowRole(HWND hwnd) {
    std::string cls = ClassOf(hwnd);
    ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
    if (cls == WC_FRAME) {
        return AnsweredRole(hwnd, ATK_ROLE_FRAME);
    }
    if (cls == WC_BUTTON) {
        return ButtonRole(hwnd);
    }
    if (cls == WC_STATIC) {
        return (style & 0xFF) == SS_SYSICON ? ATK_ROLE_ICON : ATK_ROLE_LABEL;
    }
    for (const ClassRole& known : kClassRoles) {
        if (cls == known.cls) {
            return known.role;
        }
    }
    return AnsweredRole(hwnd, ATK_ROLE_PANEL);
}

// Named after what it does now: a maximised frame's maximise button
// restores it.
std::string ButtonName(const Node* node) {
    MinMaxButtonInfo info{};
    if (!WinSendMsg(node->hwnd, MMM_QUERYBUTTON, MPFROMLONG(node->bar), &info)) {
        return "";
    }
    switch (info.shows) {
        case SC_MINIMIZE:
            return "Minimize";
        case SC_MAXIMIZE:
            return "Maximize";
        default:
            return "Restore";
    }
}

// The node's bar and item pick the entry; an item of -1 means the bar item itself. False leaves
// the caller to choose a default.
bool MenuItemAt(const Node* node, MenuItemInfo* info) {
    return WinSendMsg(node->hwnd, MM_QUERYITEMINFO, MPFROM2SHORT(node->bar, node->item), info);
}

// The sources are tried in order: a fixed name for icons, menus and scroll bars, then the label
// beside the control, then its own text, then what it last drew.
std::string WindowName(Node* node) {
    HWND hwnd = node->hwnd;
    std::string cls = ClassOf(hwnd);
    ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
    if (cls == WC_STATIC && (style & 0xFF) == SS_SYSICON) {
        return IconName(WindowText(hwnd));
    }
    if (cls == WC_MENU) {
        return (style & MS_SYSMENU) ? "System menu" : "Menu bar";
    }
    if (cls == WC_SCROLLBAR) {
        return (style & SBS_VERT) ? "Vertical scroll bar" : "Horizontal scroll bar";
    }
    // A static keeps its own text as its name even when a label stands beside it. For other
    // controls the label comes before the text, so a field holding "Smith" beside "Name:" is
    // called "Name:".
    HWND label = cls == WC_STATIC ? NULLHANDLE : LabelOf(hwnd);
    if (label) {
        return WithoutMnemonic(WindowText(label));
    }
    std::string text = WithoutMnemonic(WindowText(hwnd));
    // A window that paints its own caption has no window text to offer. An empty entry field or
    // MLE stays without a name instead.
    if (text.empty() && cls != WC_ENTRYFIELD && cls != WC_MLE) {
        text = node->drawn;
    }
    return text;
}

}  // namespace

std::string ClassOf(HWND hwnd) {
    char name[64];
    return WinQueryClassName(hwnd, sizeof name, name) > 0 ? name : "";
}

std::string WindowText(HWND hwnd) {
    LONG length = WinQueryWindowTextLength(hwnd);
    // One byte more than the length leaves room for the terminator. The resize below then cuts the
    // string to the count actually copied.
    std::string text(size_t(length) + 1, '\0');
    text.resize(size_t(WinQueryWindowText(hwnd, length + 1, &text[0])));
    return text;
}

LONG ItemCount(HWND list) {
    return LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
}

std::string ItemText(HWND list, LONG index) {
    LONG length = LONGFROMMR(WinSendMsg(list, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(index), MPVOID));
    // A negative length means there is no such item.
    if (length < 0) {
        return "";
    }
    std::string text(size_t(length) + 1, '\0');
    WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(index, length + 1), MPFROMP(&text[0]));
    text.resize(size_t(length));
    return text;
}

// LM_QUERYSELECTION searches from the index after the one given; LIT_FIRST
// is -1, so index - 1 serves for the first item too.
bool ItemSelected(HWND list, LONG index) {
    // Comparing with the index also works when several items are selected. With 2 and 5 selected,
    // asking for 3 searches on from 2 and finds 5, so the answer is false.
    return LONGFROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(index - 1), MPVOID)) == index;
}

// Every tilde is dropped, and so is all from the first tab on, where a menu item keeps its
// shortcut: "~Open\tCtrl+O" becomes "Open".
std::string WithoutMnemonic(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != '~') {
            out.push_back(c);
        }
    }
    size_t tab = out.find('\t');
    return tab == std::string::npos ? out : out.substr(0, tab);
}

std::string TextOf(const Node* node) {
    if (node->kind != Kind::Window) {
        return "";
    }
    std::string text = WindowText(node->hwnd);
    // In a label the tilde only marks the mnemonic. In a field it is part of what the user typed
    // and must stay, or text offsets would shift.
    return RoleOf(node) == ATK_ROLE_LABEL ? WithoutMnemonic(text) : text;
}

AtkRole RoleOf(const Node* node) {
    switch (node->kind) {
        case Kind::Application:
            return ATK_ROLE_APPLICATION;
        case Kind::ListItem:
            return ATK_ROLE_LIST_ITEM;
        case Kind::FrameButton:
            return ATK_ROLE_PUSH_BUTTON;
        case Kind::MenuItem: {
            MenuItemInfo info{};
            if (!MenuItemAt(node, &info)) {
                return ATK_ROLE_MENU_ITEM;
            }
            // Tested before the submenu count, so a separator is never taken for an ordinary item.
            if (info.style & MIS_SEPARATOR) {
                return ATK_ROLE_SEPARATOR;
            }
            return info.submenuItems > 0 ? ATK_ROLE_MENU : ATK_ROLE_MENU_ITEM;
        }
        case Kind::Window:
            break;
    }
    return WindowRole(node->hwnd);
}

// The result picks the GType in NewObject. A GObject keeps its type for life, so a later change of
// role does not change the interfaces an object already has.
unsigned InterfacesOf(AtkRole role) {
    switch (role) {
        case ATK_ROLE_PUSH_BUTTON:
        case ATK_ROLE_CHECK_BOX:
        case ATK_ROLE_MENU_ITEM:
        case ATK_ROLE_MENU:
            return kAction;
        case ATK_ROLE_COMBO_BOX:
            return kAction | kSelection;
        case ATK_ROLE_LIST:
            return kSelection;
        case ATK_ROLE_ENTRY:
        case ATK_ROLE_TEXT:
        case ATK_ROLE_LABEL:
            return kText;
        case ATK_ROLE_PROGRESS_BAR:
        case ATK_ROLE_SCROLL_BAR:
            return kValue;
        case ATK_ROLE_FRAME:
        case ATK_ROLE_DIALOG:
        case ATK_ROLE_ALERT:
            return kWindow;
        default:
            return 0;
    }
}

std::string NameOf(Node* node) {
    switch (node->kind) {
        case Kind::Application:
            return g_get_prgname() ? g_get_prgname() : "";
        case Kind::ListItem:
            return ItemText(node->hwnd, node->bar);
        case Kind::FrameButton:
            return ButtonName(node);
        case Kind::MenuItem: {
            // The system menu's one bar item shows an icon, not a text.
            MenuItemInfo info{};
            std::string text = MenuItemAt(node, &info) ? WithoutMnemonic(info.text) : "";
            // An item without text takes its parent's name, climbing until one is found, so the
            // system menu's bar item is called "System menu". The zeroed info makes a failed query
            // take the same path, while a separator stays nameless. The parent must have a node.
            return text.empty() && !(info.style & MIS_SEPARATOR) ? NameOf(NodeOf(node->parent))
                                                                 : text;
        }
        case Kind::Window:
            break;
    }
    return WindowName(node);
}

// "<Alt>x" in a window, the bare letter inside a menu's drop-down.
std::string KeyBindingOf(const Node* node) {
    std::string text;
    if (node->kind == Kind::MenuItem) {
        MenuItemInfo info{};
        text = MenuItemAt(node, &info) ? info.text : "";
    } else if (node->kind == Kind::Window) {
        text = WindowText(node->hwnd);
    }
    size_t tilde = text.find('~');
    // No tilde, or one with nothing after it, means no key.
    if (tilde == std::string::npos || tilde + 1 >= text.size()) {
        return "";
    }
    // The cast is needed because tolower is undefined for negative values, which Latin-1 letters
    // above 127 have where char is signed.
    std::string letter(1, char(std::tolower(static_cast<unsigned char>(text[tilde + 1]))));
    // "~File" on the menu bar gives "<Alt>f"; "~Open" in its drop-down gives "o".
    return node->kind == Kind::MenuItem && node->item >= 0 ? letter : "<Alt>" + letter;
}

// Picks the nearest labellable sibling by Distance. Only a strictly smaller distance replaces the
// best so far, so of two equally near the first one met wins. Gives NULLHANDLE if none is within
// reach.
HWND LabelledBy(HWND label) {
    if (!IsLabel(label)) {
        return NULLHANDLE;
    }
    Place l = PlaceOf(label);
    HWND best = NULLHANDLE;
    LONG bestDistance = kFar;
    HWND parent = WinQueryWindow(label, QW_PARENT);
    for (HWND h = WinQueryWindow(parent, QW_BOTTOM); h; h = WinQueryWindow(h, QW_PREV)) {
        // Hidden controls are passed over, so that the label goes to the one the user sees in that
        // spot.
        if (h == label || !IsLabellable(h) || !(WinQueryWindowULong(h, QWL_STYLE) & WS_VISIBLE)) {
            continue;
        }
        LONG d = Distance(l, PlaceOf(h));
        if (d < bestDistance) {
            best = h;
            bestDistance = d;
        }
    }
    return best;
}

// The nearest of the labels that name this control.
HWND LabelOf(HWND control) {
    if (!IsLabellable(control)) {
        return NULLHANDLE;
    }
    Place c = PlaceOf(control);
    HWND best = NULLHANDLE;
    LONG bestDistance = kFar;
    HWND parent = WinQueryWindow(control, QW_PARENT);
    for (HWND h = WinQueryWindow(parent, QW_BOTTOM); h; h = WinQueryWindow(h, QW_PREV)) {
        // The label must choose this control in return. With fields 6 and 120 pixels to the right
        // of one label, both are in its row, but only the first gets the name. LabelledBy walks
        // all the siblings again, so it is asked last, and only for a label nearer than the best
        // so far.
        if (IsLabel(h) && Distance(PlaceOf(h), c) < bestDistance && LabelledBy(h) == control) {
            best = h;
            bestDistance = Distance(PlaceOf(h), c);
        }
    }
    return best;
}

}  // namespace pm::a11y
