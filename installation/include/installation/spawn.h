// The Installing dialog: extracts the queued archives one after another,
// each by the extractor on a worker thread of its own.
#pragma once

#include "pm/pm.h"

// Posted by the worker to the dialog when its extractor has ended; mp1
// carries the extractor's exit status (-1: it could not be started).
#define WM_ARCHIVEFINISHED (WM_USER + 1)

// Non-zero when every archive an installation would extract is in the start
// folder and can be read. Otherwise a message box names the folder and each
// archive that is not, and the result is 0.
int CheckArchives(HWND hwndOwner);

MRESULT EXPENTRY InstallingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
int SpawnInstall(HWND hwnd, const char* file, const char* dir);
void InstallProc(void* arg);
