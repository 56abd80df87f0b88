/*
 * Chooses a whole-number scale and a desktop size that fits the screen, then maps pixels,
 * rectangles and pointer positions between the two. The desktop's y runs up and the host's down,
 * so each mapping flips y against the desktop height in use.
 */
#include "drivers/scale.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pm {

bool ScaleFromEnvironment(int* scale, std::string* error) {
    *scale = 0;
    const char* text = std::getenv("PM_SCALE");
    if (!text || !*text) {
        return true;
    }
    if (text[1] == '\0' && text[0] >= '1' && text[0] <= '0' + kMaxScale) {
        *scale = text[0] - '0';
        return true;
    }
    if (error) {
        *error = std::string("PM_SCALE=\"") + text + "\" is not a whole number from 1 to " +
                 std::to_string(kMaxScale);
    }
    return false;
}

int ScaleForDpi(double dpi) {
    // Written as a negation so that NaN also gives 1.
    if (!(dpi > 0)) {
        return 1;
    }
    return std::clamp(1 + int(dpi / 144), 1, kMaxScale);
}

HostLayout FitToScreen(int width, int height, int asked, double dpi, int usableWidth,
                       int usableHeight) {
    HostLayout layout{asked ? asked : ScaleForDpi(dpi), width, height};
    if (usableWidth > 0 && usableHeight > 0) {
        // Rounds down and never enlarges: 1367 usable pixels at scale 2 allow 683 desktop pixels.
        // width and height must be at least 1 for the clamp.
        layout.width = std::clamp(usableWidth / layout.scale, 1, width);
        layout.height = std::clamp(usableHeight / layout.scale, 1, height);
    }
    return layout;
}

void CopyScaled(const Surface& desktop, const Rect& area, Pixel* host, int rowPixels, int scale) {
    Rect a = area.intersect(desktop.bounds());
    // Rows count from the top and a.top is exclusive, so an area touching the desktop's top starts
    // at row 0.
    for (int row = desktop.height() - a.top; row < desktop.height() - a.bottom; ++row) {
        const Pixel* from = desktop.topDownRow(row) + a.left;
        Pixel* to = host + size_t(row) * scale * rowPixels + size_t(a.left) * scale;
        if (scale == 1) {
            std::memcpy(to, from, size_t(a.width()) * sizeof(Pixel));
            continue;
        }
        Pixel* out = to;
        for (int x = 0; x < a.width(); ++x) {
            out = std::fill_n(out, scale, from[x]);
        }
        // Only the first host row is widened pixel by pixel; the other scale - 1 rows are copies
        // of it.
        for (int copy = 1; copy < scale; ++copy) {
            std::memcpy(to + size_t(copy) * rowPixels, to,
                        size_t(a.width()) * scale * sizeof(Pixel));
        }
    }
}

HostRect ToHost(const Rect& area, int desktopHeight, int scale) {
    return {area.left * scale, (desktopHeight - area.top) * scale, area.width() * scale,
            area.height() * scale};
}

}  // namespace pm

namespace pm {

namespace {

// Plain division rounds toward zero and would put host pixel -1 at scale 2 on desktop pixel 0;
// this gives -1, outside the desktop.
int FloorDiv(int value, int divisor) {
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

}  // namespace

DesktopPoint ToDesktop(int hostX, int hostY, int desktopHeight, int scale) {
    // The extra 1 is there because this names a pixel, not an edge: host row 0 is desktop row
    // desktopHeight - 1.
    return {FloorDiv(hostX, scale), desktopHeight - 1 - FloorDiv(hostY, scale)};
}

}  // namespace pm
