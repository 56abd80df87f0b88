// The system font: one proportional face found through fontconfig, rendered
// with FreeType at one pixel size.
#pragma once

#include <string>

#include "gfx/surface.h"

namespace pm {

struct FontMetricsPx {
    int aveCharWidth;    // average advance of the lower-case letters and space
    int maxAscender;     // above the baseline
    int maxDescender;    // below the baseline, positive
    int maxBaselineExt;  // ascender + descender
    int emHeight;
    int maxCharInc;
};

class Font {
  public:
    // The font used by every presentation space. Found once: the face named by
    // PM_FONT (a file) or fontconfig's match for "DejaVu Sans", falling back
    // to the packaged DejaVu Sans file; PM_FONTSIZE sets the pixel size
    // (default 13).
    static Font& System();

    const FontMetricsPx& metrics() const;
    const std::string& family() const;
    const std::string& face() const;
    int advance(unsigned char ch) const;
    int textWidth(const char* text, int count) const;
    // Draws count characters with the baseline starting at (x, y).
    // Returns the x after the last character.
    int draw(Surface& s, int x, int y, const char* text, int count, Pixel colour,
             const Rect& clip) const;

    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();

  private:
    Font();
    struct Impl;
    Impl* impl_;
};

}  // namespace pm
