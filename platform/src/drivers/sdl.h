// The desktop shown in one host window through SDL2's software surface.
#pragma once

#include <memory>
#include <string>

#include "drivers/driver.h"

namespace pm {

// Null with a one-line reason in *error when SDL2 cannot open a window.
std::unique_ptr<Driver> CreateSdlDriver(int width, int height, std::string* error);

}  // namespace pm
