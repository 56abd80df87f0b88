// The percentage bar: a control that shows done against total as a
// whole percentage, centred, with the left part inverted in proportion.
#pragma once

#include "pm/pm.h"

#define PERCENTBAR_CLASS ((PCSZ) "PercentageBar")

// mp1 is the new value, mp2 is not read. A new total shows at the next
// repaint; a new amount done repaints at once.
#define PBM_SETTOTAL (WM_USER + 1)
#define PBM_SETDONE (WM_USER + 2)

BOOL RegisterPercentBarClass(HAB hab);
MRESULT EXPENTRY PercentClassWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
