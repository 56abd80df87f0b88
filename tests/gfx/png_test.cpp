/*
 * Writes surfaces and icons as PNG files into a temporary directory and reads them back with
 * libpng to compare size, alpha and pixels. ReadPng turns a file into rows of 0xAARRGGBB values,
 * top row first, whereas a Surface counts its rows from the bottom, so the area test flips the row
 * index. Surfaces must come out without an alpha channel and icons with one. Requests that cannot
 * be met must return false and, where the target path is usable, leave no file behind.
 */
#include "gfx/png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "pm/resources.h"
#include "tempdir.h"

namespace {

using pm::Pixel;
using pm::Rect;
using pm::Surface;

struct Image {
    int width = 0, height = 0;
    bool hasAlpha = false;
    std::vector<uint32_t> rows;  // 0xAARRGGBB, top row first

    // Row 1, column 2 of an image 4 pixels wide is element 1 * 4 + 2 = 6.
    uint32_t at(int col, int row) const { return rows[size_t(row) * width + col]; }
};

Image ReadPng(const std::string& path) {
    png_image image{};
    // Libpng's simplified interface wants the structure zeroed and the version set before the
    // first call.
    image.version = PNG_IMAGE_VERSION;
    Image out;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << "cannot read " << path << ": " << image.message;
        // The empty image has width and height 0, so the size checks of the callers stop the test.
        return out;
    }
    // Has to be read before the next line, which replaces the format found in the file with the
    // one wanted for the pixels.
    out.hasAlpha = image.format & PNG_FORMAT_FLAG_ALPHA;
    image.format = PNG_FORMAT_ARGB;
    // The size is computed from image.format, so the format must be set first.
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) << image.message;
    out.width = int(image.width);
    out.height = int(image.height);
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
        // The bytes arrive as A, R, G, B. Shifting them together gives the same value whatever the
        // byte order of the machine: FF 10 20 30 becomes 0xFF102030.
        out.rows.push_back(uint32_t(bytes[i]) << 24 | uint32_t(bytes[i + 1]) << 16 |
                           uint32_t(bytes[i + 2]) << 8 | bytes[i + 3]);
    }
    return out;
}

// Every pixel different, so a shifted or flipped copy shows.
Surface Pattern(int width, int height) {
    Surface s(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Pixel (2,3) becomes 0x0E0F05. On the largest surface used here, 30 by 20, red
            // reaches 203 and green 95, so neither spills into its neighbour.
            s.setPixel(x, y, Pixel(x * 7) << 16 | Pixel(y * 5) << 8 | Pixel((x + y) & 0xFF));
        }
    }
    return s;
}

class PngOutput : public ::testing::Test {
  protected:
    TempDir dir_{"gfx-png"};
    // Built from dir_, which therefore has to be declared first.
    std::string path_ = dir_ / "out.png";
};

struct AreaCase {
    const char* name;
    Rect area;
    Rect expected;  // the part of the surface written
};

void PrintTo(const AreaCase& c, std::ostream* os) {
    *os << c.name;
}

class PngAreas : public PngOutput, public ::testing::WithParamInterface<AreaCase> {};

TEST_P(PngAreas, ReadsBackWithSizeAndPixels) {
    Surface s = Pattern(30, 20);
    ASSERT_TRUE(pm::WritePng(path_, s, GetParam().area));
    Image image = ReadPng(path_);
    const Rect& want = GetParam().expected;
    ASSERT_EQ(image.width, want.width());
    ASSERT_EQ(image.height, want.height());
    EXPECT_FALSE(image.hasAlpha);
    for (int row = 0; row < image.height; ++row) {
        for (int col = 0; col < image.width; ++col) {
            // Row 0 of the file is the highest row of the area. For "Window", with top 11 and
            // bottom 3, row 0 is y 10 and row 7 is y 3. The file has no alpha, so pixels read back
            // as opaque.
            ASSERT_EQ(image.at(col, row), 0xFF000000 | s.pixel(want.left + col, want.top - 1 - row))
                << col << "," << row;
        }
    }
}

// "PartlyOutside" is cut to the 30 by 20 surface: left -5 becomes 0 and top 40 becomes 20, which
// leaves an image of 12 by 10.
INSTANTIATE_TEST_SUITE_P(Cases, PngAreas,
                         ::testing::Values(AreaCase{"Whole", {0, 0, 30, 20}, {0, 0, 30, 20}},
                                           AreaCase{"Window", {4, 3, 17, 11}, {4, 3, 17, 11}},
                                           AreaCase{"OnePixel", {29, 19, 30, 20}, {29, 19, 30, 20}},
                                           AreaCase{
                                               "PartlyOutside", {-5, 10, 12, 40}, {0, 10, 12, 20}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first area lies wholly outside the surface and the second has no width.
TEST_F(PngOutput, NothingToWriteFails) {
    Surface s = Pattern(10, 10);
    EXPECT_FALSE(pm::WritePng(path_, s, {20, 20, 30, 30}));
    EXPECT_FALSE(pm::WritePng(path_, s, {5, 5, 5, 9}));
    EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(PngOutput, UnwritablePathFails) {
    Surface s = Pattern(10, 10);
    EXPECT_FALSE(pm::WritePng("/nonexistent-dir/shot.png", s, s.bounds()));
}

constexpr uint32_t A = 0xFF102030, T = 0x00000000, H = 0x80336699, W = 0xFFFFFFFF;
// Two by two, top row first, with a transparent and a half transparent pixel.
constexpr uint32_t kIconPixels[] = {A, T, H, W};
// Holds a pointer to the pixels and not a copy, so the array must live as long as the icon is
// used.
const ICONTEMPLATE kIcon = {2, 2, kIconPixels};

struct IconCase {
    const char* name;
    // Width and height of the file in pixels, whatever the icon's own size.
    ULONG side;
    std::vector<uint32_t> expected;  // top row first
};

void PrintTo(const IconCase& c, std::ostream* os) {
    *os << c.name;
}

class IconPng : public PngOutput, public ::testing::WithParamInterface<IconCase> {};

TEST_P(IconPng, KeepsEveryPixelAndItsAlpha) {
    const IconCase& c = GetParam();
    ASSERT_TRUE(PmWriteIconPng(&kIcon, c.side, path_.c_str()));
    Image image = ReadPng(path_);
    EXPECT_TRUE(image.hasAlpha);
    ASSERT_EQ(image.width, int(c.side));
    ASSERT_EQ(image.height, int(c.side));
    EXPECT_EQ(image.rows, c.expected);
}

// At side 4 each pixel becomes a block of 2 by 2, and at side 1 the top left pixel is taken as it
// is. Nothing is blended, so half transparent values survive unchanged.
INSTANTIATE_TEST_SUITE_P(Sides, IconPng,
                         ::testing::Values(IconCase{"Own", 2, {A, T, H, W}},
                                           IconCase{"Twice",
                                                    4,
                                                    {A, A, T, T,  //
                                                     A, A, T, T,  //
                                                     H, H, W, W,  //
                                                     H, H, W, W}},
                                           IconCase{"Smaller", 1, {A}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Covers an icon without pixels, a side of 0 and a null icon.
TEST_F(PngOutput, IconWithoutPixelsOrSizeIsNotWritten) {
    const ICONTEMPLATE empty = {0, 0, nullptr};
    EXPECT_FALSE(PmWriteIconPng(&empty, 32, path_.c_str()));
    EXPECT_FALSE(PmWriteIconPng(&kIcon, 0, path_.c_str()));
    EXPECT_FALSE(PmWriteIconPng(nullptr, 32, path_.c_str()));
    EXPECT_FALSE(std::filesystem::exists(path_));
}

}  // namespace
