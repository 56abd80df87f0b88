// PNG output of a surface or part of it, and of pixels with transparency.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/surface.h"

namespace pm {

bool WritePng(const std::string& path, const Surface& s, const Rect& area);
// width * height pixels 0xAARRGGBB, top row first, written with their alpha.
bool WritePngWithAlpha(const std::string& path, int width, int height, const uint32_t* pixels);

}  // namespace pm
