// Kept apart from the tests: Xlib's macros clash with the test framework.
#pragma once

#include <string>

// Replaces the resource database the desktop keeps on the root window (the
// RESOURCE_MANAGER property, as xrdb sets it). False when the display cannot
// be opened.
bool SetResources(const std::string& display, const std::string& text);
