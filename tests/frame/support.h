// A frame window with a recording client, and helpers that drive it the
// way a user would.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pm/pm.h"

namespace frametest {

constexpr ULONG kMainFlags = 0x4C3F;  // title bar, system menu, menu, sizing border, min/max
constexpr ULONG kResources = 1;
constexpr PCSZ kClientClass = "FrameTestClient";

// Menu 1: "~File" (100) with "~Install..." 101, a separator, the disabled
// "~Options" 103 and "~Exit" 102; then "~About" 200 on the bar itself.
// Icon 1: a red square with a blue rim.

struct Command {
    USHORT id, source, mouse;
    bool operator==(const Command& o) const {
        return id == o.id && source == o.source && mouse == o.mouse;
    }
};
std::ostream& operator<<(std::ostream& os, const Command& c);

// What the client saw.
struct ClientLog {
    std::vector<Command> commands;
    std::vector<POINTL> sizes;  // WM_SIZE: the new size
    int closes = 0;
    int clicks = 0;
    std::string chars;  // characters typed without Alt
};
extern ClientLog clientLog;

class FrameTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    HWND CreateMain(ULONG flags = kMainFlags, PCSZ title = "Frame Test");
    // A frame without client, as a dialog has, shown and active.
    HWND CreateBareFrame(ULONG flags, LONG cx, LONG cy);
    HWND Part(ULONG id) const { return WinWindowFromID(frame, id); }

    // Runs each step once the input of the step before has been handled,
    // then ends the message loop (setting fallbackQuit) unless something
    // else ended it first.
    void Run(const std::vector<std::function<void()>>& steps);

    HAB hab = NULLHANDLE;
    HMQ hmq = NULLHANDLE;
    HWND frame = NULLHANDLE;
    HWND client = NULLHANDLE;
    bool fallbackQuit = false;
};

SWP PosOf(HWND hwnd);
// The visible drop-down a menu has open, or NULLHANDLE.
HWND OpenDropDown(HWND menu);
// A point inside the text as the window draws it, found by repainting the
// window with the text log on.
POINTL TextSpot(HWND hwnd, const std::string& text);
// Every text the window draws.
std::vector<std::string> TextsOf(HWND hwnd);
ULONG RgbOf(LONG colourIndex);

}  // namespace frametest
