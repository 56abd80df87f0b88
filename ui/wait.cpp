/*
 * Waits for CONFIG.SYS by polling ConfigSysBusy, first on the calling thread and then, behind a
 * dialog, on a second thread that posts a message when the file is free. The dialog counter and
 * the running flag are shared by both threads, hence atomic.
 */
#include "ui/wait.h"

#include <atomic>

#include "config/config.h"
#include "pm/runtime.h"
#include "resources/ids.h"

namespace {

// Posted by the watching thread once CONFIG.SYS is free.
const ULONG WM_CONFIGSYSFREE = WM_USER + 1;
// Five sleeps of 50 ms give about a quarter of a second before the dialog appears.
const ULONG kUnseenTries = 5;
const ULONG kTryInterval = 50;

// Each dialog's watcher posts only while its dialog is the one waiting. A
// dialog that goes waits for its watcher to end, so that none outlives it.
std::atomic<unsigned> waitingDialog{0};
std::atomic<bool> watcherRunning{false};

struct watch {
    HWND window;
    unsigned dialog;
};

void WatchProc(void* arg) {
    // The thread owns the heap block once started, so it copies and frees it at once.
    watch w = *static_cast<watch*>(arg);
    delete static_cast<watch*>(arg);
    while (waitingDialog == w.dialog && ConfigSysBusy()) {
        DosSleep(kTryInterval);
    }
    // The loop also ends when the dialog has gone, and then nothing may be posted.
    if (waitingDialog == w.dialog) {
        WinPostMsg(w.window, WM_CONFIGSYSFREE, MPVOID, MPVOID);
    }
    watcherRunning = false;
}

void StartWatching(HWND hwnd) {
    auto* w = new watch{hwnd, ++waitingDialog};
    // Set before the thread starts, so StopWatching cannot miss a watcher that is just beginning.
    watcherRunning = true;
    if (_beginthread(WatchProc, nullptr, 65536, w) == -1) {
        watcherRunning = false;
        delete w;
        WinDismissDlg(hwnd, DID_OK);
    }
}

void StopWatching() {
    // The new number must come first: it ends the watcher's loop even while CONFIG.SYS is still
    // busy, which the wait below depends on.
    ++waitingDialog;
    while (watcherRunning) {
        DosSleep(1);
    }
}

}  // namespace

bool WaitForConfigSys(HWND hwndOwner) {
    for (ULONG tries = 0; ConfigSysBusy(); tries++) {
        if (tries == kUnseenTries) {
            return WinDlgBox(HWND_DESKTOP, hwndOwner, WaitDlgProc, NULLHANDLE, IDD_WAITCONFIG,
                             nullptr) == DID_OK;
        }
        DosSleep(kTryInterval);
    }
    return true;
}

MRESULT EXPENTRY WaitDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_INITDLG:
            StartWatching(hwnd);
            return 0;

        case WM_CONFIGSYSFREE:
            WinDismissDlg(hwnd, DID_OK);
            return 0;

        case WM_COMMAND:
            if (SHORT1FROMMP(mp1) == DID_CANCEL) {
                WinDismissDlg(hwnd, DID_CANCEL);
            }
            return 0;

        case WM_DESTROY:
            StopWatching();
            break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
