// Kept apart from the tests: Xlib's macros clash with the test framework.
#pragma once

#include <string>

// Gives a keycode without symbols the named keysym, so that xdotool types it
// as a key of the keymap. False when the display cannot be opened, the name
// is unknown or no keycode is free.
bool BindSpareKey(const std::string& display, const char* keysymName);
