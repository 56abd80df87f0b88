#include "controls/paint.h"

#include <cctype>
#include <vector>

namespace pm {

MnemonicText ParseMnemonic(const std::string& text) {
    MnemonicText result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '~' && i + 1 < text.size()) {
            ++i;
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
    auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    return lower(m.shown[m.underline]) == lower(ch);
}

std::string QueryWindowTextString(HWND hwnd) {
    std::vector<char> buffer(static_cast<size_t>(WinQueryWindowTextLength(hwnd)) + 1, '\0');
    WinQueryWindowText(hwnd, static_cast<LONG>(buffer.size()), buffer.data());
    return buffer.data();
}

RECTL Shrink(RECTL r, LONG by) {
    return {r.xLeft + by, r.yBottom + by, r.xRight - by, r.yTop - by};
}

bool PointIn(const RECTL& r, LONG x, LONG y) {
    return x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop;
}

LONG CentredBaseline(HPS hps, const RECTL& r) {
    FONTMETRICS fm{};
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    LONG height = fm.lMaxAscender + fm.lMaxDescender;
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
    LONG left = x + TextWidth(hps, text.shown.substr(0, text.underline));
    LONG width = TextWidth(hps, text.shown.substr(text.underline, 1));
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
    RECTL inner = Shrink(r, 1);
    WinDrawBorder(hps, &inner, 1, 1, innerLight, innerDark, 0);
}

}  // namespace

void DrawRaisedEdge(HPS hps, const RECTL& r) {
    DrawEdge(hps, r, SYSCLR_BUTTONLIGHT, SYSCLR_BUTTONDARK, SYSCLR_DIALOGBACKGROUND,
             SYSCLR_BUTTONMIDDLE);
}

void DrawPressedEdge(HPS hps, const RECTL& r) {
    DrawEdge(hps, r, SYSCLR_BUTTONDARK, SYSCLR_BUTTONDARK, SYSCLR_BUTTONMIDDLE,
             SYSCLR_DIALOGBACKGROUND);
}

void DrawSunkenEdge(HPS hps, const RECTL& r) {
    DrawEdge(hps, r, SYSCLR_BUTTONMIDDLE, SYSCLR_BUTTONLIGHT, SYSCLR_BUTTONDARK,
             SYSCLR_DIALOGBACKGROUND);
}

void DrawFocusMark(HPS hps, const RECTL& r) {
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

}  // namespace pm
