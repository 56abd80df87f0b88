// The desktop shown in one host window on an X display, through xcb: pixels
// by MIT-SHM where the server can read this process's memory and by
// PutImage where it cannot, keys through xkbcommon.
#pragma once

#include <memory>
#include <string>

#include "drivers/driver.h"

namespace pm {

// Null with a one-line reason in *error when the display cannot be opened or
// shows colours in a form this driver does not write. *width and *height are
// the desktop size asked for, made smaller when the window would not fit on
// the screen; scale is as PM_SCALE gives it (0: the display's density).
std::unique_ptr<Driver> CreateX11Driver(int* width, int* height, int scale, std::string* error);

}  // namespace pm
