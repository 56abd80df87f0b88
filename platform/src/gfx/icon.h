// Icons at the size they are shown at.
#pragma once

#include <cstdint>
#include <vector>

#include "pm/resources.h"

namespace pm {

// The icon as side x side pixels 0xAARRGGBB, top row first. Each pixel takes
// the icon's pixel it falls on, so a whole multiple of the icon's size
// repeats every pixel as a square.
std::vector<uint32_t> ScaleIcon(const ICONTEMPLATE& icon, int side);
// One row of that, side pixels into out.
void ScaleIconRow(const ICONTEMPLATE& icon, int side, int row, uint32_t* out);

}  // namespace pm
