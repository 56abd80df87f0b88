// Starting programs: the exact argument vector, no shell, no PATH search,
// standard input from the null device so that no prompt can wait forever.
// A program that is waited for dies with its parent, so that killing the
// caller never leaves it running; one that is not is reaped when it ends.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdarg>
#include <string>
#include <thread>
#include <vector>

#include "kernel/hostpath.h"
#include "pm/dos.h"
#include "pm/runtime.h"

extern char** environ;

namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

std::string RunningProgram() {
    std::string exe(4096, '\0');
    ssize_t length = readlink("/proc/self/exe", exe.data(), exe.size());
    exe.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return exe;
}

// The current folder, the running program's folder, and its libexec folder:
// libexec/NAME beside the program's bin folder, NAME being the program's own
// file name, so that an installed tree finds its helpers wherever it lies.
std::vector<std::string> ProgramFolders() {
    std::string exe = RunningProgram();
    size_t slash = exe.rfind('/');
    if (slash == std::string::npos) {
        return {"."};
    }
    std::string folder = exe.substr(0, slash);
    return {".", folder, folder + "/../libexec/" + exe.substr(slash + 1)};
}

// A bare name is matched as drive paths are, ignoring case; a name with a
// folder (or a drive) is mapped like any file name.
std::string FindProgram(const char* path) {
    std::string name = path;
    if (name.find_first_of("/\\:") == std::string::npos) {
        for (const std::string& folder : ProgramFolders()) {
            std::string onDisk = pm::kernel::NameInFolder(folder, name);
            if (!onDisk.empty() && IsExecutableFile(folder + "/" + onDisk)) {
                return folder + "/" + onDisk;
            }
        }
        return "";
    }
    std::vector<char> host(4096);
    if (DosQueryHostPath(path, host.data(), static_cast<ULONG>(host.size())) != NO_ERROR) {
        return "";
    }
    return IsExecutableFile(host.data()) ? host.data() : "";
}

// Between fork and exec only async-signal-safe calls. The death signal is
// sent when the thread that forked ends, which for a waited-for program is
// only when the whole caller dies; if the caller died before it could be
// set, the parent has already changed.
[[noreturn]] void RunChild(const char* program, char** argv, pid_t parent, bool dieWithParent,
                           int report) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (dieWithParent && (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)) {
        _exit(127);
    }
    int null = open("/dev/null", O_RDONLY);
    if (null < 0 || dup2(null, STDIN_FILENO) < 0) {
        _exit(127);
    }
    if (null != STDIN_FILENO) {
        close(null);
    }
    execve(program, argv, environ);
    int error = errno;
    ssize_t ignored = write(report, &error, sizeof error);
    (void)ignored;
    _exit(127);
}

// The child's exec failure comes back through a pipe that a successful exec
// closes.
pid_t StartProgram(const std::string& program, std::vector<char*>& argv, bool dieWithParent) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        return -1;
    }
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        RunChild(program.c_str(), argv.data(), parent, dieWithParent, report[1]);
    }
    close(report[1]);
    int error = 0;
    ssize_t got;
    while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (pid > 0 && got > 0) {
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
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

void ReapWhenDone(pid_t pid) {
    std::thread([pid] { WaitForExit(pid); }).detach();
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
    pid_t pid = program.empty() ? -1 : StartProgram(program, argv, mode == P_WAIT);
    if (pid < 0) {
        return -1;
    }
    if (mode == P_NOWAIT) {
        ReapWhenDone(pid);
        return pid;
    }
    return WaitForExit(pid);
}
