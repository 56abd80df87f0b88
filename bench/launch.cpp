#include "bench/launch.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>

namespace bench {

double NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

namespace {

void Die(const char* what) {
    std::fprintf(stderr, "%s: %s\n", what, std::strerror(errno));
    std::exit(2);
}

// The child reads its input from a pipe that is written in full before it
// runs, so a small text can never block the parent.
int InputFd(const std::string& input) {
    if (input.empty()) {
        return open("/dev/null", O_RDONLY | O_CLOEXEC);
    }
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        Die("pipe");
    }
    if (write(ends[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
        Die("write");
    }
    close(ends[1]);
    return ends[0];
}

}  // namespace

pid_t StartProgram(char** argv, const std::string& input) {
    int in = InputFd(input);
    pid_t pid = fork();
    if (pid < 0) {
        Die("fork");
    }
    if (pid == 0) {
        dup2(in, STDIN_FILENO);
        execvp(argv[0], argv);
        std::fprintf(stderr, "cannot run %s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }
    close(in);
    return pid;
}

int ChildEndFd(pid_t pid) {
    int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) {
        Die("pidfd_open");
    }
    return fd;
}

Ending Reap(pid_t pid, bool stop) {
    if (stop) {
        kill(pid, SIGTERM);
    }
    Ending ending;
    while (wait4(pid, &ending.status, 0, &ending.usage) < 0) {
        if (errno != EINTR) {
            Die("wait4");
        }
    }
    return ending;
}

double CpuSeconds(const rusage& usage) {
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double ThreadCpuSeconds(pid_t pid) {
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* folder = opendir(tasks.c_str());
    if (!folder) {
        return -1;
    }
    double total = 0;
    while (dirent* entry = readdir(folder)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
        unsigned long long runNs = 0;
        if (stat >> runNs) {
            total += runNs / 1e9;
        }
    }
    closedir(folder);
    return total;
}

void PrintEnding(const Ending& ending) {
    int status =
        WIFEXITED(ending.status) ? WEXITSTATUS(ending.status) : 128 + WTERMSIG(ending.status);
    std::printf("status=%d maxrss_kb=%ld cpu_s=%.4f\n", status, ending.usage.ru_maxrss,
                CpuSeconds(ending.usage));
}

int ProgramIndex(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            return i + 1 < argc ? i + 1 : 0;
        }
    }
    return 0;
}

}  // namespace bench
