/*
 * Starts a child process, follows it through /proc and its CPU clock while it runs, then reaps it
 * and prints the figures. A caller splits its command line with ProgramIndex and ForEachOption,
 * forks through StartProgram, and may take two samples for PrintSpan to subtract. The process must
 * not be reaped while it is being sampled, so Reap comes after those calls, and PrintEnding works
 * from its result. PrintEnding also writes the newline that closes the output line; the other
 * printers end with a space.
 */
#include "bench/launch.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <set>

namespace bench {

double NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

namespace {

// Reads errno, so it must directly follow the call that failed.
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
    // With the writing end closed before the fork, the child meets end of file right after the
    // text.
    close(ends[1]);
    return ends[0];
}

std::string ProcFile(pid_t pid, const std::string& name) {
    return "/proc/" + std::to_string(pid) + "/" + name;
}

// The number after "key:" in a /proc status file, or -1.
long StatusValue(const std::string& file, const char* key) {
    std::ifstream status(file);
    std::string line;
    std::size_t length = std::strlen(key);
    while (std::getline(status, line)) {
        // The colon keeps a key from matching a longer name that begins with it. For "VmHWM:  5120
        // kB" the number is read after the colon, and atol stops at the unit, giving 5120.
        if (line.compare(0, length, key) == 0 && line.size() > length && line[length] == ':') {
            return std::atol(line.c_str() + length + 1);
        }
    }
    return -1;
}

// The switches of each live thread, by its id.
std::map<std::string, long> ThreadSwitches(pid_t pid) {
    std::map<std::string, long> switches;
    std::string tasks = ProcFile(pid, "task");
    DIR* folder = opendir(tasks.c_str());
    if (!folder) {
        return switches;
    }
    while (dirent* entry = readdir(folder)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::string status = tasks + "/" + entry->d_name + "/status";
        // A thread may end before its status is read; the -1 for a missing value then counts as 0.
        switches[entry->d_name] = std::max(0L, StatusValue(status, "voluntary_ctxt_switches")) +
                                  std::max(0L, StatusValue(status, "nonvoluntary_ctxt_switches"));
    }
    closedir(folder);
    return switches;
}

// A thread missing from the first sample counts from 0: {10: 5} followed by {10: 8, 11: 4} gives 3
// + 4 = 7.
long SwitchesBetween(const Sample& from, const Sample& to) {
    long total = 0;
    for (const auto& [thread, count] : to.switches) {
        auto before = from.switches.find(thread);
        total += count - (before == from.switches.end() ? 0 : before->second);
    }
    return total;
}

double ProcessCpuSeconds(pid_t pid) {
    clockid_t clock;
    timespec t;
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0) {
        return -1;
    }
    return t.tv_sec + t.tv_nsec / 1e9;
}

}  // namespace

pid_t StartProgram(char** argv, const std::string& input) {
    int in = InputFd(input);
    pid_t pid = fork();
    if (pid < 0) {
        Die("fork");
    }
    if (pid == 0) {
        // The copy does not carry the close-on-exec flag of the original, so standard input stays
        // open across the exec.
        dup2(in, STDIN_FILENO);
        execvp(argv[0], argv);
        std::fprintf(stderr, "cannot run %s: %s\n", argv[0], std::strerror(errno));
        // Reached only when execvp fails. _exit skips the exit handlers and the stdio buffers
        // copied from the parent, which would otherwise be flushed twice.
        _exit(127);
    }
    close(in);
    return pid;
}

int ChildEndFd(pid_t pid) {
    // An ended child keeps its pid until it is reaped, so this works even for one that has already
    // finished.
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
    // A signal can interrupt the wait, which is then simply repeated.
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

Sample TakeSample(pid_t pid) {
    Sample sample;
    sample.cpuSeconds = ProcessCpuSeconds(pid);
    sample.switches = ThreadSwitches(pid);
    // Read last, so the time spent walking the threads falls before ms in each sample.
    sample.ms = NowMs();
    return sample;
}

void PrintSpan(const Sample* from, const Sample* to) {
    if (!from || !to) {
        std::printf("idle_cpu_s=-1 idle_ms=-1 idle_switches=-1 ");
        return;
    }
    std::printf("idle_cpu_s=%.6f idle_ms=%.1f idle_switches=%ld ",
                to->cpuSeconds - from->cpuSeconds, to->ms - from->ms, SwitchesBetween(*from, *to));
}

long PeakRssKb(pid_t pid) {
    return StatusValue(ProcFile(pid, "status"), "VmHWM");
}

void PrintLibraries(pid_t pid) {
    std::ifstream maps(ProcFile(pid, "maps"));
    // A library is mapped in several pieces; the set counts its path once.
    std::set<std::string> libraries;
    std::string line;
    while (std::getline(maps, line)) {
        std::size_t slash = line.find('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos) {
            libraries.insert(line.substr(slash));
        }
    }
    bool sdl = false;
    for (const std::string& path : libraries) {
        sdl = sdl || path.find("/libSDL2") != std::string::npos;
    }
    std::printf("libs=%zu sdl=%d ", libraries.size(), sdl ? 1 : 0);
}

void PrintEnding(const Ending& ending) {
    // A child killed by a signal reports 128 plus its number, so SIGTERM (15) gives 143.
    int status =
        WIFEXITED(ending.status) ? WEXITSTATUS(ending.status) : 128 + WTERMSIG(ending.status);
    std::printf("status=%d maxrss_kb=%ld cpu_s=%.4f\n", status, ending.usage.ru_maxrss,
                CpuSeconds(ending.usage));
}

void ForEachOption(const char* helper, char** argv, int program,
                   const std::function<bool(const std::string&, const char*)>& take) {
    // The "--" sits at program - 1. In "helper --idle -- prog" program is 3, so the value's place,
    // 2, holds the "--" and the option lacks its value.
    for (int i = 1; i < program - 1; i += 2) {
        if (i + 1 == program - 1) {
            std::fprintf(stderr, "%s: %s needs a value\n", helper, argv[i]);
            std::exit(2);
        }
        if (!take(argv[i], argv[i + 1])) {
            std::fprintf(stderr, "%s: unknown option %s\n", helper, argv[i]);
            std::exit(2);
        }
    }
}

int ProgramIndex(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            // The first "--" decides; later ones belong to the program. Index 0 is the helper's
            // own name, so it can stand for a missing program.
            return i + 1 < argc ? i + 1 : 0;
        }
    }
    return 0;
}

}  // namespace bench
