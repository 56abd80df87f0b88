// A whole installation in a real window: the SDL2 driver on an X server of
// its own, worked only by the keyboard through xdotool, as a person would.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "sandbox.h"

namespace fs = std::filesystem;

namespace {

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& folder = ".", bool quiet = false) {
    pid_t pid = fork();
    if (pid == 0) {
        if (quiet) {
            freopen("/dev/null", "w", stdout);
        }
        for (const std::string& entry : env) {
            putenv(strdup(entry.c_str()));
        }
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        if (chdir(folder.c_str()) == 0) {
            execvp(args[0], args.data());
        }
        _exit(126);
    }
    return pid;
}

class XServer {
  public:
    XServer() {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        pid_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                      "-nolisten", "tcp"},
                     {});
        close(fds[1]);
        std::string number;
        for (char c; read(fds[0], &c, 1) == 1 && c != '\n';) {
            number += c;
        }
        close(fds[0]);
        if (!number.empty()) {
            display_ = ":" + number;
        }
    }
    ~XServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

// A step that cannot be done within its limit fails instead of hanging.
int Xdotool(const std::string& display, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"timeout", "60", "xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    int status = 0;
    waitpid(Spawn(argv, {"DISPLAY=" + display}, ".", true), &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The host window takes the title of the active window.
int WaitForTitle(const std::string& display, const std::string& title) {
    return Xdotool(display, {"search", "--sync", "--name", "^" + title + "$"});
}

int WaitForExit(pid_t pid) {
    for (int tries = 0; tries < 600; tries++) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        usleep(100 * 1000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

TEST(RealWindow, InstallsOnDriveEByKeyboard) {
    XServer x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    Sandbox box;
    // Records each call, takes its time, then extracts for real.
    WriteFile(box.kit + "/unzip.exe",
              "#!/bin/sh\n"
              "for a in \"$@\"; do printf '[%s]' \"$a\"; done >>unzip.log\n"
              "echo >>unzip.log\n"
              "sleep 0.4\n"
              "exec '" UNZIP_EXE "' \"$@\"\n");
    fs::permissions(box.kit + "/unzip.exe", fs::perms::owner_all);
    // The script only takes the picture; the keyboard does the rest.
    std::string shot = std::string(SCREENSHOT_DIR) + "/installing.png";
    fs::remove(shot);
    std::string script = box.kit + "/../screenshot.txt";
    WriteFile(script, "wait \"Installing ...\" 120\nsleep 600\nscreenshot " + shot +
                          " \"Installing ...\"\n");
    std::vector<std::string> env = box.environment();
    env.insert(env.end(), {"DISPLAY=" + x.display(), "PM_DRIVER=sdl", "PM_SCRIPT=" + script});
    pid_t program = Spawn({VOKINST}, env, box.kit);

    ASSERT_EQ(WaitForTitle(x.display(), "VOK Installer - Beta 1"), 0);
    EXPECT_EQ(Xdotool(x.display(), {"key", "--delay", "150", "alt+f", "i"}), 0);
    ASSERT_EQ(WaitForTitle(x.display(), "Install Parameters"), 0);
    // Cancel has the focus; Tab twice reaches the drive list, Down picks e.
    EXPECT_EQ(Xdotool(x.display(), {"key", "--delay", "150", "Tab", "Tab", "Down", "alt+s"}), 0);
    EXPECT_EQ(WaitForTitle(x.display(), "Installing \\.\\.\\."), 0);
    EXPECT_EQ(WaitForTitle(x.display(), "Install Parameters"), 0);
    EXPECT_EQ(Xdotool(x.display(), {"key", "--delay", "150", "alt+c"}), 0);
    EXPECT_EQ(WaitForTitle(x.display(), "VOK Installer - Beta 1"), 0);
    EXPECT_EQ(Xdotool(x.display(), {"key", "--delay", "150", "alt+f", "e"}), 0);
    EXPECT_EQ(WaitForExit(program), 0);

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

}  // namespace
