// The Install Parameters dialog: drive, packages, CONFIG.SYS mode, start.
#pragma once

#include "pm/pm.h"

MRESULT EXPENTRY InstallDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
