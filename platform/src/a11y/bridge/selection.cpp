// The Selection interface of list boxes and combo boxes: their items are
// picked as a click on them picks them.
#include "a11y/bridge/node.h"

namespace pm::a11y {

namespace {

// Null stands for an object that no longer answers and for one that is not a window, such as a
// list item or a menu item, so callers test for null alone.
Node* Live(AtkSelection* selection) {
    Node* node = NodeOf(selection);
    return Answers(node) && node->kind == Kind::Window ? node : nullptr;
}

bool Multiple(HWND hwnd) {
    return ClassOf(hwnd) == WC_LISTBOX && (WinQueryWindowULong(hwnd, QWL_STYLE) & LS_MULTIPLESEL);
}

// Asks for the first selected index, then passes back the last one found to get the next, which
// gives the indices in ascending order.
std::vector<LONG> SelectedItems(HWND hwnd) {
    std::vector<LONG> selected;
    for (LONG i = LONGFROMMR(WinSendMsg(hwnd, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID));
         i != LIT_NONE && i >= 0;
         i = LONGFROMMR(WinSendMsg(hwnd, LM_QUERYSELECTION, MPFROMSHORT(i), MPVOID))) {
        // An answer that does not move forward would repeat without end: after 2 and 5, another 5
        // or a 2 stops the walk.
        if (!selected.empty() && i <= selected.back()) {
            break;
        }
        selected.push_back(i);
        if (!Multiple(hwnd)) {
            break;
        }
    }
    return selected;
}

// A click on an item toggles it in a multiple selection list; a single
// selection list or a combo box picks it.
void ClickItemLater(HWND hwnd, LONG index) {
    // The text is read now and copied into the deferred call, which picks by text and not by
    // index.
    std::string text = ItemText(hwnd, index);
    Defer([hwnd, text] {
        // The window may be destroyed between the request and the deferred call.
        if (WinIsWindow(0, hwnd)) {
            PickItem(hwnd, text.c_str());
        }
    });
}

gboolean AddSelection(AtkSelection* selection, gint i) {
    Node* node = Live(selection);
    if (!node || i < 0 || i >= ItemCount(node->hwnd)) {
        return FALSE;
    }
    // A selected item is left alone, because a click would toggle it off in a multiple selection
    // list. TRUE means the request was accepted; the pick itself comes later.
    if (!ItemSelected(node->hwnd, i)) {
        ClickItemLater(node->hwnd, i);
    }
    return TRUE;
}

// Here i counts among the selected items: with 2, 5 and 7 selected, i = 1 removes item 5.
gboolean RemoveSelection(AtkSelection* selection, gint i) {
    Node* node = Live(selection);
    std::vector<LONG> selected = node ? SelectedItems(node->hwnd) : std::vector<LONG>{};
    // A null node yields an empty vector and is turned away here too, so node can be dereferenced
    // below.
    if (i < 0 || size_t(i) >= selected.size()) {
        return FALSE;
    }
    if (Multiple(node->hwnd)) {
        ClickItemLater(node->hwnd, selected[size_t(i)]);
    } else {
        WinSendMsg(node->hwnd, LM_SELECTITEM, MPFROMSHORT(selected[size_t(i)]), MPFROMSHORT(FALSE));
    }
    return TRUE;
}

gboolean ClearSelection(AtkSelection* selection) {
    Node* node = Live(selection);
    if (!node) {
        return FALSE;
    }
    // Goes from the last position down, so that a removal that takes effect at once does not shift
    // the positions still to come.
    for (size_t n = SelectedItems(node->hwnd).size(); n > 0; --n) {
        RemoveSelection(selection, gint(n - 1));
    }
    return TRUE;
}

gboolean SelectAll(AtkSelection* selection) {
    Node* node = Live(selection);
    if (!node || !Multiple(node->hwnd)) {
        return FALSE;
    }
    for (LONG i = 0, count = ItemCount(node->hwnd); i < count; ++i) {
        AddSelection(selection, i);
    }
    return TRUE;
}

AtkObject* RefSelection(AtkSelection* selection, gint i) {
    Node* node = Live(selection);
    std::vector<LONG> selected = node ? SelectedItems(node->hwnd) : std::vector<LONG>{};
    // The node's items can lag behind the list until RefreshItems runs, so the index is checked
    // against them as well.
    if (i < 0 || size_t(i) >= selected.size() ||
        size_t(selected[size_t(i)]) >= node->items.size()) {
        return nullptr;
    }
    // The caller receives a reference of its own and must release it.
    return ATK_OBJECT(g_object_ref(node->items[size_t(selected[size_t(i)])]));
}

gint SelectionCount(AtkSelection* selection) {
    Node* node = Live(selection);
    return node ? gint(SelectedItems(node->hwnd).size()) : 0;
}

// Unlike in RemoveSelection and RefSelection, i is the item's own index in the list.
gboolean IsChildSelected(AtkSelection* selection, gint i) {
    Node* node = Live(selection);
    return node && i >= 0 && ItemSelected(node->hwnd, i);
}

}  // namespace

void InitSelection(AtkSelectionIface* iface) {
    iface->add_selection = AddSelection;
    iface->remove_selection = RemoveSelection;
    iface->clear_selection = ClearSelection;
    iface->select_all_selection = SelectAll;
    iface->ref_selection = RefSelection;
    iface->get_selection_count = SelectionCount;
    iface->is_child_selected = IsChildSelected;
}

}  // namespace pm::a11y
