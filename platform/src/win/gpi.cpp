// Drawing through a presentation space: every call clips to the part of the
// window that may be drawn (its visible region, the paint area, the user's
// clip rectangle) and marks what it touched for the next composition.
#include "pm/gpi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gfx/font.h"
#include "win/core.h"
#include "win/textlayout.h"

namespace pm {

namespace {

// Built afresh by Prepare for each drawing call. Window coordinates plus origin give surface
// coordinates, and those plus toDesktop give desktop coordinates.
struct Target {
    Surface* surface = nullptr;
    POINTL origin{0, 0};      // the window's lower left in the surface
    POINTL toDesktop{0, 0};   // surface to desktop coordinates
    std::vector<Rect> clips;  // surface coordinates
};

// Gathers what a call needs to draw, or returns false if it cannot draw at all. True with an empty
// clip list is possible, as when the window is fully covered: the call then succeeds without
// changing a pixel.
bool Prepare(HPS hps, Target* t) {
    // Nothing of a window not shown reaches the screen; its surface is made
    // once it shows, when it may draw on the screen straight.
    if (!IsLivePS(hps) || !FindWindow(hps->hwnd) || !IsShowing(hps->hwnd)) {
        return false;
    }
    t->surface = BackingOf(hps->hwnd);
    if (!t->surface) {
        return false;
    }
    t->origin = SurfaceOrigin(hps->hwnd);
    HWND top = TopLevelOf(hps->hwnd);
    if (Window* w = FindWindow(top)) {
        t->toDesktop = POINTL{w->x, w->y};
    }
    for (Rect r : VisibleRegion(hps->hwnd)) {
        // Both clip rectangles are kept in window coordinates and must be moved before they meet
        // the region. With the origin at (10, 20), a clip of 0, 0, 5, 5 becomes 10, 20, 15, 25.
        if (hps->hasPaintClip) {
            r = r.intersect(hps->paintClip.offset(t->origin.x, t->origin.y));
        }
        if (hps->hasUserClip) {
            r = r.intersect(hps->userClip.offset(t->origin.x, t->origin.y));
        }
        if (!r.empty()) {
            t->clips.push_back(r);
        }
    }
    return true;
}

Rect ToSurface(const Target& t, const Rect& windowRect) {
    return windowRect.offset(t.origin.x, t.origin.y);
}

// Marks only the parts inside the clips, so covered parts of a shape cause no recomposition.
void Touched(const Target& t, const Rect& surfaceRect) {
    for (const Rect& clip : t.clips) {
        Rect r = surfaceRect.intersect(clip);
        if (!r.empty()) {
            MarkScreenDirty(r.offset(t.toDesktop.x, t.toDesktop.y));
        }
    }
}

Rect FromRectl(const RECTL& r) {
    return {r.xLeft, r.yBottom, r.xRight, r.yTop};
}

// Indexed directly by the colour constant, so the order of entries must follow the constants'
// values. CLR_DEFAULT, CLR_WHITE and CLR_BLACK are answered in IndexColour before the table is
// used.
const Pixel kBaseColours[] = {
    0xFFFFFF,  // CLR_BACKGROUND
    0x0000FF,  // CLR_BLUE
    0xFF0000,  // CLR_RED
    0xFF00FF,  // CLR_PINK
    0x00FF00,  // CLR_GREEN
    0x00FFFF,  // CLR_CYAN
    0xFFFF00,  // CLR_YELLOW
    0x000000,  // CLR_NEUTRAL
    0x808080,  // CLR_DARKGRAY
    0x000080,  // CLR_DARKBLUE
    0x800000,  // CLR_DARKRED
    0x800080,  // CLR_DARKPINK
    0x008000,  // CLR_DARKGREEN
    0x008080,  // CLR_DARKCYAN
    0x808000,  // CLR_BROWN
    0xCCCCCC,  // CLR_PALEGRAY
    0xD4D0C8,  // SYSCLR_DIALOGBACKGROUND
    0x000000,  // SYSCLR_WINDOWTEXT
    0xFFFFFF,  // SYSCLR_BUTTONLIGHT
    0xA0A0A0,  // SYSCLR_BUTTONMIDDLE
    0x404040,  // SYSCLR_BUTTONDARK
    0x000080,  // SYSCLR_HILITEBACKGROUND
    0xFFFFFF,  // SYSCLR_HILITEFOREGROUND
    0x000080,  // SYSCLR_ACTIVETITLE
    0xFFFFFF,  // SYSCLR_ACTIVETITLETEXT
    0x808080,  // SYSCLR_INACTIVETITLE
    0xFFFFFF,  // SYSCLR_INACTIVETITLETEXT
    0xD4D0C8,  // SYSCLR_MENU
    0x000000,  // SYSCLR_MENUTEXT
    0xFFFFFF,  // SYSCLR_MENUHILITE
    0x000080,  // SYSCLR_MENUHILITEBGND
    0x808080,  // SYSCLR_DISABLEDTEXT
    0xFFFFFF,  // SYSCLR_WINDOW
    0x000000,  // SYSCLR_FOCUSMARK
};

// Knows nothing of the presentation space. Default and out-of-range indexes give white when back
// is set and black otherwise.
Pixel IndexColour(LONG index, bool back) {
    switch (index) {
        case CLR_DEFAULT:
            return back ? 0xFFFFFF : 0x000000;
        case CLR_WHITE:
            return 0xFFFFFF;
        case CLR_BLACK:
            return 0x000000;
        default:
            break;
    }
    if (index >= 0 && size_t(index) < sizeof(kBaseColours) / sizeof(kBaseColours[0])) {
        return kBaseColours[index];
    }
    return back ? 0xFFFFFF : 0x000000;
}

// CLR_DEFAULT here means the colour set in the presentation space. If that is CLR_DEFAULT as well,
// IndexColour settles on black; BackColour works the same way and ends at white.
Pixel ForeColour(HPS hps, LONG index) {
    return IndexColour(index == CLR_DEFAULT ? hps->color : index, false);
}

Pixel BackColour(HPS hps, LONG index) {
    return IndexColour(index == CLR_DEFAULT ? hps->backColor : index, true);
}

void FillSurface(const Target& t, const Rect& surfaceRect, Pixel p) {
    for (const Rect& clip : t.clips) {
        t.surface->fill(surfaceRect, p, clip);
    }
    Touched(t, surfaceRect);
}

// Sizes set in Core replace the font's own when positive. Only GpiQueryFontMetrics reports these;
// layout and drawing use the font's real metrics.
FontMetricsPx Metrics() {
    FontMetricsPx m = Font::System().metrics();
    const Core& c = core();
    if (c.fontAveCharWidth > 0) {
        m.aveCharWidth = c.fontAveCharWidth;
    }
    if (c.fontMaxBaselineExt > 0) {
        m.maxBaselineExt = c.fontMaxBaselineExt;
    }
    if (c.fontMaxDescender > 0) {
        m.maxDescender = c.fontMaxDescender;
    }
    return m;
}

// Draws text with its baseline starting at (x, y) in window coordinates;
// returns the x after it.
int DrawString(HPS hps, const Target& t, int x, int y, const char* text, int count, Pixel colour,
               const Rect* within) {
    const Font& font = Font::System();
    const FontMetricsPx& m = font.metrics();
    int sx = x + t.origin.x, sy = y + t.origin.y;
    int end = sx;
    // The clip is taken by value because within narrows it for this string only. The text is drawn
    // once per clip, each time from the same start.
    for (Rect clip : t.clips) {
        if (within) {
            clip = clip.intersect(ToSurface(t, *within));
        }
        if (!clip.empty()) {
            end = font.draw(*t.surface, sx, sy, text, count, colour, clip);
        }
    }
    int width = font.textWidth(text, count);
    Touched(t, Rect{sx, sy - m.maxDescender, sx + width + 1, sy + m.maxAscender});
    // Logged and reported once per call, even if clipping hid the text, with the position in
    // window coordinates.
    if (core().textLog) {
        core().texts.push_back(TextDraw{hps->hwnd, std::string(text, count), x, y});
    }
    if (WindowObserver* o = Observer()) {
        o->textDrawn(hps->hwnd, text, count);
    }
    // With no clips nothing was drawn to give an end, so the measured width is used and the
    // current position still advances.
    return t.clips.empty() ? sx + width - t.origin.x : end - t.origin.x;
}

}  // namespace

// Takes a pixel value instead of a colour index, and does nothing if the window cannot be drawn
// on.
void FillRgb(HPS hps, const RECTL& r, Pixel p) {
    Target t;
    if (Prepare(hps, &t)) {
        FillSurface(t, ToSurface(t, FromRectl(r)), p);
    }
}

}  // namespace pm

using namespace pm;

// The presentation space is ignored, so CLR_DEFAULT gives black here, not the colour set with
// GpiSetColor.
ULONG GpiQueryRGBColor(HPS, ULONG, LONG lColorIndex) {
    return IndexColour(lColorIndex, false);
}

BOOL GpiErase(HPS hps) {
    Target t;
    // The handle must be known to be live before its hwnd is read. The fill uses the fixed
    // CLR_BACKGROUND entry, not the space's back colour.
    Window* w = IsLivePS(hps) ? FindWindow(hps->hwnd) : nullptr;
    if (!w || !Prepare(hps, &t)) {
        return FALSE;
    }
    FillSurface(t, ToSurface(t, w->rect()), IndexColour(CLR_BACKGROUND, true));
    return TRUE;
}

BOOL GpiSetColor(HPS hps, LONG lColor) {
    if (!IsLivePS(hps)) {
        return FALSE;
    }
    // Stored as an index without checking; it is turned into a pixel at each drawing call, where
    // an unknown index falls back to black.
    hps->color = lColor;
    return TRUE;
}

LONG GpiQueryColor(HPS hps) {
    return IsLivePS(hps) ? hps->color : CLR_DEFAULT;
}

BOOL GpiSetBackColor(HPS hps, LONG lColor) {
    if (!IsLivePS(hps)) {
        return FALSE;
    }
    hps->backColor = lColor;
    return TRUE;
}

BOOL GpiMove(HPS hps, PPOINTL pptl) {
    if (!IsLivePS(hps) || !pptl) {
        return FALSE;
    }
    hps->pos = *pptl;
    return TRUE;
}

// Bresenham's algorithm with both end points drawn, so a line to the current position sets one
// pixel. Every pixel is its own clipped fill. From (0, 0) to (3, 1), dx is 3, dy is -1 and err
// starts at 2, which gives (0, 0), (1, 0), (2, 1), (3, 1).
LONG GpiLine(HPS hps, PPOINTL pptl) {
    Target t;
    if (!pptl || !Prepare(hps, &t)) {
        return 0;
    }
    Pixel colour = ForeColour(hps, CLR_DEFAULT);
    int x0 = hps->pos.x, y0 = hps->pos.y, x1 = pptl->x, y1 = pptl->y;
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        FillSurface(t, ToSurface(t, Rect{x0, y0, x0 + 1, y0 + 1}), colour);
        if (x0 == x1 && y0 == y1) {
            break;
        }
        // Taken once per step so that both tests see the same error; when both pass, the step is
        // diagonal.
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    // The next line starts where this one ended. When drawing is refused above, the position stays
    // as it was.
    hps->pos = *pptl;
    return 1;
}

LONG GpiCharStringAt(HPS hps, PPOINTL pptlStart, LONG lCount, PCH pchString) {
    Target t;
    if (!pptlStart || !pchString || lCount < 0 || !Prepare(hps, &t)) {
        return 0;
    }
    int end = DrawString(hps, t, pptlStart->x, pptlStart->y, pchString, int(lCount),
                         ForeColour(hps, CLR_DEFAULT), nullptr);
    // The position moves to the end of the text on the same baseline, so a following GpiLine
    // starts there.
    hps->pos = POINTL{end, pptlStart->y};
    return 1;
}

BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics) {
    if (!IsLivePS(hps) || !pfmMetrics || lMetricsLength <= 0) {
        return FALSE;
    }
    const Font& font = Font::System();
    FontMetricsPx m = Metrics();
    FONTMETRICS fm;
    // Zeroing also ends the two names: strncpy copies at most one byte less than each field and
    // adds no terminator to a name that fills it.
    std::memset(&fm, 0, sizeof fm);
    std::strncpy(fm.szFamilyname, font.family().c_str(), sizeof fm.szFamilyname - 1);
    std::strncpy(fm.szFacename, font.face().c_str(), sizeof fm.szFacename - 1);
    fm.lEmHeight = m.emHeight;
    fm.lMaxAscender = m.maxAscender;
    fm.lMaxDescender = m.maxDescender;
    fm.lAveCharWidth = m.aveCharWidth;
    fm.lMaxCharInc = m.maxCharInc;
    fm.lEmInc = m.maxCharInc;
    fm.lMaxBaselineExt = m.maxBaselineExt;
    // The line height may come from Core and be smaller than the em height, so the difference is
    // kept from going negative: 12 against 16 gives 0.
    fm.lInternalLeading = std::max(0, m.maxBaselineExt - m.emHeight);
    // Callers may pass a shorter length and get just the leading fields; a longer one is cut to
    // the structure's size.
    std::memcpy(pfmMetrics, &fm, std::min<size_t>(size_t(lMetricsLength), sizeof fm));
    return TRUE;
}

LONG GpiQueryTextWidth(HPS, LONG lCount, PCSZ pchString) {
    if (!pchString || lCount <= 0) {
        return 0;
    }
    return Font::System().textWidth(pchString, int(lCount));
}

BOOL WinFillRect(HPS hps, PRECTL prcl, LONG lColor) {
    Target t;
    if (!prcl || !Prepare(hps, &t)) {
        return FALSE;
    }
    // CLR_DEFAULT fills with white, since the colours set in the presentation space are not
    // consulted.
    FillSurface(t, ToSurface(t, FromRectl(*prcl)), IndexColour(lColor, true));
    return TRUE;
}

BOOL WinInvertRect(HPS hps, PRECTL prcl) {
    Target t;
    if (!prcl || !Prepare(hps, &t)) {
        return FALSE;
    }
    Rect r = ToSurface(t, FromRectl(*prcl));
    // This relies on the clips not overlapping: a pixel in two of them would be inverted twice and
    // look untouched.
    for (const Rect& clip : t.clips) {
        t.surface->invert(r, clip);
    }
    Touched(t, r);
    return TRUE;
}

LONG WinDrawText(HPS hps, LONG cchText, PCH lpchText, PRECTL prcl, LONG clrFore, LONG clrBack,
                 ULONG flCmd) {
    if (!IsLivePS(hps) || !lpchText || !prcl) {
        return 0;
    }
    // A negative count means the text ends at its zero byte.
    size_t total = cchText < 0 ? std::strlen(lpchText) : size_t(cchText);
    const Font& font = Font::System();
    const FontMetricsPx& m = font.metrics();
    Rect box = FromRectl(*prcl);
    TextLayout l = LayOutText(lpchText, total, flCmd, box, font);

    // Answered before Prepare, so text can be measured for a window that is not showing. The
    // caller's rectangle is replaced by the union of the line boxes; a width of at least 1 keeps
    // an empty line's box from being empty.
    if (flCmd & DT_QUERYEXTENT) {
        Rect extent;
        for (const TextLine& line : l.lines) {
            extent = extent.unite(Rect{line.left, line.baseline - m.maxDescender,
                                       line.left + std::max(line.width, 1),
                                       line.baseline + m.maxAscender});
        }
        *prcl = RECTL{extent.left, extent.bottom, extent.right, extent.top};
        return l.consumed;
    }

    Target t;
    if (!Prepare(hps, &t)) {
        return 0;
    }
    if (flCmd & DT_ERASERECT) {
        FillSurface(t, ToSurface(t, box), BackColour(hps, clrBack));
    }
    // DT_HALFTONE overrides the colour passed in, for the mnemonic underline as well as the text.
    Pixel fore =
        (flCmd & DT_HALFTONE) ? IndexColour(SYSCLR_DISABLEDTEXT, false) : ForeColour(hps, clrFore);
    for (const TextLine& line : l.lines) {
        const char* text = l.shown.data() + line.start;
        DrawString(hps, t, line.left, line.baseline, text, int(line.length), fore, &box);
        // The mnemonic is an index into the whole shown text, negative if there is none. With it
        // at 12, a line starting at 10 underlines its character 2, while a line starting at 20
        // gets -8 and skips it.
        long mn = l.mnemonic - long(line.start);
        if (l.mnemonic >= 0 && mn >= 0 && size_t(mn) < line.length) {
            int ux = line.left + font.textWidth(text, int(mn));
            int uw = font.advance(static_cast<unsigned char>(text[mn]));
            // One pixel high and just below the baseline, as y grows upwards. It is cut to the box
            // here because FillSurface clips only to the target's clips.
            Rect under = Rect{ux, line.baseline - 2, ux + uw, line.baseline - 1}.intersect(box);
            FillSurface(t, ToSurface(t, under), fore);
        }
    }
    return l.consumed;
}

BOOL WinDrawBorder(HPS hps, PRECTL prcl, LONG cx, LONG cy, LONG clrLight, LONG clrDark, ULONG) {
    Target t;
    if (!prcl || !Prepare(hps, &t)) {
        return FALSE;
    }
    Rect r = FromRectl(*prcl);
    Pixel light = IndexColour(clrLight, false), dark = IndexColour(clrDark, false);
    // The light strips along the top and left are laid first and the dark ones are cut short to
    // spare them. For 0, 0, 10, 10 with widths of 1, the bottom strip starts at x 1 and the right
    // one stops at y 9, so the bottom-left and top-right corners stay light. The inside is not
    // filled.
    FillSurface(t, ToSurface(t, {r.left, r.top - cy, r.right, r.top}), light);
    FillSurface(t, ToSurface(t, {r.left, r.bottom, r.left + cx, r.top}), light);
    FillSurface(t, ToSurface(t, {r.left + cx, r.bottom, r.right, r.bottom + cy}), dark);
    FillSurface(t, ToSurface(t, {r.right - cx, r.bottom, r.right, r.top - cy}), dark);
    return TRUE;
}

BOOL GpiSetClipRect(HPS hps, PRECTL prcl) {
    if (!IsLivePS(hps)) {
        return FALSE;
    }
    // A null rectangle removes the clip, while an empty one stays in force and hides all drawing.
    // Prepare applies it on each later call, together with the paint clip.
    hps->hasUserClip = prcl != nullptr;
    hps->userClip = prcl ? FromRectl(*prcl) : Rect{};
    return TRUE;
}
