// The Packages dialog: chooses the optional packages to install.
#pragma once

#include "pm/pm.h"

MRESULT EXPENTRY PackagesDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
