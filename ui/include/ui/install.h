// The Install Parameters dialog: drive, packages, CONFIG.SYS mode, start.
#pragma once

#include "pm/pm.h"

MRESULT EXPENTRY InstallDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Non-zero when the last installation of this run failed or could not
// start: an archive was missing or not extracted, or CONFIG.SYS was not
// updated.
int LastInstallationFailed();
