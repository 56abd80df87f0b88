#include "xserver.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

XServer::XServer(const std::vector<std::string>& options) {
    int fds[2];
    if (pipe(fds) != 0) {
        return;
    }
    // Without -noreset the server starts afresh whenever its last client
    // leaves, refusing connections and forgetting its keymap meanwhile: a
    // test's helper that connects before the program would race with it.
    std::vector<std::string> argv = {"Xvfb",      "-displayfd", std::to_string(fds[1]),
                                     "-screen",   "0",          "1024x768x24",
                                     "-nolisten", "tcp",        "-noreset"};
    argv.insert(argv.end(), options.begin(), options.end());
    pid_ = StartProgram(argv, {});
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

XServer::~XServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

ProgramRun Xdotool(const std::string& display, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"timeout", "60", "xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, {"DISPLAY=" + display});
}

int WaitForTitle(const std::string& display, const std::string& title) {
    return Xdotool(display, {"search", "--sync", "--name", "^" + title + "$"}).status;
}
