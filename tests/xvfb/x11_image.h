// Kept apart from the tests: Xlib's macros clash with the test framework.
#pragma once

#include <string>
#include <vector>

// What the X server shows in a window: 0xRRGGBB pixels, top row first.
struct WindowPixels {
    int width = 0, height = 0;
    std::vector<unsigned long> rgb;
};

// False when the display cannot be opened or the window cannot be read.
bool ReadWindow(const std::string& display, unsigned long window, WindowPixels* out);
// A window's property of 32-bit values (CARDINAL), such as _NET_WM_ICON;
// empty when it has none.
std::vector<unsigned long> ReadCardinals(const std::string& display, unsigned long window,
                                         const std::string& property);
// The whole screen, whatever window shows where.
bool ReadScreen(const std::string& display, WindowPixels* out);
