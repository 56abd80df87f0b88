// What the bridge's files share: one accessible object per window the user
// meets, and per item inside a list or a menu, each holding its node.
#pragma once

#include <atk/atk.h>
#include <poll.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "a11y/observer.h"
#include "drivers/latin1.h"
#include "pm/win.h"

// The window system's automation call, reached through the host table.
bool PickItem(HWND control, const char* text);

namespace pm::a11y {

// A frame's minimise and maximise buttons share a window; each is a
// FrameButton, shown in the frame in that window's place.
enum class Kind { Application, Window, ListItem, MenuItem, FrameButton };

// A place on the screen, origin at its top left, and the corner of the
// top-level window it lies in.
struct Extents {
    gint x = 0, y = 0, width = 0, height = 0;
    gint windowX = 0, windowY = 0;
};

struct Node {
    Kind kind = Kind::Window;
    HWND hwnd = NULLHANDLE;       // the window, or the one holding the item
    LONG bar = -1;                // a menu's bar item, a list item's or a button's index
    LONG item = -1;               // a menu item inside the bar item's drop-down
    bool defunct = false;         // answers nothing
    bool departed = false;        // its window is gone: it answers what it said last, for a while
    AtkObject* object = nullptr;  // not owned: the object owns the node
    AtkObject* parent = nullptr;
    std::vector<AtkObject*> items;  // list or menu items, one reference each

    // What was last announced, to send only what changed.
    AtkRole role = ATK_ROLE_INVALID;
    uint64_t states = 0;
    std::string name;
    std::string text;
    LONG value = -1, minimum = 0, maximum = 0;
    Extents place;               // taken as the window goes
    std::string drawing, drawn;  // text drawn during the current and the last paint
    std::string nameReturned;    // kept for the pointer handed to ATK
};

// ---- Objects (object.cpp) -----------------------------------------------------
// The interfaces an object offers, chosen by its role.
enum Interfaces : unsigned {
    kAction = 1,
    kText = 2,
    kSelection = 4,
    kValue = 8,
    kWindow = 16,
};
AtkObject* NewObject(Node* node, unsigned interfaces);
Node* NodeOf(AtkObject* object);  // null for a foreign object
Node* NodeOf(gpointer object);
// Whether the node's window is there to be asked.
inline bool Answers(const Node* node) {
    return node && !node->defunct && !node->departed;
}

// ---- The tree (tree.cpp) ------------------------------------------------------
AtkObject* Application();
// The node of an exposed window, made on first use; null for windows that
// are shown through another (a drop-down, the list of a combo box).
Node* NodeFor(HWND hwnd);
Node* ExistingNode(HWND hwnd);
std::vector<AtkObject*> ChildrenOf(Node* node);
void RefreshItems(Node* node);  // list and menu items after a change
// The window is gone: its object leaves the tree and answers from what was
// announced last until a client has had the time to read it.
void Depart(HWND hwnd);
void ForgetAll();
HWND DroppedList(HWND combo);
bool ShownByItsButtons(HWND hwnd);  // the frame's minimise and maximise buttons

// ---- Roles, names and relations (roles.cpp) ------------------------------------
std::string ClassOf(HWND hwnd);
AtkRole RoleOf(const Node* node);
unsigned InterfacesOf(AtkRole role);
std::string NameOf(Node* node);
std::string WithoutMnemonic(const std::string& text);
std::string TextOf(const Node* node);  // what the Text interface reads
std::string KeyBindingOf(const Node* node);
HWND LabelOf(HWND control);   // the static text that labels it
HWND LabelledBy(HWND label);  // the control a static text labels
std::string WindowText(HWND hwnd);
std::string ItemText(HWND list, LONG index);
LONG ItemCount(HWND list);
bool ItemSelected(HWND list, LONG index);

// ---- States (states.cpp) --------------------------------------------------------
uint64_t StatesOf(const Node* node);
inline bool Has(uint64_t states, AtkStateType s) {
    return (states >> s) & 1;
}

// ---- Actions (actions.cpp) ------------------------------------------------------
// Acts after the bus message is answered: what it starts may run a modal
// loop, which must not run inside the bus's own dispatch.
void Defer(std::function<void()> action);
void RunDeferred();
void Click(Node* node);
void InitAction(AtkActionIface* iface);

// ---- The other interfaces --------------------------------------------------------
void InitComponent(AtkComponentIface* iface);  // component.cpp
Extents ExtentsOf(const Node* node);
void InitText(AtkTextIface* iface);            // text.cpp
void InitSelection(AtkSelectionIface* iface);  // selection.cpp
void InitValue(AtkValueIface* iface);          // value.cpp
bool ValueOf(const Node* node, LONG* value, LONG* minimum, LONG* maximum);

// ---- The bus (module.cpp) --------------------------------------------------------
int PrepareBus(pollfd* fds, int capacity, int* count);
void DispatchBus(const pollfd* fds, int count);
void StopBus();

// ---- Events (events.cpp) --------------------------------------------------------
void Announce(Node* node);  // what changed since the last announcement
void Remember(Node* node);  // takes the present state without announcing it
WindowObserver* Bridge();   // what the window core tells

}  // namespace pm::a11y
