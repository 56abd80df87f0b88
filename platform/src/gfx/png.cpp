/*
 * Flattens pixels into packed bytes, top row first, and passes them to libpng's simplified API.
 * WritePng takes a clipped part of a Surface and drops the top byte, while WritePngWithAlpha takes
 * a plain array and keeps it as alpha. Both return false for an empty area or a failed write.
 */
#include "gfx/png.h"

#include <png.h>

#include <vector>

namespace pm {

namespace {

// Shifting keeps the R, G, B byte order the same on any host endianness.
void PutRgb(std::vector<png_byte>& out, uint32_t p) {
    out.push_back(png_byte(p >> 16));
    out.push_back(png_byte(p >> 8));
    out.push_back(png_byte(p));
}

// libpng removes the file again when the write fails.
bool Write(const std::string& path, int width, int height, png_uint_32 format,
           const std::vector<png_byte>& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = format;
    // The row stride of 0 tells libpng that rows are packed without padding, as both callers build
    // them.
    return png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
}

}  // namespace

bool WritePng(const std::string& path, const Surface& s, const Rect& area) {
    Rect clipped = area.intersect(s.bounds());
    if (clipped.empty()) {
        return false;
    }
    std::vector<png_byte> bytes;
    bytes.reserve(size_t(clipped.width()) * clipped.height() * 3);
    // PNG rows run top down.
    for (int y = clipped.top - 1; y >= clipped.bottom; --y) {
        for (int x = clipped.left; x < clipped.right; ++x) {
            PutRgb(bytes, s.pixel(x, y));
        }
    }
    return Write(path, clipped.width(), clipped.height(), PNG_FORMAT_RGB, bytes);
}

bool WritePngWithAlpha(const std::string& path, int width, int height, const uint32_t* pixels) {
    if (width <= 0 || height <= 0) {
        return false;
    }
    std::vector<png_byte> bytes;
    bytes.reserve(size_t(width) * height * 4);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        PutRgb(bytes, pixels[i]);
        // Alpha goes last to match PNG_FORMAT_RGBA.
        bytes.push_back(png_byte(pixels[i] >> 24));
    }
    return Write(path, width, height, PNG_FORMAT_RGBA, bytes);
}

}  // namespace pm
