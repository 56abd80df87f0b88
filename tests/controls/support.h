// A window system per test with a plain parent window that logs what its
// controls tell it, and helpers that find where a control drew something.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pixels.h"
#include "pm/pm.h"

// A WM_CONTROL, WM_VSCROLL or WM_HSCROLL that reached the parent.
struct Notice {
    ULONG msg;
    USHORT id;
    USHORT code;     // the notice, or the SB_* command
    SHORT position;  // scroll messages: the position reported
};

class ControlTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    HWND Create(PCSZ cls, ULONG style, LONG x, LONG y, LONG cx, LONG cy, ULONG id, PCSZ text = "");
    // Runs every waiting message, injected input included.
    void Pump();
    // Clicks the down arrow at the foot of a vertical scroll bar.
    void ClickDownArrow(HWND verticalBar);
    // Takes the notices of this kind out of the log.
    std::vector<Notice> TakeNotices(ULONG msg, USHORT code);
    void ClearNotices();

    HAB hab = NULLHANDLE;
    HMQ hmq = NULLHANDLE;
    HWND parent = NULLHANDLE;
};

// Sends a message to a control and returns the result as a signed number.
LONG Send(HWND hwnd, ULONG msg, MPARAM mp1 = MPVOID, MPARAM mp2 = MPVOID);

void InsertItems(HWND list, const std::vector<std::string>& texts, SHORT where);
std::vector<std::string> ItemTexts(HWND list);
std::vector<LONG> SelectedIndexes(HWND list);

struct Drawn {
    bool found;
    LONG x, y;  // the text's baseline start, in the window's coordinates
};
// Repaints the window and reports where it drew this exact text.
Drawn WhereDrawn(HWND hwnd, const std::string& text);
// Every text the window draws when repainted, in drawing order.
std::vector<std::string> DrawnTexts(HWND hwnd);

// A visible child (or desktop window, for hwnd HWND_DESKTOP) of this class
// whose style has all of styleBits.
HWND FindChild(HWND hwnd, PCSZ cls, ULONG styleBits = 0);
