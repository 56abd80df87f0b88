#include "ui/install.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "catalogue/package.h"
#include "config/config.h"
#include "installation/spawn.h"
#include "resources/ids.h"
#include "ui/pack.h"
#include "ui/vokinst.h"
#include "ui/wait.h"

namespace {

// In turn the size text, a drive item and the directory text.
char ssize[20];

// Whether the last installation of this run failed or could not start.
int lastFailed = 0;

void ShowSize(HWND hwnd) {
    double bytes = what.GetTotalSize();
    // Dividing a double keeps the fraction: 1,572,864 bytes show as "1.50 Mb".
    snprintf(ssize, sizeof ssize, "%.2f Mb", bytes / 1024 / 1024);
    WinSetDlgItemText(hwnd, IDC_SIZE, ssize);
}

// Drives is in ascending order and the list sorts the same way, so an item's index equals its
// letter's position in Drives. ChooseStartDrive relies on this.
void FillDrives(HWND hwnd) {
    WinSendDlgItemMsg(hwnd, IDC_DRIVE, EM_SETTEXTLIMIT, MPFROMSHORT(1), MPVOID);
    WinSendDlgItemMsg(hwnd, IDC_DRIVE, LM_DELETEALL, MPVOID, MPVOID);
    for (const char* d = Drives; *d; d++) {
        ssize[0] = *d;
        ssize[1] = '\0';
        WinSendDlgItemMsg(hwnd, IDC_DRIVE, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING),
                          MPFROMP(ssize));
    }
}

// The directory of a drive item: its letter, ":" and "\".
void UseDrive(HWND hwnd, SHORT index) {
    WinSendDlgItemMsg(hwnd, IDC_DRIVE, LM_QUERYITEMTEXT, MPFROM2SHORT(index, sizeof ssize),
                      MPFROMP(ssize));
    // Writing from index 1 keeps just the letter: "d" becomes "d:\", which fits both ssize and
    // InstDir.
    ssize[1] = ':';
    ssize[2] = '\\';
    ssize[3] = '\0';
    WinSetDlgItemText(hwnd, IDC_DIRECTORY, ssize);
    strcpy(InstDir, ssize);
}

// Before the user can act, the entry field, the drive list and InstDir
// name the same directory: InstDir's drive when it exists, else the first.
void ChooseStartDrive(HWND hwnd) {
    // With no drive found there is nothing to select, so Start is disabled and InstDir keeps its
    // value.
    if (!Drives[0]) {
        WinEnableWindow(WinWindowFromID(hwnd, IDC_START), FALSE);
        return;
    }
    const char* found = strchr(Drives, tolower(static_cast<unsigned char>(InstDir[0])));
    // For InstDir "D:\" and Drives "cde" the index is 1. An empty InstDir needs its own test,
    // because strchr looking for a null character finds the terminator and would give an index
    // past the last item.
    SHORT index = (InstDir[0] && found) ? static_cast<SHORT>(found - Drives) : 0;
    WinSendDlgItemMsg(hwnd, IDC_DRIVE, LM_SELECTITEM, MPFROMSHORT(index), MPFROMSHORT(TRUE));
    UseDrive(hwnd, index);
}

void DriveChosen(HWND hwnd) {
    MRESULT mr =
        WinSendDlgItemMsg(hwnd, IDC_DRIVE, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID);
    SHORT index = static_cast<SHORT>(SHORT1FROMMR(mr));
    // Without a selection the field and InstDir stay as they are.
    if (index != LIT_NONE) {
        UseDrive(hwnd, index);
    }
}

// The files are there, so a merge that did not happen must not pass for
// one: the user would boot without the kit's directives.
void ReportConfigSysFailure(HWND hwnd, int update) {
    std::string text = update ? "The files are installed, but the kit's directives are not in "
                                "CONFIG.SYS, which is as it was.\n\n"
                              : "The files are installed, but there is no proposal in "
                                "CONFIG.VOK.\n\n";
    text += ConfigSysFailure();
    WinMessageBox(HWND_DESKTOP, hwnd, text.c_str(), "CONFIG.SYS not updated", 0,
                  MB_OK | MB_WARNING | MB_MOVEABLE);
}

// Non-zero when the archives were extracted and CONFIG.SYS was updated.
int Install(HWND hwnd) {
    if (!CheckArchives(hwnd)) {
        return 0;
    }
    ULONG result =
        WinDlgBox(HWND_DESKTOP, hwnd, InstallingDlgProc, NULLHANDLE, IDD_INSTALLING, nullptr);
    // A dialog that could not even be loaded extracted nothing.
    if (result == 0 || result == DID_ERROR || !WaitForConfigSys(hwnd)) {
        return 0;
    }
    int update = WinSendDlgItemMsg(hwnd, IDC_UPDATECONFIG, BM_QUERYCHECK, MPVOID, MPVOID) ? 1 : 0;
    if (update) {
        WinQueryDlgItemText(hwnd, IDC_DIRECTORY, sizeof InstDir, InstDir);
    }
    if (ModifyConfigSys(InstDir, update) != 0) {
        ReportConfigSysFailure(hwnd, update);
        return 0;
    }
    return 1;
}

}  // namespace

int LastInstallationFailed() {
    return lastFailed;
}

MRESULT EXPENTRY InstallDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_INITDLG:
            ShowSize(hwnd);
            WinSendDlgItemMsg(hwnd, IDC_UPDATECONFIG, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
            FillDrives(hwnd);
            ChooseStartDrive(hwnd);
            return 0;

        case WM_CONTROL:
            if (SHORT1FROMMP(mp1) == IDC_DRIVE && SHORT2FROMMP(mp1) == CBN_LBSELECT) {
                DriveChosen(hwnd);
                return 0;
            }
            break;

        case WM_COMMAND:
            switch (SHORT1FROMMP(mp1)) {
                case IDC_PACKAGES:
                    WinDlgBox(HWND_DESKTOP, hwnd, PackagesDlgProc, NULLHANDLE, IDD_PACKAGES,
                              nullptr);
                    ShowSize(hwnd);
                    break;
                case IDC_START:
                    lastFailed = !Install(hwnd);
                    ShowSize(hwnd);
                    break;
                case DID_CANCEL:
                    WinDismissDlg(hwnd, 1);
                    break;
            }
            return 0;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
