/*
 * Stores the pixel at column x, row y at index y * xRight + x, bottom row first.
 */
#include "pixels.h"

#include "pm/automation.h"

std::vector<ULONG> PixelsOf(HWND hwnd) {
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    std::vector<ULONG> all;
    for (LONG y = 0; y < r.yTop; ++y) {
        for (LONG x = 0; x < r.xRight; ++x) {
            all.push_back(pm::WindowPixel(hwnd, x, y));
        }
    }
    return all;
}
