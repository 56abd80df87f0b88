// PNG output of a surface or part of it.
#pragma once

#include <string>

#include "gfx/surface.h"

namespace pm {

bool WritePng(const std::string& path, const Surface& s, const Rect& area);

}  // namespace pm
