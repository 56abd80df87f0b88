/*
 * Scales an icon to a square by taking the nearest source pixel at or before each position, and
 * writes the result as a PNG with its alpha.
 */
#include "gfx/icon.h"

#include "gfx/png.h"

namespace pm {

std::vector<uint32_t> ScaleIcon(const ICONTEMPLATE& icon, int side) {
    std::vector<uint32_t> pixels;
    if (!icon.pixels || !icon.cx || !icon.cy || side <= 0) {
        return pixels;
    }
    pixels.resize(size_t(side) * side);
    for (int row = 0; row < side; ++row) {
        ScaleIconRow(icon, side, row, &pixels[size_t(row) * side]);
    }
    return pixels;
}

void ScaleIconRow(const ICONTEMPLATE& icon, int side, int row, uint32_t* out) {
    // The division rounds down to a whole source row before icon.cx makes it an offset: with cy 32
    // and side 48, row 47 gives 1504 / 48 = 31.
    const uint32_t* source = icon.pixels + size_t(row) * icon.cy / side * icon.cx;
    for (int col = 0; col < side; ++col) {
        out[col] = source[size_t(col) * icon.cx / side];
    }
}

}  // namespace pm

BOOL PmWriteIconPng(const ICONTEMPLATE* icon, ULONG side, PCSZ path) {
    if (!icon || !path || side == 0 || side > 4096) {
        return FALSE;
    }
    std::vector<uint32_t> pixels = pm::ScaleIcon(*icon, int(side));
    return !pixels.empty() && pm::WritePngWithAlpha(path, int(side), int(side), pixels.data());
}
