#include "ui/vokinst.h"

#include <csignal>
#include <cstdio>
#include <string>

#include "installation/percent.h"
#include "resources/ids.h"
#include "ui/about.h"
#include "ui/install.h"

Packages what;
char InstDir[400] = "D:\\";
char Drives[27] = "";

namespace {

ULONG flFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON |
                     FCF_MAXBUTTON | FCF_SHELLPOSITION | FCF_TASKLIST | FCF_ICON;
const char szClientClass[] = "VokInst";
const char szTitle[] = "VOK Installer - Beta 1";
char szClientMsg[] = "Welcome to the VOK software installer";

LONG cxChar, cyChar, cyDesc;
LONG cyClient;

// The exit status when the program cannot start: a setting is refused, or
// there is no display; a line on standard error has said which.
const int kCannotStart = 2;
// The exit status after an installation that failed or could not start, so
// that a run without anyone watching can tell.
const int kInstallationFailed = 4;

// Without PM_DRIVES the drives are folders of the user's own, and a boot
// drive made there gets a small CONFIG.SYS to merge into.
PCSZ SeedConfigSys(CHAR drive) {
    static std::string text;
    const std::string d(1, drive);
    text = "LIBPATH=.;" + d + ":\\OS2\\DLL;" + d + ":\\OS2\\MDOS;" + d + ":\\;\r\n" +
           "SET PATH=" + d + ":\\OS2;" + d + ":\\OS2\\SYSTEM;" + d + ":\\OS2\\APPS;" + d +
           ":\\;\r\n" + "SET DPATH=" + d + ":\\OS2;" + d + ":\\OS2\\SYSTEM;" + d + ":\\OS2\\APPS;" +
           d + ":\\;\r\n" + "SET BOOKSHELF=" + d + ":\\OS2\\BOOK;\r\n";
    return text.c_str();
}

// D: beside the boot drive, so that the default target is not the boot drive.
const DRIVESETUP kDriveSetup = {"vok-drives", "config.sys", SeedConfigSys, "d"};

}  // namespace

const PROGRAMINFO ProgramInfo = {
    "vokinst",
    VOK_VERSION,
    "Installs the VOK software kit from its zip archives, in a window or driven by a script.",
    "the folder that holds the kit's archives",
    "  4  the last installation failed or could not start: an archive was missing,\n"
    "     could not be extracted, or CONFIG.SYS was not updated\n",
};

namespace {

// Drives A: and B: are never probed. The current drive is put back, so the
// archives are found where the program was started.
void ProbeDrives() {
    ULONG current = 0;
    ULONG logical = 0;
    DosQueryCurrentDisk(&current, &logical);
    int count = 0;
    for (ULONG drive = 3; drive <= 26; drive++) {
        if (DosSetDefaultDisk(drive) == NO_ERROR) {
            Drives[count++] = static_cast<char>(drive + 0x60);
        }
    }
    Drives[count] = '\0';
    DosSetDefaultDisk(current);
}

void MeasureFont(HWND hwnd) {
    FONTMETRICS fm;
    HPS hps = WinGetPS(hwnd);
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    WinReleasePS(hps);
    cxChar = fm.lAveCharWidth;
    cyChar = fm.lMaxBaselineExt;
    cyDesc = fm.lMaxDescender;
}

// The script's memory stays allocated until the program ends; a program
// without it simply has an empty catalogue.
void LoadSetupScript() {
    PVOID script = nullptr;
    if (DosGetResource(NULLHANDLE, RT_USER, ID_SETUPSCRIPT, &script) != NO_ERROR) {
        return;
    }
    ULONG size = 0;
    ULONG flags = 0;
    DosQueryMem(script, &size, &flags);
    what.LoadPackages(static_cast<char*>(script), size);
}

void Paint(HWND hwnd) {
    HPS hps = WinBeginPaint(hwnd, nullptr, nullptr);
    GpiErase(hps);
    POINTL ptl = {cxChar, cyClient - cyChar + cyDesc};
    GpiCharStringAt(hps, &ptl, sizeof szClientMsg - 1, szClientMsg);
    WinEndPaint(hps);
}

void Command(HWND hwnd, USHORT id) {
    switch (id) {
        case IDM_INSTALL:
            WinDlgBox(HWND_DESKTOP, hwnd, InstallDlgProc, NULLHANDLE, IDD_INSTALL, nullptr);
            break;
        case IDM_EXIT:
            WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
            break;
        case IDM_ABOUT:
            WinDlgBox(HWND_DESKTOP, hwnd, AboutDlgProc, NULLHANDLE, IDD_ABOUT, nullptr);
            break;
    }
}

}  // namespace

MRESULT EXPENTRY ClientWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_CREATE:
            MeasureFont(hwnd);
            LoadSetupScript();
            return 0;

        case WM_SIZE:
            cyClient = SHORT2FROMMP(mp2);
            return 0;

        case WM_PAINT:
            Paint(hwnd);
            return 0;

        case WM_ERASEBACKGROUND:
            return MRFROMLONG(TRUE);

        case WM_COMMAND:
            Command(hwnd, SHORT1FROMMP(mp1));
            return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

int main() {
    // Under a file-size limit a write fails as on a full disk, and the
    // failure is reported, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    if (DosSetupDrives(&kDriveSetup) != NO_ERROR) {
        return kCannotStart;
    }
    HAB hab = WinInitialize(0);
    if (hab == NULLHANDLE) {
        return kCannotStart;
    }
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, szClientClass, ClientWndProc, CS_SIZEREDRAW, 0);
    RegisterPercentBarClass(hab);
    ProbeDrives();

    HWND hwndClient = NULLHANDLE;
    HWND hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flFrameFlags, szClientClass,
                                        szTitle, 0, NULLHANDLE, ID_RESOURCES, &hwndClient);
    if (hwndFrame) {
        QMSG qmsg;
        while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
            WinDispatchMsg(hab, &qmsg);
        }
        WinDestroyWindow(hwndFrame);
    } else {
        std::fprintf(stderr, "the main window could not be created\n");
    }
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    if (!hwndFrame) {
        return kCannotStart;
    }
    return LastInstallationFailed() ? kInstallationFailed : 0;
}
