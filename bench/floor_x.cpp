// The floor of an X program: a plain Xlib window of the installer's
// desktop size that draws one frame when it is first exposed and then
// waits until it is stopped.
#include <X11/Xlib.h>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        return 1;
    }
    int screen = DefaultScreen(display);
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 800, 600, 0,
                                        BlackPixel(display, screen), 0x008080);
    XStoreName(display, window, "X floor");
    XSelectInput(display, window, ExposureMask);
    XMapWindow(display, window);
    GC gc = XCreateGC(display, window, 0, nullptr);
    XSetForeground(display, gc, 0xcccccc);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == Expose && event.xexpose.count == 0) {
            XFillRectangle(display, window, gc, 100, 100, 600, 400);
            XFlush(display);
        }
    }
}
