#include "win/classes.h"

namespace pm {

extern const ClassDescriptor kListBoxClass;
extern const ClassDescriptor kComboBoxClass;
extern const ClassDescriptor kMleClass;
extern const ClassDescriptor kScrollBarClass;

// Each class's file defines its descriptor; this table registers them all.
static const ClassDescriptor* const kBuiltinClasses[] = {
    &kListBoxClass,
    &kComboBoxClass,
    &kMleClass,
    &kScrollBarClass,
};

void RegisterBuiltinClasses(HAB hab) {
    for (const ClassDescriptor* c : kBuiltinClasses) {
        if (c) {
            WinRegisterClass(hab, c->name, c->proc, c->style, c->cbWindowData);
        }
    }
}

}  // namespace pm
