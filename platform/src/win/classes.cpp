/*
 * Registers the built-in window classes by walking a table of descriptors and handing each one's
 * name, procedure, style and window data size to WinRegisterClass.
 */
#include "win/classes.h"

namespace pm {

// A const at namespace scope is private to its file unless declared extern, so the defining files
// must give these external linkage too or the program will not link.
extern const ClassDescriptor kButtonClass;
extern const ClassDescriptor kStaticClass;
extern const ClassDescriptor kEntryFieldClass;
extern const ClassDescriptor kListBoxClass;
extern const ClassDescriptor kComboBoxClass;
extern const ClassDescriptor kMleClass;
extern const ClassDescriptor kScrollBarClass;
extern const ClassDescriptor kFrameClass;
extern const ClassDescriptor kTitleBarClass;
extern const ClassDescriptor kMinMaxClass;
extern const ClassDescriptor kMenuClass;
extern const ClassDescriptor kMenuPopupClass;

// Each class's file defines its descriptor; this table registers them all.
static const ClassDescriptor* const kBuiltinClasses[] = {
    &kButtonClass,   &kStaticClass, &kEntryFieldClass, &kListBoxClass,
    &kComboBoxClass, &kMleClass,    &kScrollBarClass,  &kFrameClass,
    &kTitleBarClass, &kMinMaxClass, &kMenuClass,       &kMenuPopupClass,
};

void RegisterBuiltinClasses(HAB hab) {
    for (const ClassDescriptor* c : kBuiltinClasses) {
        WinRegisterClass(hab, c->name, c->proc, c->style, c->cbWindowData);
    }
}

}  // namespace pm
