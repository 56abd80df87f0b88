// The program's entry point and main window, and the globals the dialogs
// share: the catalogue, the installation directory and the drive list.
#pragma once

#include "catalogue/package.h"
#include "pm/pm.h"

extern Packages what;
// The installation directory: drive letter, ":" and "\".
extern char InstDir[400];
// The lower-case letters of the drives found at start-up, in ascending order.
extern char Drives[27];

MRESULT EXPENTRY ClientWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
