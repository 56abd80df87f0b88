#include "drivers/x11_image.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pm {

namespace {

constexpr uint8_t kDepth = 24;

}  // namespace

HostImage::HostImage(xcb_connection_t* connection, bool shared)
    : connection_(connection), tryShared_(shared) {}

HostImage::~HostImage() {
    releaseShared();
}

void HostImage::resize(int width, int height) {
    settle();
    releaseShared();
    own_.clear();
    own_.shrink_to_fit();
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    size_t bytes = size_t(width_) * height_ * sizeof(Pixel);
    if (tryShared_ && attachShared(bytes)) {
        // New pages are black; those never drawn on are never made.
        pixels_ = static_cast<Pixel*>(mapping_);
        return;
    }
    own_.assign(size_t(width_) * height_, 0);
    pixels_ = own_.data();
}

// The segment is marked for removal as soon as the server holds it, so that
// it goes away with this process and the server whatever happens.
bool HostImage::attachShared(size_t bytes) {
    if (bytes == 0) {
        return false;
    }
    int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) {
        return false;
    }
    void* mapping = shmat(id, nullptr, 0);
    if (mapping == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    uint32_t segment = xcb_generate_id(connection_);
    xcb_generic_error_t* error =
        xcb_request_check(connection_, xcb_shm_attach_checked(connection_, segment, id, 1));
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
        std::free(error);
        shmdt(mapping);
        tryShared_ = false;  // the server cannot reach our memory; it will not later either
        return false;
    }
    segment_ = segment;
    mapping_ = mapping;
    return true;
}

void HostImage::releaseShared() {
    if (!segment_) {
        return;
    }
    xcb_shm_detach(connection_, segment_);
    shmdt(mapping_);
    segment_ = 0;
    mapping_ = nullptr;
    pixels_ = nullptr;
}

void HostImage::put(xcb_window_t window, xcb_gcontext_t gc, const HostRect& r) {
    HostRect clipped = r;
    clipped.x = std::max(r.x, 0);
    clipped.y = std::max(r.y, 0);
    clipped.width = std::min(r.x + r.width, width_) - clipped.x;
    clipped.height = std::min(r.y + r.height, height_) - clipped.y;
    if (clipped.width <= 0 || clipped.height <= 0) {
        return;
    }
    if (segment_) {
        putShared(window, gc, clipped);
    } else {
        putPlain(window, gc, clipped);
    }
}

void HostImage::putShared(xcb_window_t window, xcb_gcontext_t gc, const HostRect& r) {
    xcb_shm_put_image(connection_, window, gc, uint16_t(width_), uint16_t(height_), uint16_t(r.x),
                      uint16_t(r.y), uint16_t(r.width), uint16_t(r.height), int16_t(r.x),
                      int16_t(r.y), kDepth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment_, 0);
    // A request with a reply, behind the put: once it is answered the put
    // has been carried out.
    readCookie_ = xcb_get_input_focus(connection_);
    reading_ = true;
}

// A request may carry only so many bytes: the rectangle goes in bands of
// rows, each copied out when the rectangle is narrower than the image.
void HostImage::putPlain(xcb_window_t window, xcb_gcontext_t gc, const HostRect& r) {
    const size_t header = 64;
    size_t maxBytes = size_t(xcb_get_maximum_request_length(connection_)) * 4;
    size_t rowBytes = size_t(r.width) * sizeof(Pixel);
    int bandRows = int(std::max<size_t>((maxBytes - header) / rowBytes, 1));
    for (int top = r.y; top < r.y + r.height; top += bandRows) {
        int rows = std::min(bandRows, r.y + r.height - top);
        const Pixel* data = pixels_ + size_t(top) * width_ + r.x;
        if (r.width != width_) {
            band_.resize(size_t(r.width) * rows);
            for (int row = 0; row < rows; ++row) {
                std::memcpy(&band_[size_t(row) * r.width], data + size_t(row) * width_, rowBytes);
            }
            data = band_.data();
        }
        xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, uint16_t(r.width),
                      uint16_t(rows), int16_t(r.x), int16_t(top), 0, kDepth,
                      uint32_t(rowBytes * rows), reinterpret_cast<const uint8_t*>(data));
    }
}

void HostImage::settle() {
    if (!reading_) {
        return;
    }
    std::free(xcb_get_input_focus_reply(connection_, readCookie_, nullptr));
    reading_ = false;
}

}  // namespace pm
