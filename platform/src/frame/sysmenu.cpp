// The system menu: a button at the left of the title bar showing the
// frame's icon, whose drop-down sends WM_SYSCOMMAND to the frame.
#include <algorithm>
#include <vector>

#include "frame/frame.h"
#include "gfx/icon.h"
#include "pm/gpi.h"

namespace pm {

namespace {

// Icons are drawn with the nearest of these colours.
constexpr LONG kIconColours[] = {
    CLR_WHITE,
    CLR_BLACK,
    CLR_BLUE,
    CLR_RED,
    CLR_PINK,
    CLR_GREEN,
    CLR_CYAN,
    CLR_YELLOW,
    CLR_DARKGRAY,
    CLR_DARKBLUE,
    CLR_DARKRED,
    CLR_DARKPINK,
    CLR_DARKGREEN,
    CLR_DARKCYAN,
    CLR_BROWN,
    CLR_PALEGRAY,
    SYSCLR_BUTTONMIDDLE,
    SYSCLR_BUTTONDARK,
    SYSCLR_DIALOGBACKGROUND,
};

// Pairs a colour index, as WinFillRect takes it, with its RGB value, which is what pixels are
// compared with.
struct PaletteEntry {
    LONG index;
    ULONG rgb;
};

std::vector<PaletteEntry> Palette(HPS hps) {
    std::vector<PaletteEntry> palette;
    for (LONG index : kIconColours) {
        palette.push_back({index, GpiQueryRGBColor(hps, 0, index)});
    }
    return palette;
}

// Squared distance between two 0xRRGGBB colours. The root is not needed to compare distances, and
// the largest result, 3 * 255 * 255 = 195075, fits easily. Each channel is made signed before
// subtracting, since unsigned values would wrap.
LONG Distance(ULONG a, ULONG b) {
    LONG dr = LONG((a >> 16) & 0xFF) - LONG((b >> 16) & 0xFF);
    LONG dg = LONG((a >> 8) & 0xFF) - LONG((b >> 8) & 0xFF);
    LONG db = LONG(a & 0xFF) - LONG(b & 0xFF);
    return dr * dr + dg * dg + db * db;
}

// The palette must not be empty. On a tie the earlier entry wins, so the order of kIconColours
// matters.
LONG NearestColour(const std::vector<PaletteEntry>& palette, ULONG rgb) {
    const PaletteEntry* best = &palette[0];
    for (const PaletteEntry& entry : palette) {
        if (Distance(entry.rgb, rgb) < Distance(best->rgb, rgb)) {
            best = &entry;
        }
    }
    return best->index;
}

// Draws the icon as a side x side square whose lower left is (x, y), one
// run of equal colour at a time; transparent pixels are left alone.
void DrawIcon(HPS hps, const ICONTEMPLATE& icon, LONG x, LONG y, LONG side) {
    std::vector<PaletteEntry> palette = Palette(hps);
    std::vector<uint32_t> pixels = ScaleIcon(icon, int(side));
    for (LONG row = 0; row < side; ++row) {
        const uint32_t* source = pixels.data() + row * side;
        // Pixel rows run from the top down while y grows upwards: for y = 10 and side 16, row 0
        // fills from 25 to 26.
        LONG top = y + side - row;
        LONG col = 0;
        while (col < side) {
            uint32_t pixel = source[col];
            LONG start = col;
            // The first comparison matches the pixel itself, so col moves on by at least one and
            // the outer loop ends.
            while (col < side && source[col] == pixel) {
                ++col;
            }
            // The top byte is alpha. There is no blending: a pixel at least half opaque is painted
            // solid, any other is skipped.
            if ((pixel >> 24) >= 0x80) {
                RECTL run = {x + start, top - 1, x + col, top};
                WinFillRect(hps, &run, NearestColour(palette, pixel & 0xFFFFFF));
            }
        }
    }
}

// Without an icon the button shows a horizontal bar.
void DrawMark(HPS hps, const RECTL& r) {
    LONG width = r.xRight - r.xLeft, height = r.yTop - r.yBottom;
    LONG mid = r.yBottom + height / 2;
    // The shadow lies one pixel right of and below the bar, and is drawn first so that the bar
    // covers it.
    RECTL shadow = {r.xLeft + width / 4 + 1, mid - 3, r.xRight - width / 4 + 1, mid};
    RECTL bar = {r.xLeft + width / 4, mid - 2, r.xRight - width / 4, mid + 1};
    WinFillRect(hps, &shadow, SYSCLR_BUTTONDARK);
    WinFillRect(hps, &bar, SYSCLR_BUTTONLIGHT);
}

}  // namespace

void DrawSystemMenuButton(HPS hps, const RECTL& rcl, const ICONTEMPLATE* icon, bool selected) {
    RECTL r = rcl;
    WinFillRect(hps, &r, selected ? SYSCLR_BUTTONMIDDLE : SYSCLR_DIALOGBACKGROUND);
    WinDrawBorder(hps, &r, 1, 1, selected ? SYSCLR_BUTTONDARK : SYSCLR_BUTTONLIGHT,
                  selected ? SYSCLR_BUTTONLIGHT : SYSCLR_BUTTONDARK, 0);
    // The largest square that leaves at least two pixels on each side: a button 20 by 24 gives
    // side 16, which the call below centres with offsets of 2 and 4.
    LONG side = std::min(r.xRight - r.xLeft, r.yTop - r.yBottom) - 4;
    // An icon without pixels or size, or a button too small for one, falls back to the bar.
    if (icon && icon->pixels && icon->cx && icon->cy && side > 0) {
        DrawIcon(hps, *icon, r.xLeft + (r.xRight - r.xLeft - side) / 2,
                 r.yBottom + (r.yTop - r.yBottom - side) / 2, side);
    } else {
        DrawMark(hps, r);
    }
}

HWND CreateSystemMenu(HWND hwndFrame, ULONG flCreateFlags) {
    std::vector<MENUITEM> items;
    if (flCreateFlags & FCF_MINMAX) {
        items.push_back({"~Restore", SC_RESTORE, MIS_TEXT, 0, nullptr});
    }
    // What has a title bar can be moved, by the keyboard too.
    if (flCreateFlags & FCF_TITLEBAR) {
        items.push_back({"~Move", SC_MOVE, MIS_TEXT, 0, nullptr});
    }
    if (flCreateFlags & FCF_MINBUTTON) {
        items.push_back({"Mi~nimize", SC_MINIMIZE, MIS_TEXT, 0, nullptr});
    }
    if (flCreateFlags & FCF_MAXBUTTON) {
        items.push_back({"Ma~ximize", SC_MAXIMIZE, MIS_TEXT, 0, nullptr});
    }
    if (!items.empty()) {
        items.push_back({nullptr, 0, MIS_SEPARATOR, MIA_DISABLED, nullptr});
    }
    items.push_back({"~Close", SC_CLOSE, MIS_TEXT, 0, nullptr});
    MENUTEMPLATE submenu = {items.data(), ULONG(items.size())};
    MENUITEM button = {"", FID_SYSMENU, MIS_SUBMENU, 0, &submenu};
    MENUTEMPLATE bar = {&button, 1};
    return WinCreateWindow(hwndFrame, WC_MENU, "", WS_VISIBLE | MS_SYSMENU, 0, 0, 0, 0, hwndFrame,
                           HWND_TOP, FID_SYSMENU, &bar, nullptr);
}

}  // namespace pm
