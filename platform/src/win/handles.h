// What the window core tells the platform's other parts about a handle
// beyond the public calls: WinIsWindow is false from the start of a
// window's destruction, while its own WM_DESTROY still has to be answered.
#pragma once

#include "pm/win.h"

namespace pm {

// True until the window is gone, also while it is being destroyed.
bool WindowExists(HWND hwnd);

}  // namespace pm
