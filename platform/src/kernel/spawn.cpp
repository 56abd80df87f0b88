// Starting programs: the exact argument vector, no shell, no PATH search,
// standard input from the null device so that no prompt can wait forever.
// A program that is waited for dies with its parent, so that killing the
// caller never leaves it running; one that is not is reaped when it ends.
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdarg>
#include <string>
#include <thread>
#include <vector>

#include "kernel/findprogram.h"
#include "pm/runtime.h"

extern char** environ;

namespace {

// The child shares the caller's memory until it execs, where a handler of
// the caller's would act on the caller's data: caught signals go back to
// their default before any is unblocked. Ignored ones stay ignored, as exec
// keeps them.
void ResetCaughtSignals() {
    for (int sig = 1; sig < NSIG; ++sig) {
        struct sigaction action;
        if (sigaction(sig, nullptr, &action) == 0 && action.sa_handler != SIG_DFL &&
            action.sa_handler != SIG_IGN) {
            action = {};
            action.sa_handler = SIG_DFL;
            sigaction(sig, &action, nullptr);
        }
    }
}

struct ChildStart {
    const char* program;
    char** argv;
    pid_t parent;
    bool dieWithParent;
    int report;
};

// Between vfork and exec only async-signal-safe calls. The death signal is
// sent when the thread that started the child ends, which for a waited-for
// program is only when the whole caller dies; if the caller died before it
// could be set, the parent has already changed.
[[noreturn]] void RunChild(const ChildStart& start) {
    ResetCaughtSignals();
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (start.dieWithParent &&
        (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != start.parent)) {
        _exit(127);
    }
    int null = open("/dev/null", O_RDONLY);
    if (null < 0 || dup2(null, STDIN_FILENO) < 0) {
        _exit(127);
    }
    if (null != STDIN_FILENO) {
        close(null);
    }
    execve(start.program, start.argv, environ);
    int error = errno;
    ssize_t ignored = write(start.report, &error, sizeof error);
    (void)ignored;
    _exit(127);
}

// vfork: the child borrows the caller's memory and stack until it execs, so
// nothing of a large, multi-threaded caller is copied, nor do the pages the
// caller writes afterwards fault to be copied. Only the calling thread waits
// meanwhile, with every signal blocked.
pid_t StartChild(const ChildStart& start) {
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    pid_t pid = vfork();
    if (pid == 0) {
        RunChild(start);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return pid;
}

// The child's exec failure comes back through a pipe that a successful exec
// closes; it does also where vfork is only a fork (under a thread sanitizer).
pid_t StartProgram(const std::string& program, std::vector<char*>& argv, bool dieWithParent) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        return -1;
    }
    pid_t pid = StartChild({program.c_str(), argv.data(), getpid(), dieWithParent, report[1]});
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

    std::string program = pm::kernel::FindProgram(path);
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
