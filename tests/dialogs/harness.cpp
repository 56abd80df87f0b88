/*
 * Turns lists of items into registered dialog resources and runs them modally under a procedure
 * that records their notices. A test queues its steps first and then passes the id from
 * AddTemplate to RunDialog; the steps act while WinDlgBox is running, and results are checked
 * after it returns. The notice log is one list for the whole program: SetUp empties it but
 * RunDialog does not, so several dialogs in one test add to the same log.
 */
#include "harness.h"

#include <deque>
#include <memory>

void DialogTest::SetUp() {
    hab_ = WinInitialize(0);
    ASSERT_NE(hab_, NULLHANDLE);
    hmq_ = WinCreateMsgQueue(hab_, 0);
    Notices().clear();
}

void DialogTest::TearDown() {
    // Steps may hold references to locals of the test that has just ended, so they go before
    // anything else.
    pm::ClearIdleSteps();
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
}

ULONG AddTemplate(std::vector<DLGITEM> items) {
    static ULONG nextId = 5000;
    // The resource points to the template and the template to its items. A deque does not move its
    // elements when it grows at the end, so these pointers stay valid; a vector would break them.
    static std::deque<std::vector<DLGITEM>> itemLists;
    static std::deque<DLGTEMPLATE> templates;
    static std::deque<RESOURCE> resources;
    itemLists.push_back(std::move(items));
    templates.push_back({itemLists.back().data(), static_cast<ULONG>(itemLists.back().size())});
    resources.push_back({RT_DIALOG, nextId, &templates.back(), sizeof(DLGTEMPLATE)});
    PmAddResources(&resources.back(), 1);
    return nextId++;
}

DLGITEM Frame(const char* title, SHORT cx, SHORT cy) {
    return {WC_FRAME,
            title,
            100,
            20,
            20,
            cx,
            cy,
            FS_DLGBORDER | WS_CLIPSIBLINGS | WS_SAVEBITS | WS_VISIBLE,
            FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER};
}

DLGITEM Item(PCSZ cls, const char* text, ULONG id, SHORT x, SHORT y, SHORT cx, SHORT cy,
             ULONG style) {
    return {cls, text, id, x, y, cx, cy, static_cast<ULONG>(style | WS_VISIBLE), 0};
}

ULONG RunDialog(ULONG id, PFNWP proc, HWND owner) {
    ULONG result =
        WinDlgBox(HWND_DESKTOP, owner, proc ? proc : LoggingDlgProc, NULLHANDLE, id, nullptr);
    pm::ClearIdleSteps();
    return result;
}

std::vector<Notice>& Notices() {
    static std::vector<Notice> notices;
    return notices;
}

MRESULT EXPENTRY LoggingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CONTROL || msg == WM_COMMAND) {
        // WM_CONTROL carries the id and the notice code together in mp1. For WM_COMMAND the code
        // comes from mp2 and is the source of the command.
        Notices().push_back(
            {msg, SHORT1FROMMP(mp1), msg == WM_CONTROL ? SHORT2FROMMP(mp1) : SHORT1FROMMP(mp2)});
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

USHORT FocusId() {
    return WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID);
}

HWND Control(const char* dialogTitle, ULONG id) {
    return WinWindowFromID(pm::FindWindowByTitle(dialogTitle), id);
}

HWND CreateMainWindow(const char* title) {
    FRAMECDATA fcd{sizeof(FRAMECDATA), FCF_TITLEBAR | FCF_SIZEBORDER, NULLHANDLE, 0};
    return WinCreateWindow(HWND_DESKTOP, WC_FRAME, title, WS_VISIBLE, 50, 50, 400, 300, NULLHANDLE,
                           HWND_TOP, 1, &fcd, nullptr);
}
