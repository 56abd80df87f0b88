// Kept apart from the tests: Xlib's macros clash with the test framework.
#pragma once

#include <string>

// Sends what a window manager sends when the user clicks a window's close
// button. False when the display cannot be opened.
bool RequestClose(const std::string& display, unsigned long window);
