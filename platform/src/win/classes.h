// The window classes every program has: frames and their parts, and the
// standard controls.
#pragma once

#include "pm/win.h"

namespace pm {

struct ClassDescriptor {
    PCSZ name;
    PFNWP proc;
    ULONG style;
    ULONG cbWindowData;
};

// Registers every built-in class; WinInitialize calls it.
void RegisterBuiltinClasses(HAB hab);

}  // namespace pm
