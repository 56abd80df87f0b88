/*
 * Checks the metrics, advances and drawing of the system font without tying the tests to one
 * typeface. The metrics tests compare values of the font with each other. The drawing tests render
 * into a plain white surface and then look for pixels that changed, either through FindInk or by
 * comparing two surfaces. Coordinates run upwards, with y as the baseline handed to draw.
 */
#include "gfx/font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

namespace {

using pm::Font;
using pm::Pixel;
using pm::Rect;
using pm::Surface;

const Pixel kWhite = 0xFFFFFF;
const Pixel kInk = 0x102030;

// The rows and columns that text changed, y up.
struct Ink {
    // Left and bottom are inclusive, right and top exclusive. It means something only when count
    // is above 0.
    Rect box;
    int count = 0;
};

Ink FindInk(const Surface& s, Pixel background) {
    Ink ink;
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            if (s.pixel(x, y) != background) {
                // A changed pixel at (3,4) adds the unit square {3, 4, 4, 5}.
                ink.box = ink.box.unite({x, y, x + 1, y + 1});
                ++ink.count;
            }
        }
    }
    return ink;
}

TEST(FontMetrics, AreConsistent) {
    const pm::FontMetricsPx& m = Font::System().metrics();
    EXPECT_GT(m.maxAscender, 0);
    EXPECT_GT(m.maxDescender, 0);
    EXPECT_EQ(m.maxBaselineExt, m.maxAscender + m.maxDescender);
    EXPECT_GE(m.maxBaselineExt, m.emHeight);
    EXPECT_GT(m.aveCharWidth, 0);
    EXPECT_LE(m.aveCharWidth, m.maxCharInc);
    EXPECT_FALSE(Font::System().family().empty());
}

TEST(FontMetrics, AverageWidthLiesBetweenNarrowAndWideLetters) {
    const Font& font = Font::System();
    EXPECT_GE(font.metrics().aveCharWidth, font.advance('i'));
    EXPECT_LE(font.metrics().aveCharWidth, font.advance('m'));
}

TEST(FontMetrics, TextWidthIsTheSumOfAdvances) {
    const Font& font = Font::System();
    EXPECT_LT(font.textWidth("iii", 3), font.textWidth("MMM", 3));
    // The width is the plain sum of the advances, so pairs such as "Wa" must not be kerned.
    EXPECT_EQ(font.textWidth("Wave", 4),
              font.advance('W') + font.advance('a') + font.advance('v') + font.advance('e'));
    // The count decides how much is measured, not the terminating zero.
    EXPECT_EQ(font.textWidth("Wave", 0), 0);
    EXPECT_GT(font.advance(' '), 0);
}

TEST(FontMetrics, LatinOneLettersHaveGlyphs) {
    const Font& font = Font::System();
    for (unsigned char ch : {0xE9, 0xC4, 0xDF}) {  // e acute, A umlaut, sharp s
        // The cast makes a failure print the code as a number and not as a raw character.
        EXPECT_GT(font.advance(ch), 0) << int(ch);
    }
}

struct BaselineCase {
    const char* text;
    bool descends;  // some ink lies below the baseline
};

void PrintTo(const BaselineCase& c, std::ostream* os) {
    *os << c.text;
}

class FontBaseline : public ::testing::TestWithParam<BaselineCase> {};

TEST_P(FontBaseline, InkSitsOnTheBaselineWithinTheMetrics) {
    const Font& font = Font::System();
    const pm::FontMetricsPx& m = font.metrics();
    Surface s(200, 60, kWhite);
    // The baseline lies 20 rows up, which leaves room for descenders below it.
    const int x = 10, y = 20;
    int count = int(std::strlen(GetParam().text));
    int end = font.draw(s, x, y, GetParam().text, count, kInk, s.bounds());

    EXPECT_EQ(end, x + font.textWidth(GetParam().text, count));
    Ink ink = FindInk(s, kWhite);
    ASSERT_GT(ink.count, 0);
    EXPECT_LE(ink.box.top, y + m.maxAscender);
    EXPECT_GE(ink.box.bottom, y - m.maxDescender);
    if (GetParam().descends) {
        EXPECT_LT(ink.box.bottom, y);
    } else {
        // Row y is the first one above the baseline and bottom is inclusive, so text without
        // descenders has its lowest ink exactly there.
        EXPECT_EQ(ink.box.bottom, y);
    }
    // Allows one pixel on either side, as the edge of a glyph may reach slightly past its advance.
    EXPECT_GE(ink.box.left, x - 1);
    EXPECT_LE(ink.box.right, end + 1);
}

INSTANTIATE_TEST_SUITE_P(Texts, FontBaseline,
                         ::testing::Values(BaselineCase{"HELLO", false}, BaselineCase{"Ah", false},
                                           BaselineCase{"gy", true}, BaselineCase{"Apply", true}));

TEST(FontDraw, SolidStrokesTakeTheColourExactly) {
    Surface s(60, 40, kWhite);
    Font::System().draw(s, 5, 10, "MI", 2, kInk, s.bounds());
    int exact = 0;
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            // Adds 1 for each pixel of the pure ink colour. Smoothed edges are blends, so the test
            // asks for some exact pixels and not for all.
            exact += s.pixel(x, y) == kInk;
        }
    }
    EXPECT_GT(exact, 0);
}

TEST(FontDraw, StaysInsideTheClipRectangle) {
    Surface whole(120, 40, kWhite);
    Surface clipped(120, 40, kWhite);
    const Font& font = Font::System();
    const Rect clip{20, 12, 40, 30};
    font.draw(whole, 10, 15, "MMMMgg", 6, kInk, whole.bounds());
    font.draw(clipped, 10, 15, "MMMMgg", 6, kInk, clip);

    int inside = 0;
    for (int y = 0; y < whole.height(); ++y) {
        for (int x = 0; x < whole.width(); ++x) {
            Pixel expected = clip.contains(x, y) ? whole.pixel(x, y) : kWhite;
            ASSERT_EQ(clipped.pixel(x, y), expected) << x << "," << y;
            // Counts ink within the clip, since two blank surfaces would otherwise pass.
            inside += clip.contains(x, y) && expected != kWhite;
        }
    }
    EXPECT_GT(inside, 0);
}

TEST(FontDraw, TextPartlyOffTheSurfaceIsCut) {
    Surface s(30, 10, kWhite);
    const Font& font = Font::System();
    // The clip is larger than the surface, so draw must also stop at the surface's own edges. The
    // end returned still covers the full text, including what was cut off.
    int end = font.draw(s, -5, 3, "Wgy", 3, kInk, {-100, -100, 100, 100});
    EXPECT_EQ(end, -5 + font.textWidth("Wgy", 3));
    EXPECT_GT(FindInk(s, kWhite).count, 0);
}

}  // namespace
