// The default desktop is made large enough for the program's largest
// dialog at the system font, so that a large font does not cut dialogs
// where the screen has room for them; the display driver still keeps the
// desktop within the screen.
#include <algorithm>

#include "dialogs/dialog.h"
#include "frame/frame.h"
#include "gfx/font.h"
#include "kernel/resourcelist.h"
#include "pm/dos.h"

namespace pm {

namespace {

constexpr int kLargestSide = 8192;

// The frame of a dialog template in pixels: the template's size, then the
// title row and the border above it.
void FrameSize(const DLGITEM& frame, const FontMetricsPx& m, int* cx, int* cy) {
    *cx = frame.cx * m.aveCharWidth / 4;
    *cy = frame.cy * m.maxBaselineExt / 8 + FrameBorderWidth(frame.flCreateFlags);
    if (frame.flCreateFlags & (FCF_TITLEBAR | FCF_SYSMENU)) {
        *cy += TitleBarHeightFor(m.maxBaselineExt);
    }
}

}  // namespace

void GrowDesktopForDialogs(int* width, int* height) {
    std::vector<const RESOURCE*> dialogs = PmResourcesOfType(RT_DIALOG);
    if (dialogs.empty()) {
        return;
    }
    const FontMetricsPx& m = Font::System().metrics();
    for (const RESOURCE* resource : dialogs) {
        const auto* tmpl = static_cast<const DLGTEMPLATE*>(resource->data);
        if (!tmpl || !tmpl->items || tmpl->cItems == 0) {
            continue;
        }
        int cx = 0, cy = 0;
        FrameSize(tmpl->items[0], m, &cx, &cy);
        *width = std::clamp(cx, *width, kLargestSide);
        *height = std::clamp(cy, *height, kLargestSide);
    }
}

}  // namespace pm
