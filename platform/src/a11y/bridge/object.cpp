// The GObject types behind the accessibles: one per set of interfaces, each
// answering ATK's questions by asking the window system.
#include <map>
#include <string>

#include "a11y/bridge/node.h"

namespace pm::a11y {

namespace {

// The AtkObject must stay the first member. GObject allocates this struct as one block, and the
// casts in NodeOf and Finalize rely on the object and its Accessible sharing an address. The
// object owns the node, which lives exactly as long as it does.
struct Accessible {
    AtkObject parent;
    Node* node;
};

struct AccessibleClass {
    AtkObjectClass parent;
};

// The class Finalize chains up to. Every type made by TypeFor derives directly from
// ATK_TYPE_OBJECT, so each run of ClassInit stores the same pointer.
gpointer parentClass = nullptr;

// For questions that need the window itself: null for a foreign, defunct or departed object. Name,
// parent, role and states go through NodeOf instead, because a departed node still answers those.
Node* LiveNode(AtkObject* object) {
    Node* node = NodeOf(object);
    return Answers(node) ? node : nullptr;
}

// A departed node answers its name, role and states as it announced them
// last.
const gchar* GetName(AtkObject* object) {
    Node* node = NodeOf(object);
    if (!node || node->defunct) {
        return "";
    }
    // ATK takes a bare pointer and does not free it, so the converted text is kept in the node.
    // The pointer holds until the next GetName on the same object or until the object goes.
    node->nameReturned = Utf8FromLatin1(node->departed ? node->name : NameOf(node));
    return node->nameReturned.c_str();
}

// A defunct item's parent may be gone.
AtkObject* GetParent(AtkObject* object) {
    Node* node = NodeOf(object);
    return node && !node->defunct ? node->parent : nullptr;
}

gint GetChildCount(AtkObject* object) {
    Node* node = LiveNode(object);
    return node ? gint(ChildrenOf(node).size()) : 0;
}

AtkObject* RefChild(AtkObject* object, gint i) {
    Node* node = LiveNode(object);
    if (!node || i < 0) {
        return nullptr;
    }
    std::vector<AtkObject*> children = ChildrenOf(node);
    // The caller receives a reference of its own and must drop it. The sign was tested above, so
    // the cast to size_t cannot turn a negative index into a huge one.
    return size_t(i) < children.size() ? ATK_OBJECT(g_object_ref(children[size_t(i)])) : nullptr;
}

// The position is searched for in a fresh child list, so it agrees with what RefChild hands out at
// that moment. The application has no parent node and answers 0; a departed object, or one its
// parent no longer lists, answers -1.
gint GetIndexInParent(AtkObject* object) {
    Node* node = LiveNode(object);
    Node* parent = node ? NodeOf(node->parent) : nullptr;
    if (!parent) {
        return node && node->kind == Kind::Application ? 0 : -1;
    }
    std::vector<AtkObject*> siblings = ChildrenOf(parent);
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i] == object) {
            return gint(i);
        }
    }
    return -1;
}

AtkRole GetRole(AtkObject* object) {
    Node* node = NodeOf(object);
    if (!node || node->defunct) {
        return ATK_ROLE_INVALID;
    }
    return node->departed ? node->role : RoleOf(node);
}

AtkStateSet* RefStateSet(AtkObject* object) {
    AtkStateSet* set = atk_state_set_new();
    Node* node = NodeOf(object);
    if (!node || node->defunct) {
        atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
        return set;
    }
    uint64_t states = node->departed ? node->states : StatesOf(node);
    // Bit s of the mask stands for the ATK state numbered s, so a mask of 0b1010 adds states 1 and
    // 3.
    for (int s = 0; s < 64; ++s) {
        if (Has(states, AtkStateType(s))) {
            atk_state_set_add_state(set, AtkStateType(s));
        }
    }
    return set;
}

void AddRelation(AtkRelationSet* set, AtkRelationType type, HWND target) {
    // NodeFor may create the target's node here. It gives null for a window shown through another,
    // and then no relation is added.
    Node* node = target ? NodeFor(target) : nullptr;
    if (node) {
        atk_relation_set_add_relation_by_type(set, type, node->object);
    }
}

AtkRelationSet* RefRelationSet(AtkObject* object) {
    AtkRelationSet* set = atk_relation_set_new();
    Node* node = LiveNode(object);
    // Items and frame buttons carry the window handle of what holds them, so without this test
    // each list item would claim the label of its whole list.
    if (node && node->kind == Kind::Window) {
        AddRelation(set, ATK_RELATION_LABELLED_BY, LabelOf(node->hwnd));
        AddRelation(set, ATK_RELATION_LABEL_FOR, LabelledBy(node->hwnd));
    }
    return set;
}

void Finalize(GObject* object) {
    Accessible* a = reinterpret_cast<Accessible*>(object);
    // The node goes before chaining up, since the parent's finalize ends the object's own life.
    delete a->node;
    a->node = nullptr;
    G_OBJECT_CLASS(parentClass)->finalize(object);
}

void ClassInit(gpointer klass, gpointer) {
    parentClass = g_type_class_peek_parent(klass);
    G_OBJECT_CLASS(klass)->finalize = Finalize;
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_name = GetName;
    atk->get_parent = GetParent;
    atk->get_n_children = GetChildCount;
    atk->ref_child = RefChild;
    atk->get_index_in_parent = GetIndexInParent;
    atk->get_role = GetRole;
    atk->ref_state_set = RefStateSet;
    atk->ref_relation_set = RefRelationSet;
}

// Binding Init as a template argument yields a function with exactly the signature GLib calls, so
// no function pointer has to be cast to another type.
template <typename Iface, void (*Init)(Iface*)>
void InitInterface(gpointer iface, gpointer) {
    Init(static_cast<Iface*>(iface));
}

void AddInterface(GType type, GType iface, GInterfaceInitFunc init) {
    GInterfaceInfo info = {init, nullptr, nullptr};
    g_type_add_interface_static(type, iface, &info);
}

// A GType cannot be registered twice under one name, so each set of interfaces is registered on
// first use and then looked up. A combo box, kAction | kSelection, is 1 + 4 and gets the type
// "PmAccessible5".
GType TypeFor(unsigned interfaces) {
    static std::map<unsigned, GType> types;
    auto found = types.find(interfaces);
    if (found != types.end()) {
        return found->second;
    }
    GTypeInfo info = {};
    info.class_size = sizeof(AccessibleClass);
    info.class_init = ClassInit;
    info.instance_size = sizeof(Accessible);
    // NodeOf recognises the bridge's own objects by this prefix; the two must change together.
    std::string name = "PmAccessible" + std::to_string(interfaces);
    GType type = g_type_register_static(ATK_TYPE_OBJECT, name.c_str(), &info, GTypeFlags(0));
    AddInterface(type, ATK_TYPE_COMPONENT, InitInterface<AtkComponentIface, InitComponent>);
    if (interfaces & kAction) {
        AddInterface(type, ATK_TYPE_ACTION, InitInterface<AtkActionIface, InitAction>);
    }
    if (interfaces & kText) {
        AddInterface(type, ATK_TYPE_TEXT, InitInterface<AtkTextIface, InitText>);
    }
    if (interfaces & kSelection) {
        AddInterface(type, ATK_TYPE_SELECTION, InitInterface<AtkSelectionIface, InitSelection>);
    }
    if (interfaces & kValue) {
        AddInterface(type, ATK_TYPE_VALUE, InitInterface<AtkValueIface, InitValue>);
    }
    if (interfaces & kWindow) {
        // AtkWindow has signals but no methods to fill in, so it needs no init function.
        AddInterface(type, ATK_TYPE_WINDOW, nullptr);
    }
    types[interfaces] = type;
    return type;
}

}  // namespace

// The node must come from new, since Finalize deletes it. Node and object are linked both ways
// before ATK initialises the object, so a method called from then on finds its node. The caller
// holds the first reference.
AtkObject* NewObject(Node* node, unsigned interfaces) {
    auto* a = static_cast<Accessible*>(g_object_new(TypeFor(interfaces), nullptr));
    a->node = node;
    node->object = ATK_OBJECT(a);
    atk_object_initialize(node->object, nullptr);
    return node->object;
}

// The types have no common base below AtkObject, so the type's name decides whether the cast is
// valid. Foreign objects give null.
Node* NodeOf(AtkObject* object) {
    if (!object || !g_type_is_a(G_OBJECT_TYPE(object), ATK_TYPE_OBJECT) ||
        !g_str_has_prefix(G_OBJECT_TYPE_NAME(object), "PmAccessible")) {
        return nullptr;
    }
    return reinterpret_cast<Accessible*>(object)->node;
}

Node* NodeOf(gpointer object) {
    return object ? NodeOf(ATK_OBJECT(object)) : nullptr;
}

}  // namespace pm::a11y
