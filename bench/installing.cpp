// The installer's own extraction path on its own: the Installing dialog,
// with its worker threads and unzip.exe, run over the packages of a setup
// script file, so that kits larger than the built-in one can be timed.
//
//   vok-installing SETUP_SCRIPT DIRECTORY
//
// Ends with status 0 when the dialog reports every archive extracted.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "installation/percent.h"
#include "installation/spawn.h"
#include "resources/ids.h"
#include "ui/vokinst.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vok-installing SETUP_SCRIPT DIRECTORY\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    std::vector<char> script((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
    if (!file || script.empty()) {
        std::fprintf(stderr, "vok-installing: cannot read %s\n", argv[1]);
        return 2;
    }
    what.LoadPackages(script.data(), static_cast<ulong32>(script.size()));
    std::snprintf(InstDir, sizeof InstDir, "%s", argv[2]);

    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    RegisterPercentBarClass(hab);
    ULONG result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, InstallingDlgProc, NULLHANDLE,
                             IDD_INSTALLING, nullptr);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return result == 1 ? 0 : 1;
}
