// The tree a screen reader walks: the application, its frames and dialogs,
// their controls in the order the user tabs through them, and the items of
// lists and menus.
#include <memory>
#include <unordered_map>
#include <utility>

#include "a11y/bridge/node.h"
#include "frame/frame.h"

namespace pm::a11y {

namespace {

// atk-bridge keeps an object an event named for three seconds at least, so
// that a client handling the event can still ask it; a departed window's
// object stays as long, and then some.
constexpr guint kDepartureSeconds = 5;

// Maps each live window to its object and holds one reference to it. Unregister passes that
// reference on to its caller.
std::unordered_map<HWND, AtkObject*>& Registry() {
    static std::unordered_map<HWND, AtkObject*> registry;
    return registry;
}

// Departed objects, one reference each, with the timer that ends them.
std::unordered_map<AtkObject*, guint>& Departed() {
    // The key is the object, since its window handle has left the registry by then and may be used
    // again for a new window with a new object.
    static std::unordered_map<AtkObject*, guint> departed;
    return departed;
}

bool IsTopLevel(HWND hwnd) {
    return WinQueryWindow(hwnd, QW_PARENT) == HWND_DESKTOP;
}

// Windows that show something of another one: a menu's drop-down, a combo
// box's dropped list. Their items are that window's.
bool ShownThroughOwner(HWND hwnd) {
    std::string cls = ClassOf(hwnd);
    // A menu's drop-down is known by its class alone. A list box must also be top-level and owned
    // by a combo box, or ordinary list boxes would vanish from the tree.
    if (cls == WC_MENUPOPUP) {
        return true;
    }
    HWND owner = WinQueryWindow(hwnd, QW_OWNER);
    return IsTopLevel(hwnd) && cls == WC_LISTBOX && owner && ClassOf(owner) == WC_COMBOBOX;
}

// These classes match the branches in RefreshItems; a class added here needs a branch there to get
// any items.
bool HasItems(HWND hwnd) {
    std::string cls = ClassOf(hwnd);
    return cls == WC_LISTBOX || cls == WC_COMBOBOX || cls == WC_MENU || cls == WC_MINMAX;
}

AtkObject* NewItem(Node* parent, Kind kind, LONG bar, LONG item) {
    auto* node = new Node;
    node->kind = kind;
    node->hwnd = parent->hwnd;
    node->bar = bar;
    node->item = item;
    // ChildrenOf puts the buttons in place of the control that holds them, so their parent is that
    // control's parent. This keeps the walks up and down the tree in agreement.
    node->parent = kind == Kind::FrameButton ? parent->parent : parent->object;
    unsigned interfaces = kind == Kind::MenuItem ? unsigned(kAction) : 0u;
    AtkObject* object = NewObject(node, interfaces | InterfacesOf(RoleOf(node)));
    Remember(node);
    return object;
}

void DropItems(Node* node) {
    for (AtkObject* item : node->items) {
        if (Node* n = NodeOf(item)) {
            DropItems(n);
            // A client may still hold a reference, so the object can outlive this call; the mark
            // tells later callers that it is dead.
            n->defunct = true;
        }
        g_object_unref(item);
    }
    node->items.clear();
}

// Counts by asking for button 0, 1, 2 and so on until the control refuses.
LONG ButtonCount(HWND minmax) {
    MinMaxButtonInfo info{};
    LONG count = 0;
    while (WinSendMsg(minmax, MMM_QUERYBUTTON, MPFROMLONG(count), &info)) {
        ++count;
    }
    return count;
}

LONG MenuItemCount(HWND menu, LONG bar) {
    MenuItemInfo info{};
    LONG count = 0;
    // With a negative bar this asks for (0, -1), (1, -1) and on, which counts the bar's entries;
    // with bar 2 it asks for (2, 0), (2, 1) and on, which counts the lines of that drop-down.
    while (WinSendMsg(menu, MM_QUERYITEMINFO,
                      MPFROM2SHORT(bar < 0 ? count : bar, bar < 0 ? -1 : count), &info)) {
        ++count;
    }
    return count;
}

// Items are tied to their place: a list's item 3 stays the object for
// whatever the list holds at index 3.
void ResizeItems(Node* node, LONG count, Kind kind, LONG bar) {
    // Shrinking from the end leaves the other items at their index: going from 5 to 3 drops item
    // 4, then item 3.
    while (LONG(node->items.size()) > count) {
        AtkObject* last = node->items.back();
        node->items.pop_back();
        if (Node* n = NodeOf(last)) {
            DropItems(n);
            n->defunct = true;
        }
        g_object_unref(last);
    }
    while (LONG(node->items.size()) < count) {
        LONG i = LONG(node->items.size());
        bool dropDownItem = kind == Kind::MenuItem && bar >= 0;
        node->items.push_back(dropDownItem ? NewItem(node, kind, bar, i)
                                           : NewItem(node, kind, i, -1));
    }
}

// Takes the window out of the registry and hands its reference to the caller. The items become
// defunct at once and do not share the window's departure.
AtkObject* Unregister(HWND hwnd) {
    auto found = Registry().find(hwnd);
    if (found == Registry().end()) {
        return nullptr;
    }
    AtkObject* object = found->second;
    Registry().erase(found);
    DropItems(NodeOf(object));
    return object;
}

// The parent a departed object holds is let go with it.
void EndDeparture(AtkObject* object) {
    Node* node = NodeOf(object);
    // Set before the notification, so that a listener asking the object from within it already
    // finds it defunct.
    node->defunct = true;
    atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
    if (AtkObject* parent = std::exchange(node->parent, nullptr)) {
        g_object_unref(parent);
    }
    // This comes last, because it may free the object and its node.
    g_object_unref(object);
}

gboolean DepartureOver(gpointer object) {
    // Erased first, so ForgetAll cannot end the same object twice. The return value removes the
    // timer.
    Departed().erase(static_cast<AtkObject*>(object));
    EndDeparture(static_cast<AtkObject*>(object));
    return G_SOURCE_REMOVE;
}

}  // namespace

AtkObject* Application() {
    static AtkObject* application = [] {
        auto* node = new Node;
        node->kind = Kind::Application;
        return NewObject(node, 0);
    }();
    return application;
}

// Walks the top-level windows for the list box this combo box owns; NULLHANDLE when there is none.
HWND DroppedList(HWND combo) {
    for (HWND h = WinQueryWindow(HWND_DESKTOP, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) {
        if (WinQueryWindow(h, QW_OWNER) == combo && ClassOf(h) == WC_LISTBOX) {
            return h;
        }
    }
    return NULLHANDLE;
}

Node* ExistingNode(HWND hwnd) {
    auto found = Registry().find(hwnd);
    return found == Registry().end() ? nullptr : NodeOf(found->second);
}

// Makes missing nodes on demand, parents first, by calling itself up to the top-level window. If
// some ancestor can have no node, neither can this window.
Node* NodeFor(HWND hwnd) {
    if (Node* node = ExistingNode(hwnd)) {
        return node;
    }
    if (!hwnd || hwnd == HWND_DESKTOP || !WinIsWindow(0, hwnd) || ShownThroughOwner(hwnd)) {
        return nullptr;
    }
    AtkObject* parent = Application();
    if (!IsTopLevel(hwnd)) {
        Node* p = NodeFor(WinQueryWindow(hwnd, QW_PARENT));
        if (!p) {
            return nullptr;
        }
        parent = p->object;
    }
    auto* node = new Node;
    node->hwnd = hwnd;
    node->parent = parent;
    AtkObject* object = NewObject(node, InterfacesOf(RoleOf(node)));
    // Entered before the items are made, so that a lookup of this window in the meantime finds
    // this node and does not build a second one.
    Registry()[hwnd] = object;
    if (HasItems(hwnd)) {
        RefreshItems(node);
    }
    Remember(node);
    return node;
}

void RefreshItems(Node* node) {
    if (node->kind == Kind::MenuItem) {
        // A line of a drop-down has no items below it, so the recursion from the menu ends here.
        if (node->item < 0) {
            ResizeItems(node, MenuItemCount(node->hwnd, node->bar), Kind::MenuItem, node->bar);
        }
        return;
    }
    std::string cls = ClassOf(node->hwnd);
    if (cls == WC_MENU) {
        ResizeItems(node, MenuItemCount(node->hwnd, -1), Kind::MenuItem, -1);
        for (AtkObject* item : node->items) {
            RefreshItems(NodeOf(item));
        }
    } else if (cls == WC_LISTBOX || cls == WC_COMBOBOX) {
        ResizeItems(node, ItemCount(node->hwnd), Kind::ListItem, -1);
    } else if (cls == WC_MINMAX) {
        ResizeItems(node, ButtonCount(node->hwnd), Kind::FrameButton, -1);
    }
}

bool ShownByItsButtons(HWND hwnd) {
    return ClassOf(hwnd) == WC_MINMAX;
}

// The objects are borrowed: no reference is added for the caller.
std::vector<AtkObject*> ChildrenOf(Node* node) {
    std::vector<AtkObject*> children;
    if (node->kind == Kind::ListItem || node->kind == Kind::FrameButton) {
        return children;
    }
    if (node->kind == Kind::MenuItem) {
        return node->items;
    }
    // The application has no window; its children are those of the desktop.
    HWND parent = node->kind == Kind::Application ? HWND_DESKTOP : node->hwnd;
    children = node->items;
    for (HWND h = WinQueryWindow(parent, QW_BOTTOM); h; h = WinQueryWindow(h, QW_PREV)) {
        if (!(WinQueryWindowULong(h, QWL_STYLE) & WS_VISIBLE)) {
            continue;
        }
        // NodeFor gives null for dropped lists and menu drop-downs, which are thereby left out.
        Node* child = NodeFor(h);
        if (child && ShownByItsButtons(h)) {
            children.insert(children.end(), child->items.begin(), child->items.end());
        } else if (child) {
            children.push_back(child->object);
        }
    }
    return children;
}

void Depart(HWND hwnd) {
    AtkObject* object = Unregister(hwnd);
    if (!object) {
        return;
    }
    Node* node = NodeOf(object);
    // The extents are worked out before the node counts as departed, and kept for questions that
    // come later.
    node->place = ExtentsOf(node);
    node->departed = true;
    for (AtkStateType s :
         {ATK_STATE_SHOWING, ATK_STATE_VISIBLE, ATK_STATE_FOCUSED, ATK_STATE_ACTIVE}) {
        node->states &= ~(uint64_t(1) << s);
    }
    // Until now the parent pointer was borrowed. A departing node takes a reference, since its
    // parent may go first; EndDeparture releases it.
    if (node->parent) {
        g_object_ref(node->parent);
    }
    Departed()[object] = g_timeout_add_seconds(kDepartureSeconds, DepartureOver, object);
}

void ForgetAll() {
    // Depart erases the entry it is given, so the loop starts again from the beginning each time.
    while (!Registry().empty()) {
        Depart(Registry().begin()->first);
    }
    while (!Departed().empty()) {
        // Copies, because the erase below destroys the entry they came from.
        auto [object, timer] = *Departed().begin();
        Departed().erase(object);
        // Without this the timer would fire later on an object already released.
        g_source_remove(timer);
        EndDeparture(object);
    }
}

}  // namespace pm::a11y
