// Kept apart from the tests: Xlib's macros clash with the test framework.
#pragma once

#include <string>
#include <vector>

// Installs a recording error handler, then the SDL2 driver's policy over it,
// and provokes a BadWindow and a BadValue. Returns the error codes that
// reached the recording handler, or {-1} when the display cannot be opened.
std::vector<int> ErrorsPassedOn(const std::string& display);

// The codes of BadWindow and BadValue.
extern const int kBadWindow, kBadValue;
