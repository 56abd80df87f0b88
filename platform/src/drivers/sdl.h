// The desktop shown in one host window through SDL2's software surface.
#pragma once

#include <memory>
#include <string>

#include "drivers/driver.h"

namespace pm {

// Null with a one-line reason in *error when SDL2 cannot open a window.
// *width and *height are the desktop size asked for, made smaller when the
// window would not fit on the screen; scale is as PM_SCALE gives it (0: the
// display's density).
std::unique_ptr<Driver> CreateSdlDriver(int* width, int* height, int scale, std::string* error);

}  // namespace pm
