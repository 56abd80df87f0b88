#include "gfx/png.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace pm {

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

void FillRgbRow(const Surface& s, const Rect& area, int y, png_byte* out) {
    for (int x = area.left; x < area.right; ++x) {
        Pixel p = s.pixel(x, y);
        *out++ = png_byte(p >> 16);
        *out++ = png_byte(p >> 8);
        *out++ = png_byte(p);
    }
}

// libpng reports errors by longjmp, so nothing with a destructor may be
// created between setjmp and the end.
bool Encode(FILE* file, const Surface& s, const Rect& area) {
    std::vector<png_byte> row(size_t(area.width()) * 3);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(area.width()), png_uint_32(area.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // PNG rows run top down.
    for (int y = area.top - 1; y >= area.bottom; --y) {
        FillRgbRow(s, area, y, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WritePng(const std::string& path, const Surface& s, const Rect& area) {
    Rect clipped = area.intersect(s.bounds());
    if (clipped.empty()) {
        return false;
    }
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        return false;
    }
    bool written = Encode(file.get(), s, clipped);
    written = std::fclose(file.release()) == 0 && written;
    if (!written) {
        std::remove(path.c_str());
    }
    return written;
}

}  // namespace pm
