/*
 * Searches the server's keymap for a keycode that has no symbols and binds the named keysym to it,
 * over a connection opened for this one call.
 */
#include "x11_keys.h"

#include <X11/Xlib.h>

namespace {

// The first keycode whose every symbol is NoSymbol, or 0.
int SpareKeycode(Display* x) {
    int first = 0, last = 0;
    XDisplayKeycodes(x, &first, &last);
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(x, KeyCode(first), last - first + 1, &perCode);
    int spare = 0;
    for (int code = first; map && code <= last && !spare; ++code) {
        bool empty = true;
        for (int i = 0; i < perCode; ++i) {
            // Each keycode owns perCode entries in a row: with first 8 and perCode 7, keycode 10
            // starts at entry 14.
            empty = empty && map[(code - first) * perCode + i] == NoSymbol;
        }
        spare = empty ? code : 0;
    }
    if (map) {
        XFree(map);
    }
    return spare;
}

}  // namespace

bool BindSpareKey(const std::string& display, const char* keysymName) {
    Display* x = XOpenDisplay(display.c_str());
    if (!x) {
        return false;
    }
    KeySym sym = XStringToKeysym(keysymName);
    int code = sym == NoSymbol ? 0 : SpareKeycode(x);
    if (code) {
        XChangeKeyboardMapping(x, code, 1, &sym, 1);
        // Returns once the server has taken the change, so a client started afterwards finds it.
        XSync(x, False);
    }
    XCloseDisplay(x);
    return code != 0;
}
