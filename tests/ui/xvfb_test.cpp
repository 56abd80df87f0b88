// The real program in a real window: the SDL2 driver on an X server of its
// own, worked by xdotool as a person would.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support.h"

namespace {

const char kTitle[] = "VOK Installer - Beta 1";

// Starts a program without waiting for it; its output goes to the test's,
// and it inherits the test's open files (Xvfb writes its display number to
// one of them).
pid_t Start(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    pid_t pid = fork();
    if (pid == 0) {
        for (const std::string& entry : env) {
            putenv(strdup(entry.c_str()));
        }
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        execvp(args[0], args.data());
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
        pid_ = Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                      "-nolisten", "tcp"},
                     {});
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') {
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

// Runs xdotool with a limit, so that a window that never shows fails the
// step instead of hanging the test.
ProgramRun Xdotool(const std::string& display, std::vector<std::string> args) {
    std::vector<std::string> argv = {"/usr/bin/timeout", "20", "xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, {"DISPLAY=" + display});
}

// Waits for the program to end; a program that does not end is stopped.
int WaitForExit(pid_t pid) {
    for (int tries = 0; tries < 200; tries++) {
        int wstatus = 0;
        if (waitpid(pid, &wstatus, WNOHANG) == pid) {
            return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
        }
        usleep(100 * 1000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

TEST(RealWindow, AboutOpensAndClosesAndExitEndsWithZero) {
    XServer x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    std::string dir = MakeTempDir();
    std::filesystem::create_directory(dir + "/c");
    pid_t program = Start({VOKINST_PATH},
                          {"DISPLAY=" + x.display(), "PM_DRIVER=sdl", "PM_DRIVES=c=" + dir + "/c"});

    // The host window is titled after the active window.
    ProgramRun found = Xdotool(x.display(), {"search", "--sync", "--name", kTitle});
    ASSERT_EQ(found.status, 0) << found.output;
    std::string window = found.output.substr(0, found.output.find('\n'));
    EXPECT_EQ(Xdotool(x.display(), {"windowfocus", "--sync", window}).status, 0);

    EXPECT_EQ(Xdotool(x.display(), {"key", "alt+a"}).status, 0);
    EXPECT_EQ(Xdotool(x.display(), {"search", "--sync", "--name", "^About VOK Installer$"}).status,
              0);
    EXPECT_EQ(Xdotool(x.display(), {"key", "Escape"}).status, 0);
    EXPECT_EQ(
        Xdotool(x.display(), {"search", "--sync", "--name", "^VOK Installer - Beta 1$"}).status, 0);

    EXPECT_EQ(Xdotool(x.display(), {"key", "alt+f"}).status, 0);
    EXPECT_EQ(Xdotool(x.display(), {"key", "e"}).status, 0);
    EXPECT_EQ(WaitForExit(program), 0);
}

}  // namespace
