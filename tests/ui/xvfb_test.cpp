// The real program in a real window: each display driver on an X server of
// its own, worked by xdotool as a person would.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "pm/pm.h"
#include "process.h"
#include "resources/ids.h"
#include "scopedenv.h"
#include "tempdir.h"
#include "x11_close.h"
#include "x11_image.h"
#include "xserver.h"

namespace {

const char kTitle[] = "VOK Installer - Beta 1";

class RealWindow : public ::testing::TestWithParam<std::string> {};

TEST_P(RealWindow, AboutOpensAndClosesAndExitEndsWithZero) {
    XServer x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    TempDir dir("vokui");
    std::filesystem::create_directory(dir / "c");
    pid_t program = StartProgram(
        {VOKINST_PATH},
        {"DISPLAY=" + x.display(), "PM_DRIVER=" + GetParam(), "PM_DRIVES=c=" + dir / "c"});

    // The host window is titled after the active window.
    ProgramRun found = Xdotool(x.display(), {"search", "--sync", "--name", kTitle});
    ASSERT_EQ(found.status, 0) << found.output;
    std::string window = found.output.substr(0, found.output.find('\n'));
    EXPECT_EQ(Xdotool(x.display(), {"windowfocus", "--sync", window}).status, 0);

    EXPECT_EQ(Xdotool(x.display(), {"key", "alt+a"}).status, 0);
    EXPECT_EQ(WaitForTitle(x.display(), "About VOK Installer"), 0);
    EXPECT_EQ(Xdotool(x.display(), {"key", "Escape"}).status, 0);
    EXPECT_EQ(WaitForTitle(x.display(), kTitle), 0);

    EXPECT_EQ(Xdotool(x.display(), {"key", "alt+f"}).status, 0);
    EXPECT_EQ(Xdotool(x.display(), {"key", "e"}).status, 0);
    EXPECT_EQ(WaitForExit(program), 0);
}

// Where the middle of a control of a dialog lies in the host window: the
// dialog laid out here, headless, by the same code and font as the
// program's, on a desktop of the same size shown at scale 1.
struct Spot {
    int x, y;
};
Spot Middle(ULONG dialog, ULONG control) {
    ScopedEnv headless;
    headless.Set("PM_DRIVER", "headless");
    headless.Set("PM_SCALE", std::nullopt);
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, NULLHANDLE, dialog, nullptr);
    HWND item = WinWindowFromID(dlg, control);
    RECTL r{};
    WinQueryWindowRect(item, &r);
    POINTL p{r.xRight / 2, r.yTop / 2};
    WinMapWindowPoints(item, HWND_DESKTOP, &p, 1);
    LONG height = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    WinDestroyWindow(dlg);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return {int(p.x), int(height - 1 - p.y)};
}

void Click(const std::string& display, const std::string& window, Spot at) {
    EXPECT_EQ(Xdotool(display, {"mousemove", "--window", window, std::to_string(at.x),
                                std::to_string(at.y), "click", "1"})
                  .status,
              0);
}

WindowPixels Read(const std::string& display, const std::string& window) {
    WindowPixels shown;
    EXPECT_TRUE(ReadWindow(display, std::stoul(window), &shown));
    return shown;
}

// The host window once it has stopped changing for a while: the program has
// painted what it had to.
WindowPixels Settled(const std::string& display, const std::string& window) {
    WindowPixels last = Read(display, window);
    for (int same = 0, i = 0; same < 3 && i < 50; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        WindowPixels now = Read(display, window);
        same = now.rgb == last.rgb ? same + 1 : 0;
        last = now;
    }
    return last;
}

// Whether the host window comes to show these pixels within a few seconds.
bool Shows(const std::string& display, const std::string& window, const WindowPixels& wanted) {
    for (int i = 0; i < 50; ++i) {
        if (Read(display, window).rgb == wanted.rgb) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

class InstallParameters : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        ASSERT_FALSE(x_.display().empty()) << "Xvfb did not start";
        std::filesystem::create_directory(dir_ / "c");
        program_ =
            StartProgram({VOKINST_PATH}, {"DISPLAY=" + x_.display(), "PM_DRIVER=" + GetParam(),
                                          "PM_SCALE=1", "PM_DRIVES=c=" + dir_ / "c"});
        ProgramRun found = Xdotool(x_.display(), {"search", "--sync", "--name", kTitle});
        ASSERT_EQ(found.status, 0) << found.output;
        window_ = found.output.substr(0, found.output.find('\n'));
        EXPECT_EQ(Xdotool(x_.display(), {"windowfocus", "--sync", window_}).status, 0);
        EXPECT_EQ(Xdotool(x_.display(), {"key", "--delay", "100", "alt+f", "i"}).status, 0);
        ASSERT_EQ(WaitForTitle(x_.display(), "Install Parameters"), 0);
    }

    XServer x_;
    TempDir dir_{"vokui"};
    pid_t program_ = -1;
    std::string window_;
};

// The check box loses the focus to Packages and repaints while Packages
// already runs (press and release of a click arriving together): after
// Cancel the dialog must look as it did, not greyed.
TEST_P(InstallParameters, ClosingTheNestedPackagesDialogLeavesTheDialogAsItWas) {
    const std::string& d = x_.display();
    // The focus goes to Packages, as it does with the clicks below; going
    // to Packages by keyboard and back tells when that has been done.
    EXPECT_EQ(Xdotool(d, {"key", "--delay", "100", "shift+Tab", "shift+Tab", "alt+p"}).status, 0);
    ASSERT_EQ(WaitForTitle(d, "Packages to Install"), 0);
    EXPECT_EQ(Xdotool(d, {"key", "Escape"}).status, 0);
    ASSERT_EQ(WaitForTitle(d, "Install Parameters"), 0);
    WindowPixels before = Settled(d, window_);
    Spot check = Middle(IDD_INSTALL, IDC_UPDATECONFIG);
    Click(d, window_, check);
    Click(d, window_, check);
    Click(d, window_, Middle(IDD_INSTALL, IDC_PACKAGES));
    ASSERT_EQ(WaitForTitle(d, "Packages to Install"), 0);
    Click(d, window_, Middle(IDD_PACKAGES, DID_CANCEL));
    ASSERT_EQ(WaitForTitle(d, "Install Parameters"), 0);
    EXPECT_TRUE(Shows(d, window_, before)) << "the dialog looks different after Packages";
    EXPECT_EQ(Xdotool(d, {"key", "Escape"}).status, 0);
    EXPECT_EQ(WaitForTitle(d, kTitle), 0);
    EXPECT_EQ(Xdotool(d, {"key", "--delay", "100", "alt+f", "e"}).status, 0);
    EXPECT_EQ(WaitForExit(program_), 0);
}

// One click on the host window's close button ends the program, with the
// two dialogs still open.
TEST_P(InstallParameters, TheHostWindowsCloseButtonEndsItWithTheDialogsOpen) {
    const std::string& d = x_.display();
    EXPECT_EQ(Xdotool(d, {"key", "alt+p"}).status, 0);
    ASSERT_EQ(WaitForTitle(d, "Packages to Install"), 0);
    ASSERT_TRUE(RequestClose(d, std::stoul(window_)));
    EXPECT_EQ(WaitForExit(program_), 0);
}

// A task bar or switcher finds the program's icon drawn at each size of the
// icon theme, each pixel of the icon a square.
TEST(HostWindow, CarriesTheIconAtTheThemesSizes) {
    XServer x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    TempDir dir("vokui");
    std::filesystem::create_directory(dir / "c");
    pid_t program = StartProgram(
        {VOKINST_PATH}, {"DISPLAY=" + x.display(), "PM_DRIVER=x11", "PM_DRIVES=c=" + dir / "c"});
    ProgramRun found = Xdotool(x.display(), {"search", "--sync", "--name", kTitle});
    ASSERT_EQ(found.status, 0) << found.output;
    // The title may come a moment before the icon.
    std::vector<unsigned long> property;
    for (int tries = 0; tries < 50 && property.empty(); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(tries ? 100 : 0));
        property = ReadCardinals(x.display(), std::stoul(found.output), "_NET_WM_ICON");
    }
    kill(program, SIGTERM);
    WaitForExit(program);

    const RESOURCE* resource = PmFindResource(RT_POINTER, ID_RESOURCES);
    ASSERT_NE(resource, nullptr);
    const auto& icon = *static_cast<const ICONTEMPLATE*>(resource->data);
    std::vector<unsigned long> sides;
    for (size_t at = 0; at + 2 <= property.size();) {
        unsigned long side = property[at];
        ASSERT_EQ(property[at + 1], side);
        ASSERT_LE(at + 2 + side * side, property.size());
        for (unsigned long row = 0; row < side; ++row) {
            for (unsigned long col = 0; col < side; ++col) {
                uint32_t wanted =
                    icon.pixels[row * icon.cy / side * icon.cx + col * icon.cx / side];
                ASSERT_EQ(property[at + 2 + row * side + col], wanted)
                    << side << "x" << side << " at " << col << "," << row;
            }
        }
        sides.push_back(side);
        at += 2 + side * side;
    }
    EXPECT_EQ(sides, (std::vector<unsigned long>{32, 64, 128, 256}));
}

INSTANTIATE_TEST_SUITE_P(Drivers, InstallParameters,
                         ::testing::Values(std::string("x11"), std::string("sdl")),
                         [](const auto& info) { return info.param; });

INSTANTIATE_TEST_SUITE_P(Drivers, RealWindow,
                         ::testing::Values(std::string("x11"), std::string("sdl")),
                         [](const auto& info) { return info.param; });

}  // namespace
