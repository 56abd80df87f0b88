// The About dialog: the program's name and version, a contact block and
// the list of open work items.
#pragma once

#include "pm/pm.h"

// The open work items, one per line, separated by single line feeds.
extern const char todolist[];

MRESULT EXPENTRY AboutDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
