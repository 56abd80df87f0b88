// A whole installation in a real window: each display driver on an X server
// of its own, worked by the keyboard through xdotool, as a person would.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sandbox.h"
#include "x11_close.h"
#include "xserver.h"

namespace fs = std::filesystem;

namespace {

class RealWindow : public ::testing::TestWithParam<std::string> {};

TEST_P(RealWindow, InstallsOnDriveEByKeyboard) {
    XServer x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    Sandbox box;
    // Records each call, takes its time, then extracts for real; it lies
    // beside a copy of the program, where the program looks for it.
    std::string program = CopyOfProgram(box, VOKINST);
    std::string extractor = fs::path(program).parent_path() / "unzip.exe";
    WriteFile(extractor,
              "#!/bin/sh\n"
              "for a in \"$@\"; do printf '[%s]' \"$a\"; done >>unzip.log\n"
              "echo >>unzip.log\n"
              "sleep 0.4\n"
              "exec '" UNZIP_EXE "' \"$@\"\n");
    fs::permissions(extractor, fs::perms::owner_all);
    // The script only takes the picture; the keyboard does the rest.
    std::string shot = std::string(SCREENSHOT_DIR) + "/installing-" + GetParam() + ".png";
    fs::remove(shot);
    std::string script = box.kit + "/../screenshot.txt";
    WriteFile(script, "wait \"Installing ...\" 120\nsleep 600\nscreenshot " + shot +
                          " \"Installing ...\"\n");
    std::vector<std::string> env = box.environment();
    env.insert(env.end(),
               {"DISPLAY=" + x.display(), "PM_DRIVER=" + GetParam(), "PM_SCRIPT=" + script});
    pid_t installer = StartProgram({program}, env, box.kit);

    ASSERT_EQ(WaitForTitle(x.display(), "VOK Installer - Beta 1"), 0);
    EXPECT_EQ(Xdotool(x.display(), {"key", "--delay", "150", "alt+f", "i"}).status, 0);
    ASSERT_EQ(WaitForTitle(x.display(), "Install Parameters"), 0);
    // Cancel has the focus; Tab twice reaches the drive list, Down picks e.
    EXPECT_EQ(Xdotool(x.display(), {"key", "--delay", "150", "Tab", "Tab", "Down", "alt+s"}).status,
              0);
    EXPECT_EQ(WaitForTitle(x.display(), "Installing \\.\\.\\."), 0);
    // The close button while the archives are extracted: the Installing
    // dialog refuses it, as its Cancel, and the installation goes on.
    ProgramRun host = Xdotool(x.display(), {"search", "--name", "Installing"});
    ASSERT_EQ(host.status, 0) << host.output;
    EXPECT_TRUE(RequestClose(x.display(), std::stoul(host.output)));
    EXPECT_EQ(WaitForTitle(x.display(), "Install Parameters"), 0);
    EXPECT_EQ(Xdotool(x.display(), {"key", "--delay", "150", "alt+c"}).status, 0);
    EXPECT_EQ(WaitForTitle(x.display(), "VOK Installer - Beta 1"), 0);
    EXPECT_EQ(Xdotool(x.display(), {"key", "--delay", "150", "alt+f", "e"}).status, 0);
    EXPECT_EQ(WaitForExit(installer), 0);

    std::vector<std::string> calls;
    for (const std::string& archive : DefaultArchives()) {
        calls.push_back(CallLine(archive, "e:\\"));
        std::string stem = archive.substr(0, archive.find('.'));
        EXPECT_TRUE(Exists(box.drive('e') + "/vok/bin/" + stem + ".exe")) << stem;
    }
    EXPECT_EQ(ExtractorCalls(box.kit), calls);
    EXPECT_EQ(ReadFile(box.configSys()), Merged('e', 1));
    EXPECT_EQ(ReadFile(box.configVok()), kConfigSys);
    EXPECT_EQ(ReadFile(shot).substr(0, 4), "\x89PNG");
}

INSTANTIATE_TEST_SUITE_P(Drivers, RealWindow,
                         ::testing::Values(std::string("x11"), std::string("sdl")),
                         [](const auto& info) { return info.param; });

}  // namespace
