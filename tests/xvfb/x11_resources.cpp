/*
 * Stores the text as one property of the root window, over a connection opened for this one call.
 */
#include "x11_resources.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

bool SetResources(const std::string& display, const std::string& text) {
    Display* x = XOpenDisplay(display.c_str());
    if (!x) {
        return false;
    }
    // Format 8 means single bytes, so the element count is the text's size.
    XChangeProperty(x, DefaultRootWindow(x), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    XSync(x, False);
    XCloseDisplay(x);
    return true;
}
