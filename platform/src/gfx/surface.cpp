/*
 * Does rectangle arithmetic and draws on 32-bit pixels. Callers count y upwards while memory holds
 * the top row first, so drawing turns y into row height_ - 1 - y and steps by stride_. Rectangle
 * operations first cut their area to clip and bounds, then loop without further checks. Owning,
 * wrapping and viewing surfaces share this code and differ only in where pixels_ points, in
 * stride_ and in whether owned_ holds anything.
 */
#include "gfx/surface.h"

#include <algorithm>
#include <utility>

namespace pm {

Rect Rect::intersect(const Rect& o) const {
    Rect r{std::max(left, o.left), std::max(bottom, o.bottom), std::min(right, o.right),
           std::min(top, o.top)};
    if (r.empty()) {
        // Rectangles that miss each other would give a negative width or height, so they become
        // the zero rectangle.
        return Rect{};
    }
    return r;
}

Rect Rect::unite(const Rect& o) const {
    if (empty()) {
        return o;
    }
    if (o.empty()) {
        return *this;
    }
    return {std::min(left, o.left), std::min(bottom, o.bottom), std::max(right, o.right),
            std::max(top, o.top)};
}

// Cuts hole out of every rectangle of region.
void SubtractRect(std::vector<Rect>& region, const Rect& hole) {
    if (hole.empty()) {
        return;
    }
    std::vector<Rect> out;
    for (const Rect& r : region) {
        Rect cut = r.intersect(hole);
        if (cut.empty()) {
            out.push_back(r);
            continue;
        }
        // The bands above and below take r's full width, the side pieces only the cut's height, so
        // no two overlap. Cutting {2, 2, 4, 4} from {0, 0, 6, 6} leaves {0, 4, 6, 6}, {0, 0, 6,
        // 2}, {0, 2, 2, 4} and {4, 2, 6, 4}.
        Rect pieces[] = {{r.left, cut.top, r.right, r.top},
                         {r.left, r.bottom, r.right, cut.bottom},
                         {r.left, cut.bottom, cut.left, cut.top},
                         {cut.right, cut.bottom, r.right, cut.top}};
        for (const Rect& p : pieces) {
            if (!p.empty()) {
                out.push_back(p);
            }
        }
    }
    region.swap(out);
}

// Later initialisers read earlier members, so this relies on the declaration order in the class.
Surface::Surface(int width, int height, Pixel fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      stride_(width_),
      owned_(size_t(width_) * height_, fill),
      pixels_(owned_.data()) {}

Surface Surface::Wrap(Pixel* pixels, int width, int height) {
    Surface s;
    s.width_ = std::max(width, 0);
    s.height_ = std::max(height, 0);
    s.stride_ = s.width_;
    s.pixels_ = pixels;
    return s;
}

Surface Surface::View(Surface& other, const Rect& area) {
    Surface s;
    Rect inside = area.intersect(other.bounds());
    if (inside.empty()) {
        return s;
    }
    s.width_ = inside.width();
    s.height_ = inside.height();
    s.stride_ = other.stride_;
    // The view starts at its top left pixel: in a surface 10 high, an area with top 8 begins at
    // memory row 2.
    s.pixels_ = &other.pixels_[size_t(other.height_ - inside.top) * other.stride_ + inside.left];
    return s;
}

Surface::Surface(const Surface& other)
    : width_(other.width_),
      height_(other.height_),
      stride_(width_),
      owned_(size_t(width_) * height_),
      pixels_(owned_.data()) {
    // Row by row, since other may be a view whose stride_ exceeds its width; the copy is packed.
    for (int row = 0; row < height_; ++row) {
        std::copy(other.topDownRow(row), other.topDownRow(row) + width_,
                  &pixels_[size_t(row) * stride_]);
    }
}

Surface& Surface::operator=(const Surface& other) {
    // The temporary is complete before this surface changes, so self-assignment keeps the pixels.
    return *this = Surface(other);
}

// Moving the vector keeps its buffer, so the pixels_ taken over still points into owned_.
Surface::Surface(Surface&& other) noexcept
    : width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      stride_(std::exchange(other.stride_, 0)),
      owned_(std::move(other.owned_)),
      pixels_(std::exchange(other.pixels_, nullptr)) {}

Surface& Surface::operator=(Surface&& other) noexcept {
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    stride_ = std::exchange(other.stride_, 0);
    owned_ = std::move(other.owned_);
    pixels_ = std::exchange(other.pixels_, nullptr);
    return *this;
}

void Surface::resize(int width, int height, Pixel fill) {
    Surface grown(width, height, fill);
    // The lower left corner stays fixed: a change of height adds or drops rows at the top.
    grown.blit(*this, bounds(), 0, 0, grown.bounds());
    *this = std::move(grown);
}

Pixel Surface::pixel(int x, int y) const {
    if (!bounds().contains(x, y)) {
        return 0;
    }
    return pixels_[size_t(height_ - 1 - y) * stride_ + x];
}

void Surface::setPixel(int x, int y, Pixel p) {
    if (bounds().contains(x, y)) {
        pixels_[size_t(height_ - 1 - y) * stride_ + x] = p;
    }
}

void Surface::fill(const Rect& r, Pixel p, const Rect& clip) {
    Rect area = r.intersect(clip).intersect(bounds());
    for (int y = area.bottom; y < area.top; ++y) {
        Pixel* row = &pixels_[size_t(height_ - 1 - y) * stride_];
        std::fill(row + area.left, row + area.right, p);
    }
}

void Surface::invert(const Rect& r, const Rect& clip) {
    Rect area = r.intersect(clip).intersect(bounds());
    for (int y = area.bottom; y < area.top; ++y) {
        Pixel* row = &pixels_[size_t(height_ - 1 - y) * stride_];
        for (int x = area.left; x < area.right; ++x) {
            row[x] ^= 0xFFFFFF;
        }
    }
}

void Surface::blend(int x, int y, Pixel colour, uint8_t coverage, const Rect& clip) {
    if (coverage == 0 || !clip.contains(x, y) || !bounds().contains(x, y)) {
        return;
    }
    Pixel& dst = pixels_[size_t(height_ - 1 - y) * stride_ + x];
    Pixel out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        unsigned d = (dst >> shift) & 0xFF;
        unsigned c = (colour >> shift) & 0xFF;
        // Adding 127 rounds to nearest: c 255 over d 0 at coverage 128 gives 32767 / 255 = 128.
        unsigned v = (c * coverage + d * (255 - coverage) + 127) / 255;
        out |= Pixel(v) << shift;
    }
    dst = out;
}

void Surface::blit(const Surface& src, const Rect& srcRect, int dx, int dy, const Rect& clip) {
    Rect from = srcRect.intersect(src.bounds());
    // The shift uses the uncut srcRect, so pixels keep their place when its left or bottom is cut
    // off: with srcRect.left -2 and dx 5, source column 0 lands at 7.
    Rect to =
        from.offset(dx - srcRect.left, dy - srcRect.bottom).intersect(clip).intersect(bounds());
    int sx = srcRect.left - dx;
    int sy = srcRect.bottom - dy;
    for (int y = to.bottom; y < to.top; ++y) {
        const Pixel* in = &src.pixels_[size_t(src.height_ - 1 - (y + sy)) * src.stride_];
        Pixel* out = &pixels_[size_t(height_ - 1 - y) * stride_];
        std::copy(in + to.left + sx, in + to.right + sx, out + to.left);
    }
}

}  // namespace pm
