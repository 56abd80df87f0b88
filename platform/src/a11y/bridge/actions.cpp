// The one action of buttons, check boxes, combo boxes and menu items: done
// through the messages a click gives, once the bus message is answered.
#include <deque>

#include "a11y/bridge/node.h"
#include "frame/frame.h"

namespace pm::a11y {

namespace {

// Offers one action per accessible and carries it out with window messages. DoAction only checks
// the node and queues a closure through Defer; RunDeferred, which the event observer calls after
// each bus dispatch, empties the queue, and Click chooses the messages by the node's kind. The
// queue is a single static without a lock.
std::deque<std::function<void()>>& Pending() {
    static std::deque<std::function<void()>> pending;
    return pending;
}

const char* ActionName(const Node* node) {
    AtkRole role = RoleOf(node);
    return role == ATK_ROLE_COMBO_BOX || role == ATK_ROLE_MENU ? "press" : "click";
}

void ClickMenuItem(Node* node) {
    MenuItemInfo info{};
    if (!WinSendMsg(node->hwnd, MM_QUERYITEMINFO, MPFROM2SHORT(node->bar, node->item), &info)) {
        return;
    }
    // A negative item with a submenu opens the menu at index bar; in the other cases the item is
    // selected by its id, as nothing has to drop down.
    if (node->item < 0 && info.submenuItems > 0) {
        WinSendMsg(node->hwnd, MM_STARTMENUMODE, MPFROMLONG(node->bar), MPFROMSHORT(TRUE));
    } else {
        WinSendMsg(node->hwnd, MM_SELECTITEM, MPFROMLONG(info.id), MPVOID);
    }
}

// Pressed and released in its middle, as the mouse does it.
void ClickFrameButton(Node* node) {
    MinMaxButtonInfo info{};
    if (!WinSendMsg(node->hwnd, MMM_QUERYBUTTON, MPFROMLONG(node->bar), &info)) {
        return;
    }
    // The rectangle is in the window's own coordinates, as the button messages expect; edges 10
    // and 31 give 20.
    MPARAM middle = MPFROM2SHORT((info.rect.xLeft + info.rect.xRight) / 2,
                                 (info.rect.yBottom + info.rect.yTop) / 2);
    WinSendMsg(node->hwnd, WM_BUTTON1DOWN, middle, MPVOID);
    WinSendMsg(node->hwnd, WM_BUTTON1UP, middle, MPVOID);
}

// A node's window may be gone by the time its action runs.
void ClickLater(AtkObject* object) {
    // This reference keeps the object alive while the closure waits, and the closure must release
    // it on both paths, clicked or not.
    g_object_ref(object);
    Defer([object] {
        Node* node = NodeOf(object);
        if (Answers(node)) {
            Click(node);
        }
        g_object_unref(object);
    });
}

gint ActionCount(AtkAction*) {
    return 1;
}

gboolean DoAction(AtkAction* action, gint i) {
    Node* node = NodeOf(action);
    // The shift binds tighter than the &, so this tests the one sensitive bit. TRUE tells the
    // client that the click is queued, not that it has happened.
    if (i != 0 || !Answers(node) || !(StatesOf(node) >> ATK_STATE_SENSITIVE & 1)) {
        return FALSE;
    }
    ClickLater(node->object);
    return TRUE;
}

const gchar* GetActionName(AtkAction* action, gint i) {
    Node* node = NodeOf(action);
    return i == 0 && Answers(node) ? ActionName(node) : nullptr;
}

const gchar* GetKeyBinding(AtkAction* action, gint i) {
    Node* node = NodeOf(action);
    if (i != 0 || !Answers(node)) {
        return nullptr;
    }
    // The caller gets a pointer into this static, so it holds only until the next call, for
    // whichever node.
    static std::string binding;
    binding = KeyBindingOf(node);
    return binding.c_str();
}

}  // namespace

void Defer(std::function<void()> action) {
    Pending().push_back(std::move(action));
}

void RunDeferred() {
    while (!Pending().empty()) {
        // Taken off the queue before it runs, so an action that defers another or gets back here
        // through a nested message loop is not run twice.
        std::function<void()> action = std::move(Pending().front());
        Pending().pop_front();
        action();
    }
}

void Click(Node* node) {
    if (node->kind == Kind::MenuItem) {
        ClickMenuItem(node);
        return;
    }
    if (node->kind == Kind::FrameButton) {
        ClickFrameButton(node);
        return;
    }
    // List items and the application get no click.
    if (node->kind != Kind::Window) {
        return;
    }
    if (RoleOf(node) == ATK_ROLE_COMBO_BOX) {
        bool dropped = WinSendMsg(node->hwnd, CBM_ISLISTSHOWING, MPVOID, MPVOID) != nullptr;
        WinSendMsg(node->hwnd, CBM_SHOWLIST, MPFROMSHORT(!dropped), MPVOID);
        return;
    }
    WinSendMsg(node->hwnd, BM_CLICK, MPVOID, MPVOID);
}

void InitAction(AtkActionIface* iface) {
    iface->do_action = DoAction;
    iface->get_n_actions = ActionCount;
    iface->get_name = GetActionName;
    iface->get_keybinding = GetKeyBinding;
}

}  // namespace pm::a11y
