/*
 * Puts fixed text into one dialog field at WM_INITDLG and closes on OK or Cancel; other messages
 * go to the default dialog procedure.
 */
#include "ui/about.h"

#include "resources/ids.h"

// Adjacent literals join into one string, so each line but the last needs its own line feed or two
// items run together.
const char todolist[] =
    "- Bind with dll\n"
    "- When finishing install, return to main window and display dialog box with install info\n"
    "- Make multiple item moves work in the Packages Dialog\n"
    "- Cancel button in the Installing... dialog doesn't do a thing (yet)\n"
    "- Add an VOK bitmap and icon\n"
    "- Add disk space available on selected drive\n"
    "- Install via ftp button\n"
    "- Clean up resource files";

MRESULT EXPENTRY AboutDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_INITDLG:
            WinSetDlgItemText(hwnd, IDC_TODOLIST, todolist);
            return 0;

        case WM_COMMAND:
            switch (SHORT1FROMMP(mp1)) {
                case DID_OK:
                case DID_CANCEL:
                    WinDismissDlg(hwnd, 1);
                    return 0;
            }
            break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
