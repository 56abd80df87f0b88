// What a screen reader hears as it happens: the window core reports each
// change, and the bridge compares what the window answers now with what it
// announced last, sending only the difference.
#include "a11y/bridge/node.h"

namespace pm::a11y {

namespace {

// Turns window changes into ATK signals by comparing a node's present answers with the copies kept
// in it. The window core calls WindowEvents, and many of its methods lead to Announce, which goes
// through states, name, value, text and items in turn, storing a new answer before it is
// signalled. Remember fills the same copies without a signal, so a later Announce sends only what
// has changed since. The observer also lends the core's wait loop to the bus.
void EmitChildAdded(Node* node) {
    Node* parent = NodeOf(node->parent);
    if (!parent) {
        return;
    }
    // The index is the place in the parent's own list, so a node the parent does not list is not
    // announced.
    std::vector<AtkObject*> siblings = ChildrenOf(parent);
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i] == node->object) {
            g_signal_emit_by_name(node->parent, "children-changed::add", gint(i), node->object);
        }
    }
}

void AnnounceStates(Node* node) {
    uint64_t now = StatesOf(node);
    // XOR leaves the bits that differ: from 1010 to 0110 gives 1100, so state 3 is sent as off and
    // state 2 as on. The new mask is stored first, so a handler that gets back here finds nothing
    // left to send.
    uint64_t changed = now ^ node->states;
    node->states = now;
    for (int s = 0; s < 64; ++s) {
        if (Has(changed, AtkStateType(s))) {
            atk_object_notify_state_change(node->object, AtkStateType(s),
                                           Has(now, AtkStateType(s)));
        }
    }
}

void AnnounceValue(Node* node) {
    LONG value, minimum, maximum;
    // A node without a value stops here, and so does a repeated one: setting a bar to 40 twice
    // sends one signal.
    if (!ValueOf(node, &value, &minimum, &maximum) || value == node->value) {
        return;
    }
    node->value = value;
    node->minimum = minimum;
    node->maximum = maximum;
    g_object_notify(G_OBJECT(node->object), "accessible-value");
    g_signal_emit_by_name(node->object, "value-changed", double(value), nullptr);
}

void AnnounceText(Node* node) {
    if (!ATK_IS_TEXT(node->object)) {
        return;
    }
    std::string now = TextOf(node);
    if (now == node->text) {
        return;
    }
    // Converted before the stored text is overwritten, as the removal signal needs the old text.
    // The whole text is sent as removed and then inserted, even when one character differs.
    std::string before = Utf8FromLatin1(node->text);
    node->text = now;
    if (!before.empty()) {
        g_signal_emit_by_name(node->object, "text-remove::system", 0,
                              gint(g_utf8_strlen(before.c_str(), -1)), before.c_str());
    }
    std::string after = Utf8FromLatin1(now);
    if (!after.empty()) {
        // Lengths count characters, not UTF-8 bytes. The Latin-1 text has one byte for each, so
        // its size will do: "café" counts 4 here, though its UTF-8 form takes 5 bytes.
        g_signal_emit_by_name(node->object, "text-insert::system", 0, gint(now.size()),
                              after.c_str());
    }
}

void AnnounceItems(Node* node) {
    size_t before = node->items.size();
    RefreshItems(node);
    // Index -1 and no child tell a client only that the set of children has changed, not which
    // one.
    if (node->items.size() != before) {
        g_signal_emit_by_name(node->object, "children-changed", gint(-1), nullptr);
    }
    bool selectionChanged = false;
    for (AtkObject* item : node->items) {
        Node* n = NodeOf(item);
        // Saved first because Announce overwrites the states; the comparison below then shows
        // whether this item's selection changed. However many items change, the list sends one
        // selection-changed, after the items' own signals.
        uint64_t was = n->states;
        Announce(n);
        selectionChanged = selectionChanged || Has(was ^ n->states, ATK_STATE_SELECTED);
    }
    if (selectionChanged && ATK_IS_SELECTION(node->object)) {
        g_signal_emit_by_name(node->object, "selection-changed");
    }
}

class WindowEvents : public WindowObserver {
  public:
    void created(HWND hwnd) override {
        // A top-level window is left to shown(), which announces it when it becomes visible.
        if (Node* node = NodeFor(hwnd); node && !IsTopLevel(hwnd)) {
            EmitChildAdded(node);
        }
    }

    // What was set last may not have been painted: a dialog that ends
    // itself at 100% goes before its bar shows it.
    void destroying(HWND hwnd) override {
        if (Node* node = ExistingNode(hwnd)) {
            AnnounceValue(node);
        }
    }

    // The object leaves the tree but is not made defunct yet: a client reads
    // what an event announced as it handles the event, after this.
    void destroyed(HWND hwnd) override {
        Node* node = ExistingNode(hwnd);
        if (!node) {
            return;
        }
        if (ATK_IS_WINDOW(node->object)) {
            g_signal_emit_by_name(node->object, "destroy");
        }
        // Parent, object and listed are read before Depart takes the node out of the tree. A
        // window shown by its buttons was not itself listed as a child, so no removal is sent for
        // it.
        AtkObject* parent = node->parent;
        AtkObject* object = node->object;
        bool listed = !ShownByItsButtons(hwnd);
        Depart(hwnd);
        if (parent && listed) {
            g_signal_emit_by_name(parent, "children-changed::remove", gint(-1), object);
        }
    }

    void shown(HWND hwnd, bool visible) override {
        Node* node = NodeFor(hwnd);
        if (!node) {
            return;
        }
        // The window is introduced to the client before Announce sends its state changes. Hiding
        // sends only the differences.
        if (visible && ATK_IS_WINDOW(node->object) && IsTopLevel(hwnd)) {
            g_signal_emit_by_name(node->object, "create");
            EmitChildAdded(node);
        }
        Announce(node);
    }

    void focusChanged(HWND from, HWND to) override {
        AnnounceWindow(from);
        AnnounceWindow(to);
    }

    void activeChanged(HWND from, HWND to) override {
        // The window losing activation is reported before the one gaining it, and for both the
        // window signal goes ahead of the state changes.
        if (Node* node = ExistingNode(from); node && ATK_IS_WINDOW(node->object)) {
            g_signal_emit_by_name(node->object, "deactivate");
            Announce(node);
        }
        if (Node* node = NodeFor(to); node && ATK_IS_WINDOW(node->object)) {
            g_signal_emit_by_name(node->object, "activate");
            Announce(node);
        }
    }

    void enabledChanged(HWND hwnd) override { AnnounceWindow(hwnd); }

    // A label's text names the control it labels.
    void textChanged(HWND hwnd) override {
        AnnounceWindow(hwnd);
        if (HWND control = LabelledBy(hwnd)) {
            AnnounceWindow(control);
        }
    }

    // A menu's drop-down and a combo box's list show their owner's items.
    void painted(HWND hwnd) override {
        if (Node* node = ExistingNode(hwnd)) {
            // The pieces gathered by textDrawn become the drawn text only when painting ends, so
            // drawn never holds half a painting: "Total " and "12" arrive apart and appear
            // together as "Total 12". After the swap, drawing holds the previous text and must be
            // cleared, or the next painting would be appended to it.
            node->drawn.swap(node->drawing);
            node->drawing.clear();
            Announce(node);
        } else {
            AnnounceWindow(WinQueryWindow(hwnd, QW_OWNER));
        }
    }

    void textDrawn(HWND hwnd, const char* text, LONG length) override {
        if (Node* node = ExistingNode(hwnd)) {
            node->drawing.append(text, size_t(length));
        }
    }

    int prepareWait(pollfd* fds, int capacity, int* count) override {
        return PrepareBus(fds, capacity, count);
    }

    void afterWait(const pollfd* fds, int count) override {
        // Handling the requests may queue clicks and focus moves; they run second, outside the
        // dispatch, so a click that opens a dialog does not hold up the reply.
        DispatchBus(fds, count);
        RunDeferred();
    }

    void stop() override {
        ForgetAll();
        StopBus();
    }

  private:
    static bool IsTopLevel(HWND hwnd) { return WinQueryWindow(hwnd, QW_PARENT) == HWND_DESKTOP; }

    static void AnnounceWindow(HWND hwnd) {
        if (Node* node = ExistingNode(hwnd)) {
            Announce(node);
        }
    }
};

}  // namespace

void Remember(Node* node) {
    node->role = RoleOf(node);
    node->states = StatesOf(node);
    node->name = NameOf(node);
    node->text = TextOf(node);
    if (!ValueOf(node, &node->value, &node->minimum, &node->maximum)) {
        // Stands for no value, so that the field is set in either case.
        node->value = -1;
    }
}

void Announce(Node* node) {
    // A node that no longer answers sends nothing and keeps its last copies.
    if (!Answers(node)) {
        return;
    }
    AnnounceStates(node);
    std::string name = NameOf(node);
    if (name != node->name) {
        node->name = name;
        g_object_notify(G_OBJECT(node->object), "accessible-name");
    }
    AnnounceValue(node);
    AnnounceText(node);
    // A window that supports selection is checked even with no items stored, or a list growing
    // from 0 to 3 items would go unnoticed. Items are announced through this same method, and the
    // recursion ends at those without items of their own.
    if (!node->items.empty() || (node->kind == Kind::Window && ATK_IS_SELECTION(node->object))) {
        AnnounceItems(node);
    }
}

// The one observer is a static that lasts until the program exits; the caller must not delete it.
WindowObserver* Bridge() {
    static WindowEvents events;
    return &events;
}

}  // namespace pm::a11y
