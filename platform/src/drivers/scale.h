// How a display driver enlarges the desktop in its host window: a whole
// factor, each desktop pixel shown as a square of host pixels.
#pragma once

#include <string>

#include "gfx/surface.h"

namespace pm {

constexpr int kMaxScale = 4;

// PM_SCALE: 0 when unset (the display's density decides), otherwise 1 to
// kMaxScale. False with a one-line message for any other value.
bool ScaleFromEnvironment(int* scale, std::string* error);

// 1 below 144 dots per inch, 2 below 288, and so on up to kMaxScale.
int ScaleForDpi(double dpi);

// The scale and desktop size a host window shows on a screen whose usable
// area is usableWidth x usableHeight (0 when unknown): the scale asked for,
// or else the display's; a desktop that does not fit at that scale is made
// smaller.
struct HostLayout {
    int scale;
    int width, height;  // desktop pixels
};
HostLayout FitToScreen(int width, int height, int asked, double dpi, int usableWidth,
                       int usableHeight);

// Copies the desktop's area, enlarged, into host pixels: a buffer of 32-bit
// pixels, top row first, rowPixels to a row, the desktop's top left at the
// buffer's top left.
void CopyScaled(const Surface& desktop, const Rect& area, Pixel* host, int rowPixels, int scale);

// The host rectangle, y down, that shows a desktop rectangle (y up).
struct HostRect {
    int x, y, width, height;
};
HostRect ToHost(const Rect& area, int desktopHeight, int scale);

// The desktop point (y up) under a host pixel (y down); the pointer may be
// outside the window while a button is held.
struct DesktopPoint {
    int x, y;
};
DesktopPoint ToDesktop(int hostX, int hostY, int desktopHeight, int scale);

}  // namespace pm
