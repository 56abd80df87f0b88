// Starting programs: the exact argument vector, no shell, no PATH search,
// standard input from the null device so that no prompt can wait forever.
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "pm/dos.h"
#include "pm/runtime.h"

extern char** environ;

namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

std::string RunningProgramFolder() {
    std::string exe(4096, '\0');
    ssize_t length = readlink("/proc/self/exe", exe.data(), exe.size());
    if (length <= 0) {
        return "";
    }
    exe.resize(static_cast<size_t>(length));
    return exe.substr(0, exe.rfind('/'));
}

// A bare name is looked for in the current folder, then beside the running
// program; a name with a folder (or a drive) is mapped like any file name.
std::string FindProgram(const char* path) {
    std::string name = path;
    if (name.find_first_of("/\\") == std::string::npos && name.find(':') == std::string::npos) {
        if (IsExecutableFile(name)) {
            return "./" + name;
        }
        std::string beside = RunningProgramFolder() + "/" + name;
        return IsExecutableFile(beside) ? beside : "";
    }
    std::vector<char> host(4096);
    if (DosQueryHostPath(path, host.data(), static_cast<ULONG>(host.size())) != NO_ERROR) {
        return "";
    }
    return IsExecutableFile(host.data()) ? host.data() : "";
}

pid_t StartProgram(const std::string& program, std::vector<char*>& argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

int WaitForExit(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int spawnl(int mode, const char* path, const char* arg0, ...) {
    if ((mode != P_WAIT && mode != P_NOWAIT) || !path || !arg0) {
        return -1;
    }
    std::vector<char*> argv{const_cast<char*>(arg0)};
    va_list args;
    va_start(args, arg0);
    while (const char* arg = va_arg(args, const char*)) {
        argv.push_back(const_cast<char*>(arg));
    }
    va_end(args);
    argv.push_back(nullptr);

    std::string program = FindProgram(path);
    pid_t pid = program.empty() ? -1 : StartProgram(program, argv);
    if (pid < 0) {
        return -1;
    }
    return mode == P_WAIT ? WaitForExit(pid) : pid;
}
