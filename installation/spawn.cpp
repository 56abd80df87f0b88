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
    // Both strings are borrowed, so they must stay valid until the worker's extractor has been
    // started.
    const char* archive;
    const char* directory;
    HWND window;
};

request toinst;

// The extractor's "finished with warnings" (1) still extracted everything.
bool Extracted(LONG status) {
    return status == 0 || status == 1;
}

// The folder the archives are read from, as the user knows it.
std::string StartFolder() {
    char folder[4096];
    return DosQueryStartFolder(folder, sizeof folder) == NO_ERROR ? folder : ".";
}

// The drive path and, where it has one, its host folder.
std::string Shown(const char* dir) {
    char host[4096];
    if (DosQueryHostPath(dir, host, sizeof host) != NO_ERROR) {
        return dir;
    }
    return std::string(dir) + " (" + host + ")";
}

// Why an archive was not extracted, in the words unzip.exe starts its
// message with for the same status.
std::string Reason(LONG status, const char* dir) {
    switch (status) {
        case -1:
            return "unzip.exe could not be started, or was ended by a signal";
        case 2:
            return "damaged";
        case 3:
            return "damaged: its directory cannot be read";
        case 9:
            return "not found, or not a zip archive";
        case 10:
            return "refused: the folder is outside the drives";
        case 11:
            return "refused as unsafe";
        case 50:
            return "no room or no right to write in " + Shown(dir);
        case 51:
            return "damaged: it ends early";
        case 81:
            return "unsupported method, or encrypted";
    }
    return "unzip.exe ended with status " + std::to_string(status);
}

// The first node sets head as well as tail; later ones are linked behind tail, which keeps the
// order of the calls.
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

// The required packages, then the selected optional ones, in catalogue order.
template <typename Visit>
void ForEachQueued(Visit visit) {
    for (pack* p = what.GetFirstRequired(); p; p = what.GetNextRequired()) {
        visit(p);
    }
    for (pack* p = what.GetFirstOptional(); p; p = what.GetNextOptional()) {
        if (p->IsSelected()) {
            visit(p);
        }
    }
}

pinfo* BuildQueue(unsigned long long& total) {
    pinfo* head = nullptr;
    pinfo* tail = nullptr;
    ForEachQueued([&](pack* p) {
        Append(head, tail, p);
        total += p->GetSize();
    });
    return head;
}

// Why the extractor could not even open the archive, or "" when it can. It
// may be a link the user made, as the extractor follows one; a FIFO in its
// place is never waited on, so the check cannot hang.
std::string Unreadable(const char* archive) {
    char host[4096];
    char target[4096];
    if (DosQueryHostPath(archive, host, sizeof host) != NO_ERROR ||
        DosQueryHostTarget(host, "/", nullptr, target, sizeof target) != NO_ERROR) {
        return "not found";
    }
    HHOSTFILE file = NULLHANDLE;
    ULONG size = 0;
    switch (DosOpenHostFile(target, ULONG(-1), &file, &size)) {
        case NO_ERROR:
            DosCloseHostFile(file);
            return "";
        case ERROR_FILE_TOO_LARGE:  // larger than a size can say, but there
            return "";
        case ERROR_FILE_NOT_FOUND:
            return "not found";
        case ERROR_NOT_A_FILE:
            return "not a file";
    }
    return "cannot be read";
}

// Starts the node's archive; a worker that cannot start reports itself as
// a failed archive, so the run goes on.
void Start(HWND hwnd, pinfo* node) {
    WinSetWindowText(WinWindowFromID(hwnd, IDC_PACKAGETEXT), node->package->GetDescription());
    // The failure is posted, not handled here, so this call returns before the dialog procedure
    // deletes the node and starts the next.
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
    std::string text = "These archives could not be extracted into " + std::string(InstDir) +
                       ":\n" + failed + "\nThe archives were read from " + StartFolder() +
                       ".\nCONFIG.SYS has not been changed.";
    WinMessageBox(HWND_DESKTOP, hwnd, text.c_str(), "Installation failed", 0,
                  MB_OK | MB_ERROR | MB_MOVEABLE);
}

}  // namespace

int CheckArchives(HWND hwndOwner) {
    std::string missing;
    ForEachQueued([&](pack* p) {
        std::string why = Unreadable(p->GetFileName());
        if (!why.empty()) {
            missing += std::string("  ") + p->GetFileName() + ": " + why + "\n";
        }
    });
    if (missing.empty()) {
        return 1;
    }
    std::string text = "The installation has not started: these archives of the kit are not in " +
                       StartFolder() + ", or cannot be read:\n" + missing +
                       "\nStart the installer in the folder that holds the kit's archives. "
                       "Nothing has been extracted, and CONFIG.SYS has not been changed.";
    WinMessageBox(HWND_DESKTOP, hwndOwner, text.c_str(), "Archives missing", 0,
                  MB_OK | MB_ERROR | MB_MOVEABLE);
    return 0;
}

int SpawnInstall(HWND hwnd, const char* file, const char* dir) {
    // The request must be complete before the thread begins, since the worker may read it at once.
    toinst.window = hwnd;
    toinst.archive = file;
    toinst.directory = dir;
    return _beginthread(InstallProc, nullptr, 65536, &toinst);
}

void InstallProc(void* arg) {
    request* r = static_cast<request*>(arg);
    // P_WAIT blocks this worker until the extractor ends, while the dialog's thread goes on
    // handling messages.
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
            LONG status = LONGFROMMP(mp1);
            if (!Extracted(status)) {
                failed += std::string("  ") + pcurr->package->GetFileName() + ": " +
                          Reason(status, InstDir) + "\n";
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
