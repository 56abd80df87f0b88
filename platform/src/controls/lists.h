// What the list box, combo box, multi-line entry field and scroll bar share:
// the ids of scroll bars inside controls, where a scroll command moves to,
// and the few shapes they all draw.
#pragma once

#include <algorithm>

#include "controls/paint.h"
#include "pm/gpi.h"
#include "pm/win.h"

namespace pm {

// Ids of the scroll bars a control creates inside itself; far from the ids
// dialogs give their own controls.
constexpr ULONG kVertBarId = 0x7FF1;
constexpr ULONG kHorzBarId = 0x7FF2;

constexpr LONG kScrollBarThickness = 15;
constexpr LONG kSunkenBorder = 2;
// Lines scrolled per wheel notch.
constexpr LONG kWheelLines = 3;

struct TextMetrics {
    LONG lineHeight;
    LONG descender;
    LONG aveCharWidth;
};

inline TextMetrics QueryTextMetrics(HWND hwnd) {
    FONTMETRICS fm{};
    HPS hps = WinGetPS(hwnd);
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    WinReleasePS(hps);
    return {std::max<LONG>(fm.lMaxBaselineExt, 1), fm.lMaxDescender,
            std::max<LONG>(fm.lAveCharWidth, 1)};
}

// The position a scroll bar's command asks for: a line or a page either
// way, or where the thumb was dragged to.
inline LONG ScrollTarget(LONG current, LONG line, LONG page, USHORT command, SHORT pos) {
    switch (command) {
        case SB_LINEUP:
            return current - line;
        case SB_LINEDOWN:
            return current + line;
        case SB_PAGEUP:
            return current - page;
        case SB_PAGEDOWN:
            return current + page;
        case SB_SLIDERTRACK:
        case SB_SLIDERPOSITION:
            return pos;
    }
    return current;
}

// A grey raised face: arrows, thumbs and the combo box's button.
inline void DrawRaisedFace(HPS hps, RECTL r) {
    WinFillRect(hps, &r, SYSCLR_DIALOGBACKGROUND);
    DrawRaisedEdge(hps, r);
}

enum class ArrowDirection { Up, Down, Left, Right };

// A filled triangle centred in r, drawn one row (or column) at a time.
inline void DrawArrow(HPS hps, const RECTL& r, ArrowDirection dir, LONG colour) {
    LONG w = r.xRight - r.xLeft, h = r.yTop - r.yBottom;
    LONG size = std::max<LONG>(std::min(w, h) / 4, 2);
    LONG cx = r.xLeft + w / 2, cy = r.yBottom + h / 2;
    for (LONG i = 0; i < size; ++i) {
        LONG half = (dir == ArrowDirection::Up || dir == ArrowDirection::Left) ? i : size - 1 - i;
        RECTL line;
        if (dir == ArrowDirection::Up || dir == ArrowDirection::Down) {
            LONG y = cy + size / 2 - i;
            line = {cx - half, y, cx + half + 1, y + 1};
        } else {
            LONG x = cx - size / 2 + i;
            line = {x, cy - half, x + 1, cy + half + 1};
        }
        WinFillRect(hps, &line, colour);
    }
}

}  // namespace pm
