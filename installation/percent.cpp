/*
 * Paints a progress bar from two numbers kept per window. Registration reserves room for one
 * pointer, WM_CREATE fills it with a heap record, and WM_DESTROY frees that record. The PBM_
 * messages only store values; drawing happens in WM_PAINT, which derives the percentage afresh, as
 * the accessibility query does, so both give the same figure.
 */
#include "installation/percent.h"

#include <cstdio>
#include <cstring>

namespace {

// The state of one bar, in window word 0.
struct percent {
    LONG total;
    LONG done;
    LONG cxChar;
    LONG cyChar;
};

// Held in single precision on purpose: 29 of 100 must read 29%, where the
// double product lies just below 29. A total of 0 or below shows 0%, a done
// past the total 100%.
float Percentage(const percent* p) {
    if (p->total <= 0) {
        return 0.0f;
    }
    float value = static_cast<float>(static_cast<double>(p->done) / p->total * 100);
    if (value < 0.0f) {
        return 0.0f;
    }
    return value > 100.0f ? 100.0f : value;
}

void Draw(HWND hwnd, HPS hps, const percent* p) {
    float percentage = Percentage(p);
    char text[12];
    // The cast drops the fraction, so 2 of 3 reads 66%. Percentage's clamp to 0..100 keeps the
    // cast defined and the text within four characters.
    snprintf(text, sizeof text, "%u%%", static_cast<unsigned>(percentage));
    LONG n = static_cast<LONG>(strlen(text));

    RECTL rcl;
    WinQueryWindowRect(hwnd, &rcl);
    LONG width = rcl.xRight - rcl.xLeft;
    WinFillRect(hps, &rcl, CLR_BACKGROUND);

    POINTL ptl;
    ptl.x = rcl.xLeft + (width - (n * p->cxChar - 1)) / 2;
    ptl.y = rcl.yTop + (rcl.yBottom - rcl.yTop - (p->cyChar - 1)) / 2;
    GpiCharStringAt(hps, &ptl, n, text);

    // width + 1, so that 100% reaches one pixel past the control.
    rcl.xRight = rcl.xLeft + static_cast<LONG>(static_cast<double>(percentage) / 100 * (width + 1));
    // Inverting must come last, as it flips the background and text already drawn. At 29% of a
    // width of 200 the edge is 0.29 * 201, cut to 58; an empty strip is skipped.
    if (rcl.xRight > rcl.xLeft) {
        WinInvertRect(hps, &rcl);
    }
}

percent* CreateRecord(HWND hwnd) {
    FONTMETRICS fm;
    HPS hps = WinGetPS(hwnd);
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    WinReleasePS(hps);
    return new percent{1, 0, fm.lAveCharWidth, fm.lMaxBaselineExt};
}

}  // namespace

BOOL RegisterPercentBarClass(HAB hab) {
    // The inverted part depends on the width, so a resize must repaint the whole bar.
    return WinRegisterClass(hab, PERCENTBAR_CLASS, PercentClassWndProc, CS_SIZEREDRAW,
                            sizeof(percent*));
}

MRESULT EXPENTRY PercentClassWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    percent* p = static_cast<percent*>(WinQueryWindowPtr(hwnd, 0));

    switch (msg) {
        case WM_CREATE:
            WinSetWindowPtr(hwnd, 0, CreateRecord(hwnd));
            return 0;

        case WM_DESTROY:
            delete p;
            // A message arriving after this finds null instead of the freed record.
            WinSetWindowPtr(hwnd, 0, nullptr);
            return 0;

        case WM_ENABLE:
            WinInvalidateRect(hwnd, nullptr, FALSE);
            return 0;

        case WM_PAINT: {
            HPS hps = WinBeginPaint(hwnd, nullptr, nullptr);
            if (p) {
                Draw(hwnd, hps, p);
            }
            WinEndPaint(hps);
            return 0;
        }

        // Send this before PBM_SETDONE: against the initial total of 1, a done of 500 shows 100%.
        case PBM_SETTOTAL:
            if (p) {
                p->total = LONGFROMMP(mp1);
            }
            return 0;

        case PBM_SETDONE:
            if (p) {
                p->done = LONGFROMMP(mp1);
                WinInvalidateRect(hwnd, nullptr, FALSE);
            }
            return 0;

        // What a screen reader reads: the percentage shown.
        case WM_QUERYACCINFO:
            if (!p) {
                return MRFROMLONG(FALSE);
            }
            *static_cast<PACCINFO>(PVOIDFROMMP(mp1)) =
                ACCINFO{ACCROLE_PROGRESSBAR, static_cast<LONG>(Percentage(p)), 0, 100};
            return MRFROMLONG(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
