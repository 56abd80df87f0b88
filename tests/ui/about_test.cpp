#include "ui/about.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "resources/ids.h"
#include "support.h"

namespace {

const char kAbout[] = "About VOK Installer";

const std::vector<std::string> kItems = {
    "- Bind with dll",
    "- When finishing install, return to main window and display dialog box with install info",
    "- Make multiple item moves work in the Packages Dialog",
    "- Cancel button in the Installing... dialog doesn't do a thing (yet)",
    "- Add an VOK bitmap and icon",
    "- Add disk space available on selected drive",
    "- Install via ftp button",
    "- Clean up resource files",
};

// A line end at the very end adds no empty line here, so a text with one and a text without give
// the same lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line, '\n');) {
        lines.push_back(line);
    }
    return lines;
}

ULONG RunAbout() {
    // Queued behind the caller's steps; if it has to end the dialog, the result is DID_ERROR and
    // not the expected 1.
    DismissIfOpen(kAbout);
    ULONG result =
        WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, AboutDlgProc, NULLHANDLE, IDD_ABOUT, nullptr);
    // Steps still queued could otherwise run in the next dialog.
    pm::ClearIdleSteps();
    return result;
}

TEST(TodoList, IsTheEightItemsOnePerLine) {
    // 346 characters in the eight items and 7 line ends between them make 353.
    EXPECT_EQ(std::strlen(todolist), 353u);
    EXPECT_EQ(Lines(todolist), kItems);
    EXPECT_NE(todolist[std::strlen(todolist) - 1], '\n');
}

struct Closer {
    const char* name;
    void (*press)(HWND dlg);
};

void PrintTo(const Closer& c, std::ostream* os) {
    *os << c.name;
}

const Closer kClosers[] = {
    {"OkButton", [](HWND dlg) { pm::ClickControl(dlg, DID_OK); }},
    {"Enter", [](HWND) { pm::InjectKey(VK_NEWLINE); }},
    {"Esc", [](HWND) { pm::InjectKey(VK_ESC); }},
};

class AboutClosers : public ::testing::TestWithParam<Closer> {};

TEST_P(AboutClosers, CloseTheDialogWithOne) {
    WindowSystem system;
    WhenShown(kAbout, GetParam().press);
    EXPECT_EQ(RunAbout(), 1u);
    EXPECT_EQ(pm::FindWindowByTitle(kAbout), NULLHANDLE);
}

INSTANTIATE_TEST_SUITE_P(Ways, AboutClosers, ::testing::ValuesIn(kClosers),
                         [](const auto& info) { return std::string(info.param.name); });

// Every opening fills the field afresh with the same text, which typing,
// deleting and pasting cannot change.
TEST(AboutDialog, ShowsTheTodoListReadOnly) {
    WindowSystem system;
    for (int opening = 0; opening < 2; opening++) {
        WhenShown(kAbout, [](HWND dlg) {
            HWND field = WinWindowFromID(dlg, IDC_TODOLIST);
            EXPECT_EQ(Lines(pm::WindowText(field)), kItems);
            // The click gives the field the focus, so that the keys reach it.
            pm::ClickControl(dlg, IDC_TODOLIST);
            pm::InjectText("typed");
            pm::InjectKey(VK_BACKSPACE);
            pm::InjectKey(VK_DELETE);
            pm::InjectKey(VK_INSERT, KC_SHIFT);
        });
        // A step of its own, so that the loop can handle the injected keys before the text is
        // read.
        WhenShown(kAbout, [](HWND dlg) {
            EXPECT_EQ(pm::WindowText(WinWindowFromID(dlg, IDC_TODOLIST)), todolist);
            pm::InjectKey(VK_ESC);
        });
        EXPECT_EQ(RunAbout(), 1u) << "opening " << opening;
    }
}

}  // namespace
