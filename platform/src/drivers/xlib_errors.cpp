#include "drivers/xlib_errors.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace pm {

namespace {

XErrorHandler gPrevious = nullptr;

int IgnoreGoneWindow(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow) {
        return 0;
    }
    return gPrevious ? gPrevious(display, error) : 0;
}

}  // namespace

// SDL finds the handler installed here as it starts and puts it back as it
// quits, so it stays in place for the life of the process.
void IgnoreGoneWindowErrors() {
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!xlib) {
        return;
    }
    using SetHandler = XErrorHandler (*)(XErrorHandler);
    auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"));
    if (!set) {
        return;
    }
    XErrorHandler previous = set(IgnoreGoneWindow);
    if (previous != IgnoreGoneWindow) {
        gPrevious = previous;
    }
}

}  // namespace pm
