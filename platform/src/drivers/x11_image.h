// The host window's pixels on this side of the X connection: a shared
// memory segment that the server reads in place when it runs on this
// machine and offers MIT-SHM, otherwise memory of our own sent with
// PutImage. Either way the pixels stay here, so an exposed part of the
// window is shown again without asking the window system.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

#include "drivers/scale.h"
#include "gfx/surface.h"

namespace pm {

class HostImage {
  public:
    // Tries shared memory only when shared is true.
    HostImage(xcb_connection_t* connection, bool shared);
    ~HostImage();
    HostImage(const HostImage&) = delete;
    HostImage& operator=(const HostImage&) = delete;

    // New black pixels of that size.
    void resize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    bool shared() const { return segment_ != 0; }
    // Top row first, width() pixels to a row. Wait for settle() before
    // changing pixels already sent.
    Pixel* pixels() { return pixels_; }

    // Sends a rectangle of the pixels to the same place in the window.
    void put(xcb_window_t window, xcb_gcontext_t gc, const HostRect& r);
    // Returns once the server has read every rectangle sent so far.
    void settle();

  private:
    bool attachShared(size_t bytes);
    void releaseShared();
    void putShared(xcb_window_t window, xcb_gcontext_t gc, const HostRect& r);
    void putPlain(xcb_window_t window, xcb_gcontext_t gc, const HostRect& r);

    xcb_connection_t* connection_;
    bool tryShared_;
    int width_ = 0, height_ = 0;
    Pixel* pixels_ = nullptr;
    std::vector<Pixel> own_;   // the pixels without shared memory
    std::vector<Pixel> band_;  // rows of a narrower rectangle, sent together
    uint32_t segment_ = 0;     // the server's name for the shared segment
    void* mapping_ = nullptr;  // the segment in this process
    bool reading_ = false;     // the server may still be reading the segment
    xcb_get_input_focus_cookie_t readCookie_{};
};

}  // namespace pm
