#include "win/classes.h"

namespace pm {

// Each class's file defines its descriptor; this table registers them all.
static const ClassDescriptor* const kBuiltinClasses[] = {
    nullptr,
};

void RegisterBuiltinClasses(HAB hab) {
    for (const ClassDescriptor* c : kBuiltinClasses) {
        if (c) {
            WinRegisterClass(hab, c->name, c->proc, c->style, c->cbWindowData);
        }
    }
}

}  // namespace pm
