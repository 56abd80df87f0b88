// Waiting for another installer that is updating the same CONFIG.SYS.
#pragma once

#include "pm/pm.h"

// A short wait passes unseen; a longer one shows the dialog "Waiting for
// CONFIG.SYS" until the other installer is done. false when the user gave
// up waiting.
bool WaitForConfigSys(HWND hwndOwner);

MRESULT EXPENTRY WaitDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
