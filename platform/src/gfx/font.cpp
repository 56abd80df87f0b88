/*
 * Opens one typeface with FreeType at a single pixel size, measures it, and draws Latin-1 text
 * from it onto a surface. The constructor reads the size first, since opening a face applies it,
 * then picks the face and measures it. Glyphs and advances are cached on first use by const
 * methods, which also overwrite the face's one glyph slot, so two threads must not use them at
 * once. Without a face the metrics still hold usable numbers, but text has no width and nothing is
 * drawn.
 */
#include "gfx/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "gfx/fontmatch.h"
#include "kernel/settingfile.h"

namespace pm {

namespace {

const char kFallbackFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kFamily[] = "DejaVu Sans";
const int kDefaultPixelSize = 13;
// Below 8 pixels the font cannot be read, and the dialogs' controls, laid
// out in units of the font, leave their lists rows too small to pick.
const int kSmallestPixelSize = 8;
const int kLargestPixelSize = 200;

struct Glyph {
    bool loaded = false;
    int left = 0;  // bitmap origin relative to the pen, y up
    int top = 0;
    int width = 0;
    int rows = 0;
    int advance = 0;
    std::vector<uint8_t> coverage;  // rows top first, width bytes each
};

// The number is range-checked as a long before it is narrowed, so one that overflows, which strtol
// pins to the limit of long, is refused too. Text after the digits also refuses it: "12px" leaves
// end at the "p" and gives 13.
int PixelSizeFromEnvironment() {
    const char* text = std::getenv("PM_FONTSIZE");
    if (!text || !*text) {
        return kDefaultPixelSize;
    }
    char* end = nullptr;
    long size = std::strtol(text, &end, 10);
    if (*end || size < kSmallestPixelSize || size > kLargestPixelSize) {
        std::fprintf(stderr, "PM_FONTSIZE=%s is not a pixel size from %d to %d; using %d\n", text,
                     kSmallestPixelSize, kLargestPixelSize, kDefaultPixelSize);
        return kDefaultPixelSize;
    }
    return int(size);
}

// FreeType measures in 64ths of a pixel. Adding 63 before the shift rounds up: 64 stays 1 pixel,
// 65 becomes 2.
int CeilPixels(FT_Pos value) {
    return int((value + 63) >> 6);
}

}  // namespace

// The face is either null or open at pixelSize, so the other methods need to test only for null.
// Both caches describe the open face and are emptied with it.
struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int pixelSize = kDefaultPixelSize;
    FontMetricsPx metrics{};
    std::string family;
    std::string faceName;
    mutable Glyph glyphs[256];
    mutable int advances[256];  // -1 until known; layout needs no bitmaps

    Impl() { std::fill(std::begin(advances), std::end(advances), -1); }

    // Overwrites face without releasing it, so none may be open on entry. On failure face is null
    // again and the caller may try another file.
    bool open(const std::string& file) {
        if (file.empty()) {
            return false;
        }
        if (FT_New_Face(library, file.c_str(), 0, &face) != 0) {
            face = nullptr;
            return false;
        }
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0) {
            FT_Done_Face(face);
            face = nullptr;
            return false;
        }
        return true;
    }

    void close() {
        if (face) {
            FT_Done_Face(face);
            face = nullptr;
        }
        // openSystemFace may have measured the packaged face already; its cached advances must not
        // be taken for those of the face opened next.
        for (Glyph& g : glyphs) {
            g = Glyph{};
        }
        std::fill(std::begin(advances), std::end(advances), -1);
    }

    // An empty name, fontconfig's lack of an answer, leads to the packaged file. That file's own
    // name skips the first attempt, so it is not opened twice when it fails.
    void openMatch(const std::string& file) {
        if (!file.empty() && file != kFallbackFile && open(file)) {
            return;
        }
        if (!open(kFallbackFile)) {
            std::fprintf(stderr, "no usable font: install fonts-dejavu-core or set PM_FONT\n");
        }
    }

    // Fontconfig's answer kept from an earlier run is taken as it is.
    // Otherwise asking takes milliseconds: meanwhile the packaged face is
    // opened and measured, and kept when fontconfig agrees, as it does
    // unless it is set up otherwise.
    void openSystemFace() {
        const char* chosen = std::getenv("PM_FONT");
        if (chosen && *chosen) {
            if (kernel::CheckSettingFile(chosen) != kernel::SettingFile::Read) {
                std::fprintf(stderr, "PM_FONT=%s is not a file\n", chosen);
                // Ends the process at once, without destructors or exit handlers.
                std::_Exit(3);
            }
            if (open(chosen)) {
                return;
            }
            std::fprintf(stderr, "PM_FONT=%s cannot be opened as a font; using %s\n", chosen,
                         kFamily);
        }
        if (std::optional<std::string> kept = KeptFontMatch(kFamily)) {
            openMatch(*kept);
            return;
        }
        // The question runs on a thread of its own and touches nothing in this object, so the face
        // can be opened here meanwhile; get() below waits for it.
        std::future<std::string> matched = std::async(std::launch::async, AskFontconfig, kFamily);
        bool packaged = open(kFallbackFile);
        if (packaged) {
            // The advances found here stay cached, so if this face is kept the constructor's own
            // measure() has no glyph left to load.
            measure();
        }
        std::string file = matched.get();
        if (file.empty() || file == kFallbackFile) {
            if (!packaged) {
                std::fprintf(stderr, "no usable font: install fonts-dejavu-core or set PM_FONT\n");
            }
            return;
        }
        close();
        openMatch(file);
    }

    // Text is Latin-1: each byte is its own code point.
    const Glyph& glyph(unsigned char ch) const {
        Glyph& g = glyphs[ch];
        if (g.loaded) {
            return g;
        }
        // Set before the load, so a character that fails is not tried again and stays an empty
        // glyph with an advance of 0.
        g.loaded = true;
        if (!face || FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) {
            return g;
        }
        FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = int(bitmap.width);
        g.rows = int(bitmap.rows);
        // Rounds to the nearest pixel: 95 64ths give 1, 96 give 2.
        g.advance = int((slot->advance.x + 32) >> 6);
        g.coverage.resize(size_t(g.width) * g.rows);
        for (int row = 0; row < g.rows; ++row) {
            // FreeType's rows lie pitch bytes apart, which can be more than the width, so each is
            // copied by itself. The copy is needed because the next load reuses the slot.
            const unsigned char* src = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
            std::copy(src, src + g.width, g.coverage.begin() + ptrdiff_t(row) * g.width);
        }
        return g;
    }

    // The advance is the same whether the glyph is rendered or not.
    int advance(unsigned char ch) const {
        int& known = advances[ch];
        if (known >= 0) {
            return known;
        }
        if (glyphs[ch].loaded) {
            known = glyphs[ch].advance;
        } else if (face && FT_Load_Char(face, ch, FT_LOAD_TARGET_LIGHT) == 0) {
            known = int((face->glyph->advance.x + 32) >> 6);
        } else {
            // A failure is remembered as 0, the advance glyph() gives it too, so measured and
            // drawn widths agree.
            known = 0;
        }
        return known;
    }

    int averageLowerCaseAdvance() const {
        int total = advance(' ');
        for (unsigned char ch = 'a'; ch <= 'z'; ++ch) {
            total += advance(ch);
        }
        // Space and a to z make 27 characters. A total of 175 gives 377 / 54 = 6, and 176 gives
        // 379 / 54 = 7.
        return (2 * total + 27) / 54;  // to the nearest, halves up
    }

    void measure() {
        if (!face) {
            // Nothing can be drawn, but layout in dialog units still works.
            metrics = {pixelSize / 2, pixelSize, pixelSize / 4, 0, pixelSize, pixelSize};
            // Replaces the 0 set above: at 13 pixels, 13 + 13 / 4 = 16.
            metrics.maxBaselineExt = metrics.maxAscender + metrics.maxDescender;
            return;
        }
        const FT_Size_Metrics& size = face->size->metrics;
        metrics.maxAscender = CeilPixels(size.ascender);
        // FreeType counts the descender as negative below the baseline; negating it first makes it
        // round away from the baseline.
        metrics.maxDescender = CeilPixels(-size.descender);
        metrics.maxBaselineExt = metrics.maxAscender + metrics.maxDescender;
        metrics.emHeight = pixelSize;
        metrics.maxCharInc = CeilPixels(size.max_advance);
        metrics.aveCharWidth = averageLowerCaseAdvance();
        family = face->family_name ? face->family_name : "";
        faceName = family;
        if (face->style_name && *face->style_name) {
            faceName += std::string(" ") + face->style_name;
        }
    }
};

Font& Font::System() {
    // Built on the first call, once even if several threads arrive together, and destroyed at
    // exit.
    static Font font;
    return font;
}

Font::Font() : impl_(new Impl) {
    impl_->pixelSize = PixelSizeFromEnvironment();
    if (FT_Init_FreeType(&impl_->library) != 0) {
        impl_->library = nullptr;
        std::fprintf(stderr, "FreeType cannot start; text will not be drawn\n");
    } else {
        impl_->openSystemFace();
    }
    impl_->measure();
}

Font::~Font() {
    // The face has to go before the library that made it.
    impl_->close();
    if (impl_->library) {
        FT_Done_FreeType(impl_->library);
    }
    delete impl_;
}

const FontMetricsPx& Font::metrics() const {
    return impl_->metrics;
}

const std::string& Font::family() const {
    return impl_->family;
}

const std::string& Font::face() const {
    return impl_->faceName;
}

int Font::advance(unsigned char ch) const {
    return impl_->advance(ch);
}

// Adds whole-pixel advances without kerning, which is just how far draw moves x for the same text.
// A count of 0 or less gives 0.
int Font::textWidth(const char* text, int count) const {
    int width = 0;
    for (int i = 0; i < count; ++i) {
        width += advance(static_cast<unsigned char>(text[i]));
    }
    return width;
}

int Font::draw(Surface& s, int x, int y, const char* text, int count, Pixel colour,
               const Rect& clip) const {
    for (int i = 0; i < count; ++i) {
        const Glyph& g = impl_->glyph(static_cast<unsigned char>(text[i]));
        int left = x + g.left;
        // y counts upwards and top is the number of rows above the baseline. With y = 100, top = 9
        // and 9 rows, the first row lands on 108 and the last on 100.
        int topRow = y + g.top - 1;
        Rect box{left, topRow - g.rows + 1, left + g.width, topRow + 1};
        // A glyph wholly outside the clip costs no blending but still moves x; for one partly
        // inside, blend receives the clip with every pixel.
        if (!box.intersect(clip).empty()) {
            for (int row = 0; row < g.rows; ++row) {
                const uint8_t* cover = &g.coverage[size_t(row) * g.width];
                for (int col = 0; col < g.width; ++col) {
                    s.blend(left + col, topRow - row, colour, cover[col], clip);
                }
            }
        }
        x += g.advance;
    }
    return x;
}

}  // namespace pm
