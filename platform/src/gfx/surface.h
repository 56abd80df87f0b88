// A 32-bit pixel surface with y-up coordinates: (0, 0) is the lower left
// pixel, rectangles exclude their right and top edges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pm {

using Pixel = uint32_t;  // 0x00RRGGBB

struct Rect {
    int left = 0, bottom = 0, right = 0, top = 0;

    int width() const { return right - left; }
    int height() const { return top - bottom; }
    bool empty() const { return right <= left || top <= bottom; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= bottom && y < top; }
    Rect intersect(const Rect& o) const;
    Rect unite(const Rect& o) const;  // the bounding box; an empty side is ignored
    Rect offset(int dx, int dy) const { return {left + dx, bottom + dy, right + dx, top + dy}; }
};

// Cuts hole out of every rectangle of region.
void SubtractRect(std::vector<Rect>& region, const Rect& hole);

class Surface {
  public:
    Surface() = default;
    Surface(int width, int height, Pixel fill = 0xFFFFFF);
    // Draws into width * height pixels someone else owns, top row first; the
    // memory must outlive the surface. A copy always owns its pixels.
    static Surface Wrap(Pixel* pixels, int width, int height);
    // Draws into the area of another surface, which must outlive it.
    static Surface View(Surface& other, const Rect& area);
    Surface(const Surface& other);
    Surface& operator=(const Surface& other);
    Surface(Surface&& other) noexcept;  // leaves other empty
    Surface& operator=(Surface&& other) noexcept;

    bool wraps() const { return pixels_ && owned_.empty(); }
    int width() const { return width_; }
    int height() const { return height_; }
    Rect bounds() const { return {0, 0, width_, height_}; }
    // Contents kept where they fit; the surface owns its pixels afterwards.
    void resize(int width, int height, Pixel fill = 0xFFFFFF);

    Pixel pixel(int x, int y) const;  // 0 outside
    void setPixel(int x, int y, Pixel p);
    // Drawing is limited to clip and to the surface.
    void fill(const Rect& r, Pixel p, const Rect& clip);
    void invert(const Rect& r, const Rect& clip);  // p ^ 0xFFFFFF
    // Blends colour onto a pixel with coverage 0..255 (text rendering).
    void blend(int x, int y, Pixel colour, uint8_t coverage, const Rect& clip);
    // Copies src's rectangle srcRect so that its lower left lands at (dx, dy).
    void blit(const Surface& src, const Rect& srcRect, int dx, int dy, const Rect& clip);

    // Rows in memory order, top row first, for drivers and PNG output.
    const Pixel* topDownRow(int row) const { return &pixels_[size_t(row) * stride_]; }
    const Pixel* data() const { return pixels_; }

  private:
    int width_ = 0, height_ = 0;
    int stride_ = 0;            // pixels from one row to the next
    std::vector<Pixel> owned_;  // empty when the pixels are someone else's
    Pixel* pixels_ = nullptr;   // top row first
};

}  // namespace pm
