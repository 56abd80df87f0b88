#include "installation/spawn.h"

#include <string>

#include "catalogue/package.h"
#include "installation/percent.h"
#include "resources/ids.h"
#include "ui/vokinst.h"

namespace {

// One queued package; the catalogue owns the record.
class pinfo {
  public:
    pinfo() : package(nullptr), next(nullptr) {}
    pack* package;
    pinfo* next;
};

// The request a worker reads; filled again only after its completion
// message has arrived, so it needs no lock.
struct request {
    const char* archive;
    const char* directory;
    HWND window;
};

request toinst;

// The extractor's "finished with warnings" (1) still extracted everything.
bool Extracted(LONG status) {
    return status == 0 || status == 1;
}

void Append(pinfo*& head, pinfo*& tail, pack* package) {
    pinfo* node = new pinfo;
    node->package = package;
    if (tail) {
        tail->next = node;
    } else {
        head = node;
    }
    tail = node;
}

pinfo* BuildQueue(unsigned long long& total) {
    pinfo* head = nullptr;
    pinfo* tail = nullptr;
    for (pack* p = what.GetFirstRequired(); p; p = what.GetNextRequired()) {
        Append(head, tail, p);
        total += p->GetSize();
    }
    for (pack* p = what.GetFirstOptional(); p; p = what.GetNextOptional()) {
        if (p->IsSelected()) {
            Append(head, tail, p);
            total += p->GetSize();
        }
    }
    return head;
}

// Starts the node's archive; a worker that cannot start reports itself as
// a failed archive, so the run goes on.
void Start(HWND hwnd, pinfo* node) {
    WinSetWindowText(WinWindowFromID(hwnd, IDC_PACKAGETEXT), node->package->GetDescription());
    if (SpawnInstall(hwnd, node->package->GetFileName(), InstDir) == -1) {
        WinPostMsg(hwnd, WM_ARCHIVEFINISHED, MPFROMLONG(-1), MPVOID);
    }
}

// The bar counts in signed 32-bit numbers: a kit of 2 GiB or more is sent
// in units of 2, 4, ... bytes, so that its total still fits.
int BarShift(unsigned long long total) {
    int shift = 0;
    while ((total >> shift) > 0x7fffffffULL) {
        ++shift;
    }
    return shift;
}

void SendToBar(HWND hwnd, ULONG msg, unsigned long long bytes, int shift) {
    WinSendDlgItemMsg(hwnd, IDC_PERCENTBAR, msg, MPFROMLONG(static_cast<ULONG>(bytes >> shift)),
                      MPVOID);
}

// CONFIG.SYS must never name files that a power cut could still take away.
bool SavedToDisk(HWND hwnd) {
    if (DosSyncDrive(InstDir) == NO_ERROR) {
        return true;
    }
    WinMessageBox(HWND_DESKTOP, hwnd,
                  "The extracted files could not all be written to the disk.\n"
                  "CONFIG.SYS has not been changed.",
                  "Installation failed", 0, MB_OK | MB_ERROR | MB_MOVEABLE);
    return false;
}

void ReportFailures(HWND hwnd, const std::string& failed) {
    std::string text =
        "These archives could not be extracted:\n" + failed + "\nCONFIG.SYS has not been changed.";
    WinMessageBox(HWND_DESKTOP, hwnd, text.c_str(), "Installation failed", 0,
                  MB_OK | MB_ERROR | MB_MOVEABLE);
}

}  // namespace

int SpawnInstall(HWND hwnd, const char* file, const char* dir) {
    toinst.window = hwnd;
    toinst.archive = file;
    toinst.directory = dir;
    return _beginthread(InstallProc, nullptr, 65536, &toinst);
}

void InstallProc(void* arg) {
    request* r = static_cast<request*>(arg);
    int status = spawnl(P_WAIT, "unzip.exe", "unzip.exe", r->archive, "-d", r->directory, nullptr);
    WinPostMsg(r->window, WM_ARCHIVEFINISHED, MPFROMLONG(status), MPVOID);
    _endthread();
}

MRESULT EXPENTRY InstallingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    static pinfo* pcurr = nullptr;
    static unsigned long long total = 0;
    static unsigned long long done = 0;
    static std::string failed;

    switch (msg) {
        case WM_INITDLG:
            total = 0;
            done = 0;
            failed.clear();
            pcurr = BuildQueue(total);
            if (!pcurr) {
                WinDismissDlg(hwnd, 0);
                return 0;
            }
            SendToBar(hwnd, PBM_SETTOTAL, total, BarShift(total));
            Start(hwnd, pcurr);
            return 0;

        case WM_ARCHIVEFINISHED: {
            if (!Extracted(LONGFROMMP(mp1))) {
                failed += std::string("  ") + pcurr->package->GetFileName() + "\n";
            }
            done += pcurr->package->GetSize();
            SendToBar(hwnd, PBM_SETDONE, done, BarShift(total));
            pinfo* finished = pcurr;
            pcurr = pcurr->next;
            delete finished;
            if (pcurr) {
                Start(hwnd, pcurr);
            } else if (failed.empty()) {
                WinDismissDlg(hwnd, SavedToDisk(hwnd) ? 1 : 0);
            } else {
                ReportFailures(hwnd, failed);
                WinDismissDlg(hwnd, 0);
            }
            return 0;
        }

        case WM_COMMAND:
            // The run cannot be interrupted: even "Cancel" is consumed.
            return 0;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
