// How a display driver enlarges the desktop: the factor, the fit on the
// screen, the enlarged pixels and the way back for the pointer.
#include "drivers/scale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scopedenv.h"

namespace {

using pm::FitToScreen;
using pm::HostLayout;

// An empty value counts like an unset one: it is accepted and gives 0, which leaves the choice to
// the density. Otherwise the whole text must be a single digit from 1 to 4, so "02", " 2" and "2x"
// are refused.
TEST(Scale, TakesPmScaleFromOneToFourOnly) {
    const struct {
        const char* value;  // null: unset
        bool accepted;
        int scale;
    } cases[] = {{nullptr, true, 0}, {"", true, 0},    {"1", true, 1},   {"4", true, 4},
                 {"0", false, 0},    {"5", false, 0},  {"2x", false, 0}, {"1.5", false, 0},
                 {" 2", false, 0},   {"-1", false, 0}, {"02", false, 0}};
    for (const auto& c : cases) {
        std::string shown = c.value ? c.value : "(unset)";
        ScopedEnv env("PM_SCALE", c.value ? std::optional<std::string>(c.value) : std::nullopt);
        // Starts at a value no case expects, so a 0 must have been written by the call.
        int scale = -1;
        std::string error;
        EXPECT_EQ(pm::ScaleFromEnvironment(&scale, &error), c.accepted) << shown;
        if (c.accepted) {
            EXPECT_EQ(scale, c.scale) << shown;
        } else {
            EXPECT_EQ(error, "PM_SCALE=\"" + shown + "\" is not a whole number from 1 to 4");
        }
    }
}

// The results follow 1 + floor(dpi / 144), held between 1 and 4: 287 gives 2, 288 gives 3, and 900
// would give 7 but stops at 4. A density of 0 or below gives 1.
TEST(Scale, FollowsTheDensityInStepsOf144Dpi) {
    const struct {
        double dpi;
        int scale;
    } cases[] = {{0, 1},   {96, 1},  {143.9, 1}, {144, 2}, {192, 2},
                 {287, 2}, {288, 3}, {432, 4},   {900, 4}, {-5, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(pm::ScaleForDpi(c.dpi), c.scale) << c.dpi << " dpi";
    }
}

// The usable size is in host pixels, while the width and height expected are in desktop pixels,
// before enlarging.
struct FitCase {
    const char* name;
    int asked;  // 0: by density
    double dpi;
    int usableWidth, usableHeight;
    HostLayout expected;
};

TEST(Scale, FitsTheHostWindowOnTheScreen) {
    // The scale is kept and the desktop gives way. At scale 2, 1920 by 1080 has room for 960 by
    // 540, so 800 by 600 becomes 800 by 540. An asked scale beats the density: 300 dpi alone would
    // give 3. A usable size of 0 sets no limit.
    const FitCase cases[] = {
        {"density scale that fits", 0, 192, 2560, 1600, {2, 800, 600}},
        {"density scale kept, desktop made smaller", 0, 192, 1920, 1080, {2, 800, 540}},
        {"asked scale kept, desktop made smaller", 3, 96, 1920, 1080, {3, 640, 360}},
        {"asked scale that fits", 2, 300, 1920, 1200, {2, 800, 600}},
        {"scale 1 on a small screen", 0, 96, 640, 480, {1, 640, 480}},
        {"screen size unknown", 0, 192, 0, 0, {2, 800, 600}},
    };
    for (const FitCase& c : cases) {
        HostLayout got = FitToScreen(800, 600, c.asked, c.dpi, c.usableWidth, c.usableHeight);
        EXPECT_EQ(got.scale, c.expected.scale) << c.name;
        EXPECT_EQ(got.width, c.expected.width) << c.name;
        EXPECT_EQ(got.height, c.expected.height) << c.name;
    }
}

// Each desktop pixel becomes a scale x scale square, the desktop's top row
// the host's first; only the area given is written.
TEST(Scale, CopiesEachPixelAsASquare) {
    const int scale = 3;
    pm::Surface desktop(4, 3, 0x000000);
    desktop.setPixel(0, 2, 0x112233);  // top left
    desktop.setPixel(3, 0, 0x445566);  // bottom right
    desktop.setPixel(1, 1, 0x778899);
    const int width = 4 * scale, height = 3 * scale;
    std::vector<pm::Pixel> host(size_t(width) * height, 0xFFFFFF);
    pm::CopyScaled(desktop, pm::Rect{0, 0, 4, 3}, host.data(), width, scale);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Host rows run downwards and desktop rows upwards, so with 3 desktop rows host rows 0
            // to 2 show desktop row 2.
            EXPECT_EQ(host[size_t(y) * width + x], desktop.pixel(x / scale, 2 - y / scale))
                << x << "," << y;
        }
    }

    // A fresh white buffer, so that any write outside the area shows. Desktop pixel (1,1) covers
    // host columns 3 to 5 and rows 3 to 5.
    std::vector<pm::Pixel> part(size_t(width) * height, 0xFFFFFF);
    pm::CopyScaled(desktop, pm::Rect{1, 1, 2, 2}, part.data(), width, scale);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool inside = x / scale == 1 && y / scale == 1;
            EXPECT_EQ(part[size_t(y) * width + x], inside ? 0x778899u : 0xFFFFFFu) << x << "," << y;
        }
    }
}

TEST(Scale, MapsHostRectanglesAndPointsBothWays) {
    pm::HostRect r = pm::ToHost(pm::Rect{10, 20, 30, 25}, 100, 2);
    EXPECT_EQ(r.x, 20);
    // The host's y is measured from the top down to the upper edge of the rectangle: (100 - 25) *
    // 2 = 150.
    EXPECT_EQ(r.y, (100 - 25) * 2);
    EXPECT_EQ(r.width, 40);
    EXPECT_EQ(r.height, 10);

    // Division must round down and not towards zero: at scale 2, host -1 is desktop column -1,
    // just outside, and y becomes 99 + 1 = 100. At scale 4, (7,11) falls in column 1 and in row 2
    // from the top, so y is 99 - 2 = 97.
    const struct {
        int hostX, hostY, scale;
        int x, y;
    } points[] = {
        {0, 0, 1, 0, 99}, {5, 10, 1, 5, 89},    {0, 0, 2, 0, 99},    {1, 1, 2, 0, 99},
        {2, 3, 2, 1, 98}, {-1, -1, 2, -1, 100}, {-2, 199, 2, -1, 0}, {7, 11, 4, 1, 97},
    };
    for (const auto& p : points) {
        pm::DesktopPoint d = pm::ToDesktop(p.hostX, p.hostY, 100, p.scale);
        EXPECT_EQ(d.x, p.x) << p.hostX << "," << p.hostY << " at " << p.scale;
        EXPECT_EQ(d.y, p.y) << p.hostX << "," << p.hostY << " at " << p.scale;
    }
}

}  // namespace
