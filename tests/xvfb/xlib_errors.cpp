/*
 * Provokes two X errors and records which of them get past the driver's policy to the handler
 * installed before it.
 */
#include "xlib_errors.h"

#include <X11/Xlib.h>

#include "drivers/xlib_errors.h"

const int kBadWindow = BadWindow, kBadValue = BadValue;

namespace {

std::vector<int> gRecorded;

int Record(Display*, XErrorEvent* error) {
    gRecorded.push_back(error->error_code);
    return 0;
}

}  // namespace

std::vector<int> ErrorsPassedOn(const std::string& display) {
    Display* x = XOpenDisplay(display.c_str());
    if (!x) {
        return {-1};
    }
    gRecorded.clear();
    XSetErrorHandler(Record);
    pm::IgnoreGoneWindowErrors();
    XMapWindow(x, 0x7FFFFFF);                                                    // no such window
    XCreatePixmap(x, DefaultRootWindow(x), 0, 0, unsigned(DefaultDepth(x, 0)));  // no size
    // Errors arrive some time after the request; the sync brings them in before gRecorded is read.
    XSync(x, False);
    XCloseDisplay(x);
    return gRecorded;
}
