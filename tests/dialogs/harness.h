// A window system per test, dialog templates registered on the fly, steps
// that run inside modal loops, and a log of what dialogs receive.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pm/pm.h"
#include "steps.h"

class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    HAB hab_ = NULLHANDLE;
    HMQ hmq_ = NULLHANDLE;
};

// Registers a template under a fresh resource id and returns the id. The
// items are kept for the rest of the test program.
ULONG AddTemplate(std::vector<DLGITEM> items);

DLGITEM Frame(const char* title, SHORT cx = 200, SHORT cy = 120);
DLGITEM Item(PCSZ cls, const char* text, ULONG id, SHORT x, SHORT y, SHORT cx, SHORT cy,
             ULONG style);

// Runs the dialog modally; steps still queued when it ends are dropped, so
// that they cannot reach the next dialog.
ULONG RunDialog(ULONG id, PFNWP proc = nullptr, HWND owner = HWND_DESKTOP);

// What the logging dialog procedure saw: WM_COMMAND ids and WM_CONTROL
// (id, notice) pairs, in order.
struct Notice {
    ULONG msg;
    USHORT id;
    USHORT code;
    bool operator==(const Notice& o) const { return msg == o.msg && id == o.id && code == o.code; }
};
std::vector<Notice>& Notices();
// Logs WM_CONTROL and passes everything to WinDefDlgProc.
MRESULT EXPENTRY LoggingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

USHORT FocusId();
HWND Control(const char* dialogTitle, ULONG id);
// A visible top-level frame with a title bar, standing in for a program's
// main window.
HWND CreateMainWindow(const char* title);
