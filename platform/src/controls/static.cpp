// Static text: one or more lines of text on the dialog grey.
#include <string>
#include <vector>

#include "controls/control.h"
#include "controls/paint.h"
#include "win/classes.h"

namespace pm {

namespace {

ULONG Style(HWND hwnd) {
    return WinQueryWindowULong(hwnd, QWL_STYLE);
}

MnemonicText Shown(HWND hwnd, const std::string& line) {
    if (Style(hwnd) & DT_MNEMONIC) {
        return ParseMnemonic(line);
    }
    // Without DT_MNEMONIC a "~" is ordinary text and stays visible.
    return {line, -1};
}

LONG LineLeft(HPS hps, const RECTL& r, ULONG style, const std::string& shown) {
    // Negative when the text is wider than r: centred text then sticks out on both sides,
    // right-aligned text on the left.
    LONG free = r.xRight - r.xLeft - TextWidth(hps, shown);
    if (style & DT_CENTER) {
        return r.xLeft + free / 2;
    }
    if (style & DT_RIGHT) {
        return r.xLeft + free;
    }
    return r.xLeft;
}

// The first line's baseline: lines stack from the top, or are centred or
// put at the bottom as a block.
LONG FirstBaseline(HPS hps, const RECTL& r, ULONG style, LONG count) {
    FONTMETRICS fm{};
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    LONG lineHeight = fm.lMaxAscender + fm.lMaxDescender;
    LONG block = lineHeight * count;
    LONG top = r.yTop;
    if (style & DT_VCENTER) {
        // Two lines of ascender 10 and descender 3 make a block of 26. In a height of 50 its top
        // is 38 and the first baseline 28; at the bottom these are 26 and 16.
        top = r.yTop - (r.yTop - r.yBottom - block) / 2;
    } else if (style & DT_BOTTOM) {
        top = r.yBottom + block;
    }
    return top - fm.lMaxAscender;
}

void PaintText(HWND hwnd, HPS hps, const RECTL& r, ULONG style) {
    LONG colour = DrawsEnabled(hwnd) ? CLR_BLACK : SYSCLR_DISABLEDTEXT;
    std::vector<std::string> lines = SplitLines(QueryWindowTextString(hwnd));
    FONTMETRICS fm{};
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    LONG baseline = FirstBaseline(hps, r, style, static_cast<LONG>(lines.size()));
    for (const std::string& line : lines) {
        MnemonicText text = Shown(hwnd, line);
        DrawMnemonicText(hps, LineLeft(hps, r, style, text.shown), baseline, text, colour);
        baseline -= fm.lMaxAscender + fm.lMaxDescender;
    }
}

// SS_SYSICON: the text names the icon as "#" and its SPTR_ICON* id.
void PaintIcon(HWND hwnd, HPS hps, const RECTL& r) {
    const std::pair<ULONG, SystemIcon> icons[] = {
        {SPTR_ICONINFORMATION, SystemIcon::Information},
        {SPTR_ICONQUESTION, SystemIcon::Question},
        {SPTR_ICONERROR, SystemIcon::Error},
        {SPTR_ICONWARNING, SystemIcon::Warning},
    };
    std::string text = QueryWindowTextString(hwnd);
    for (const auto& [id, icon] : icons) {
        // The whole text has to match, in decimal without spaces. Anything else draws no icon and
        // leaves just the background.
        if (text == "#" + std::to_string(id)) {
            DrawSystemIcon(hps, r, icon);
        }
    }
}

void Paint(HWND hwnd) {
    HPS hps = WinBeginPaint(hwnd, nullptr, nullptr);
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    // Clears the old text or icon first, as neither covers the whole window.
    WinFillRect(hps, &r, SYSCLR_DIALOGBACKGROUND);
    ULONG style = Style(hwnd);
    // Only the low four bits are compared, so alignment and other style flags do not hide an icon.
    if ((style & 0x000F) == SS_SYSICON) {
        PaintIcon(hwnd, hps, r);
    } else {
        PaintText(hwnd, hps, r, style);
    }
    WinEndPaint(hps);
}

bool MatchesStaticMnemonic(HWND hwnd, char ch) {
    // The window text is parsed as a whole, line breaks included, so the first mark in it is the
    // one that counts.
    return (Style(hwnd) & DT_MNEMONIC) && MatchesMnemonic(QueryWindowTextString(hwnd), ch);
}

MRESULT EXPENTRY StaticWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_PAINT:
            Paint(hwnd);
            return 0;
        case WM_QUERYDLGCODE:
            return MRFROMLONG(DLGC_STATIC);
        case WM_MATCHMNEMONIC:
            // Only answers whether the character matches; acting on it is left to the sender.
            return MRFROMLONG(MatchesStaticMnemonic(hwnd, CHAR1FROMMP(mp1)));
        case WM_ENABLE:
        case WM_SETWINDOWPARAMS:
            // Text, style and enabled state are read from the window at each paint, so there is
            // nothing stored here to update.
            WinInvalidateRect(hwnd, nullptr, FALSE);
            return MRFROMLONG(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

// The extern gives this const object external linkage, which it would not have by default.
extern const ClassDescriptor kStaticClass{WC_STATIC, StaticWndProc, 0, 0};

}  // namespace pm
