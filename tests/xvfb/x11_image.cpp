/*
 * Reads windows and properties back from an X server so that tests can compare them with what a
 * program meant to show. Each reader opens a connection of its own and closes it before returning.
 * Window contents are fetched as an XImage and turned into 0xRRGGBB values, whatever channel
 * layout the visual uses.
 */
#include "x11_image.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// One colour channel scaled to 8 bits, whatever the visual's mask.
unsigned long Channel(unsigned long pixel, unsigned long mask) {
    // A mask of 0 has no lowest set bit, so the loop below would never end.
    if (!mask) {
        return 0;
    }
    while (!(mask & 1)) {
        mask >>= 1;
        pixel >>= 1;
    }
    // Mask 0xF800 has become 0x1F by now, so a channel value of 31 gives 255 and 16 gives 16 * 255
    // / 31 = 131.
    return (pixel & mask) * 255 / mask;
}

void Convert(XImage* image, WindowPixels* out) {
    out->width = image->width;
    out->height = image->height;
    out->rgb.clear();
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            unsigned long p = XGetPixel(image, x, y);
            out->rgb.push_back(Channel(p, image->red_mask) << 16 |
                               Channel(p, image->green_mask) << 8 | Channel(p, image->blue_mask));
        }
    }
}

}  // namespace

bool ReadWindow(const std::string& display, unsigned long window, WindowPixels* out) {
    Display* x = XOpenDisplay(display.c_str());
    if (!x) {
        return false;
    }
    XWindowAttributes attributes;
    XImage* image = nullptr;
    if (XGetWindowAttributes(x, window, &attributes)) {
        image = XGetImage(x, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                          AllPlanes, ZPixmap);
    }
    if (image) {
        Convert(image, out);
        XDestroyImage(image);
    }
    XCloseDisplay(x);
    // The image is already destroyed here; the pointer only tells whether there was one.
    return image != nullptr;
}

bool ReadScreen(const std::string& display, WindowPixels* out) {
    Display* x = XOpenDisplay(display.c_str());
    if (!x) {
        return false;
    }
    Window root = DefaultRootWindow(x);
    // The root window's id belongs to the server, not to this connection, so ReadWindow can use it
    // on its own.
    XCloseDisplay(x);
    return ReadWindow(display, root, out);
}

std::vector<unsigned long> ReadCardinals(const std::string& display, unsigned long window,
                                         const std::string& property) {
    std::vector<unsigned long> values;
    Display* x = XOpenDisplay(display.c_str());
    if (!x) {
        return values;
    }
    Atom name = XInternAtom(x, property.c_str(), False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    // A missing property also returns Success, with type None, hence the checks on type and
    // format. The length counts 32-bit units, not bytes.
    if (XGetWindowProperty(x, window, name, 0, 1L << 24, False, XA_CARDINAL, &type, &format, &count,
                           &left, &data) == Success &&
        type == XA_CARDINAL && format == 32) {
        // Xlib hands 32-bit values out as longs, sign-extended.
        const long* longs = reinterpret_cast<const long*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            // Where long has 64 bits, 0xFF000000 arrives as 0xFFFFFFFFFF000000; the mask restores
            // it.
            values.push_back(static_cast<unsigned long>(longs[i]) & 0xFFFFFFFFul);
        }
    }
    if (data) {
        XFree(data);
    }
    XCloseDisplay(x);
    return values;
}
