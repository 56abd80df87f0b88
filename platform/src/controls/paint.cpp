#include "controls/paint.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>
#include <vector>

namespace pm {

MnemonicText ParseMnemonic(const std::string& text) {
    MnemonicText result;
    for (size_t i = 0; i < text.size(); ++i) {
        // A "~" as the last character marks nothing and is kept as text.
        if (text[i] == '~' && i + 1 < text.size()) {
            ++i;
            // The first mark wins; later ones are still removed. "A~~B~C" gives shown "A~BC" and
            // underline 3, the length of "A~B" when C is reached.
            if (text[i] != '~' && result.underline < 0) {
                result.underline = static_cast<int>(result.shown.size());
            }
        }
        result.shown += text[i];
    }
    return result;
}

bool MatchesMnemonic(const std::string& text, char ch) {
    MnemonicText m = ParseMnemonic(text);
    if (m.underline < 0) {
        return false;
    }
    // std::tolower is undefined for negative values, which a plain char above 127 may have, hence
    // the cast.
    auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    return lower(m.shown[m.underline]) == lower(ch);
}

std::string QueryWindowTextString(HWND hwnd) {
    // One extra byte holds the terminator. The zero fill makes the result an empty string if the
    // query writes nothing.
    std::vector<char> buffer(static_cast<size_t>(WinQueryWindowTextLength(hwnd)) + 1, '\0');
    WinQueryWindowText(hwnd, static_cast<LONG>(buffer.size()), buffer.data());
    return buffer.data();
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

RECTL Shrink(RECTL r, LONG by) {
    return {r.xLeft + by, r.yBottom + by, r.xRight - by, r.yTop - by};
}

bool PointIn(const RECTL& r, LONG x, LONG y) {
    // Left and bottom edges count as inside, right and top do not, so a point on the border of two
    // adjoining rectangles belongs to one of them only.
    return x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop;
}

LONG CentredBaseline(HPS hps, const RECTL& r) {
    FONTMETRICS fm{};
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    LONG height = fm.lMaxAscender + fm.lMaxDescender;
    // The text block is centred first, then the baseline is raised above its bottom by the
    // descender. With r from 0 to 20, ascender 10 and descender 3, the block starts at 3 and the
    // baseline is 6.
    return r.yBottom + (r.yTop - r.yBottom - height) / 2 + fm.lMaxDescender;
}

LONG TextWidth(HPS hps, const std::string& text) {
    return GpiQueryTextWidth(hps, static_cast<LONG>(text.size()), text.c_str());
}

void DrawText(HPS hps, LONG x, LONG baseline, const std::string& text, LONG colour) {
    if (text.empty()) {
        return;
    }
    POINTL at{x, baseline};
    GpiSetColor(hps, colour);
    std::string copy = text;
    GpiCharStringAt(hps, &at, static_cast<LONG>(copy.size()), copy.data());
}

void DrawMnemonicText(HPS hps, LONG x, LONG baseline, const MnemonicText& text, LONG colour) {
    DrawText(hps, x, baseline, text.shown, colour);
    if (text.underline < 0) {
        return;
    }
    // Measuring the text before the marked character gives the start of the underline, so this
    // must use the same font as DrawText.
    LONG left = x + TextWidth(hps, text.shown.substr(0, text.underline));
    LONG width = TextWidth(hps, text.shown.substr(text.underline, 1));
    // One pixel high: row baseline - 2, which leaves one row free under the baseline.
    RECTL line{left, baseline - 2, left + width, baseline - 1};
    WinFillRect(hps, &line, colour);
}

void DrawOutline(HPS hps, const RECTL& r, LONG colour) {
    RECTL copy = r;
    WinDrawBorder(hps, &copy, 1, 1, colour, colour, 0);
}

namespace {

void DrawEdge(HPS hps, const RECTL& r, LONG outerLight, LONG outerDark, LONG innerLight,
              LONG innerDark) {
    RECTL outer = r;
    WinDrawBorder(hps, &outer, 1, 1, outerLight, outerDark, 0);
    // The second ring lies one pixel further in, so the whole edge takes two pixels on each side.
    RECTL inner = Shrink(r, 1);
    WinDrawBorder(hps, &inner, 1, 1, innerLight, innerDark, 0);
}

}  // namespace

void DrawRaisedEdge(HPS hps, const RECTL& r) {
    DrawEdge(hps, r, SYSCLR_BUTTONLIGHT, SYSCLR_BUTTONDARK, SYSCLR_DIALOGBACKGROUND,
             SYSCLR_BUTTONMIDDLE);
}

void DrawPressedEdge(HPS hps, const RECTL& r) {
    // The outer ring is dark all round, and the inner pair is that of the raised edge swapped.
    DrawEdge(hps, r, SYSCLR_BUTTONDARK, SYSCLR_BUTTONDARK, SYSCLR_BUTTONMIDDLE,
             SYSCLR_DIALOGBACKGROUND);
}

void DrawSunkenEdge(HPS hps, const RECTL& r) {
    DrawEdge(hps, r, SYSCLR_BUTTONMIDDLE, SYSCLR_BUTTONLIGHT, SYSCLR_BUTTONDARK,
             SYSCLR_DIALOGBACKGROUND);
}

void DrawFocusMark(HPS hps, const RECTL& r) {
    // Dots are painted rather than inverted, so drawing the mark twice does not remove it; the
    // control has to repaint.
    auto dot = [hps](LONG x, LONG y) {
        RECTL p{x, y, x + 1, y + 1};
        WinFillRect(hps, &p, CLR_BLACK);
    };
    for (LONG x = r.xLeft; x < r.xRight; x += 2) {
        dot(x, r.yBottom);
        dot(x, r.yTop - 1);
    }
    for (LONG y = r.yBottom; y < r.yTop; y += 2) {
        dot(r.xLeft, y);
        dot(r.xRight - 1, y);
    }
}

namespace {

// To the nearest, halves away from zero.
LONG Nearest(double v) {
    return LONG(v < 0 ? v - 0.5 : v + 0.5);
}

// The square an icon is drawn in: its lower left and side.
struct IconBox {
    LONG x, y, side;

    // A rectangle given in fractions of the side, from the lower left.
    RECTL Part(double left, double bottom, double right, double top) const {
        return {x + Nearest(left * side), y + Nearest(bottom * side), x + Nearest(right * side),
                y + Nearest(top * side)};
    }
};

void FillRow(HPS hps, LONG left, LONG right, LONG y, LONG colour) {
    RECTL row{left, y, right, y + 1};
    // Rows may arrive empty or inverted, as the inset rows near the tip of FillTriangle do; those
    // draw nothing.
    if (right > left) {
        WinFillRect(hps, &row, colour);
    }
}

void FillDisc(HPS hps, const IconBox& b, LONG colour) {
    double radius = b.side / 2.0, centre = b.x + radius;
    for (LONG j = 0; j < b.side; ++j) {
        double dy = j + 0.5 - radius;
        double half = std::sqrt(std::max(radius * radius - dy * dy, 0.0));
        FillRow(hps, Nearest(centre - half), Nearest(centre + half), b.y + j, colour);
    }
}

// Base at the bottom, apex at the top, outlined in black.
void FillTriangle(HPS hps, const IconBox& b, LONG colour) {
    double centre = b.x + b.side / 2.0;
    for (LONG j = 0; j < b.side; ++j) {
        double half = b.side / 2.0 * (1.0 - (j + 0.5) / b.side);
        LONG left = Nearest(centre - half), right = Nearest(centre + half);
        FillRow(hps, left, right, b.y + j, CLR_BLACK);
        FillRow(hps, left + 1, right - 1, b.y + j, j == 0 ? CLR_BLACK : colour);
    }
}

// Two strokes corner to corner of the middle half of the square.
void DrawCross(HPS hps, const IconBox& b, LONG colour) {
    LONG inner = b.side / 2, start = b.side / 4;
    LONG thick = std::max<LONG>(b.side / 10, 1);
    for (LONG j = 0; j < inner; ++j) {
        // Row j carries one pixel run of each stroke, at j and at its mirror image. For side 32
        // the first row has runs starting at 7 and 22, each 3 wide.
        for (LONG x : {j, inner - 1 - j}) {
            LONG left = b.x + start + x - thick / 2;
            FillRow(hps, left, left + thick, b.y + start + j, colour);
        }
    }
}

void FillPart(HPS hps, RECTL r, LONG colour) {
    WinFillRect(hps, &r, colour);
}

// A hook (a ring open at its lower left), a stem below it and a dot.
void DrawQuestionMark(HPS hps, const IconBox& b, LONG colour) {
    double cx = 0.5 * b.side, cy = 0.64 * b.side;
    double outer = 0.2 * b.side, inner = 0.1 * b.side;
    for (LONG j = 0; j < b.side; ++j) {
        for (LONG i = 0; i < b.side; ++i) {
            double dx = i + 0.5 - cx, dy = j + 0.5 - cy;
            double r = std::sqrt(dx * dx + dy * dy);
            // A pixel belongs to the hook if its centre lies between both radii and outside the
            // lower left quarter.
            if (r >= inner && r <= outer && !(dx < 0 && dy < 0)) {
                FillRow(hps, b.x + i, b.x + i + 1, b.y + j, colour);
            }
        }
    }
    // The stem reaches up to 0.5 while the ring's lowest point is 0.44, so the two overlap and
    // join.
    FillPart(hps, b.Part(0.45, 0.32, 0.55, 0.5), colour);
    FillPart(hps, b.Part(0.45, 0.14, 0.55, 0.24), colour);
}

}  // namespace

void DrawSystemIcon(HPS hps, const RECTL& r, SystemIcon icon) {
    LONG side = std::min(r.xRight - r.xLeft, r.yTop - r.yBottom);
    // The space left over on the longer side is halved: a 40 by 32 rectangle gives side 32, moved
    // 4 to the right.
    IconBox b{r.xLeft + (r.xRight - r.xLeft - side) / 2,
              r.yBottom + (r.yTop - r.yBottom - side) / 2, side};
    switch (icon) {
        case SystemIcon::Error:
            FillDisc(hps, b, CLR_RED);
            DrawCross(hps, b, CLR_WHITE);
            break;
        case SystemIcon::Warning:
            FillTriangle(hps, b, CLR_YELLOW);
            FillPart(hps, b.Part(0.45, 0.32, 0.55, 0.68), CLR_BLACK);
            FillPart(hps, b.Part(0.45, 0.12, 0.55, 0.22), CLR_BLACK);
            break;
        case SystemIcon::Information:
            FillDisc(hps, b, CLR_BLUE);
            FillPart(hps, b.Part(0.44, 0.2, 0.56, 0.58), CLR_WHITE);
            FillPart(hps, b.Part(0.44, 0.66, 0.56, 0.78), CLR_WHITE);
            break;
        case SystemIcon::Question:
            FillDisc(hps, b, CLR_BLUE);
            DrawQuestionMark(hps, b, CLR_WHITE);
            break;
    }
}

}  // namespace pm
