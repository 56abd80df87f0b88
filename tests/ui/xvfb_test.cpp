// The real program in a real window: each display driver on an X server of
// its own, worked by xdotool as a person would.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "process.h"
#include "tempdir.h"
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

INSTANTIATE_TEST_SUITE_P(Drivers, RealWindow,
                         ::testing::Values(std::string("x11"), std::string("sdl")),
                         [](const auto& info) { return info.param; });

}  // namespace
