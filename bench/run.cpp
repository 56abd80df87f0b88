// Runs a program and reports its wall time, peak memory and CPU time, and
// optionally moments inside the run and what the program cost in a span of
// it:
//
//   vok-run [--file PATH]... [--marks FIFO] [--idle MS] [--settle MS]
//           [--stop-after MS] [--timeout S] -- PROGRAM...
//   vok-run --each LIST -- PROGRAM...
//
//   --file PATH      the time from the fork to the moment PATH is closed after
//                    writing (inotify, no polling); may be given more than once
//   --marks FIFO     lines "start" and "end" written to FIFO by something the
//                    program runs: the span from --settle ms (default 200)
//                    after the start to the end
//   --idle MS        the span of MS milliseconds that begins --settle ms
//                    after every --file has been seen
//   --stop-after MS  stop the program with SIGTERM this long after the last
//                    awaited moment, for a program that does not end by itself
//   --each LIST      run the program once for every line of LIST, one after
//                    the other, each "{}" of its arguments replaced by the
//                    line: the loop a program that starts others runs, so
//                    that a loop of peers costs what the installer's own does
//
// Prints "wall_ms=... file1_ms=... idle_cpu_s=... idle_ms=...
// idle_switches=... status=... maxrss_kb=... cpu_s=..."; a moment that was
// not seen prints -1. The span's CPU time is the program's, every thread
// included; its switches are those of its threads, each a wake-up.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/launch.h"

namespace {

struct Options {
    std::string each;
    std::vector<std::string> files;
    std::string marks;
    double idleMs = -1;
    double settleMs = 200;
    double stopAfterMs = -1;
    double timeoutMs = 300000;
};

Options ParseOptions(char** argv, int program) {
    Options options;
    bench::ForEachOption("vok-run", argv, program, [&](const std::string& name, const char* v) {
        if (name == "--each") {
            options.each = v;
        } else if (name == "--file") {
            options.files.push_back(v);
        } else if (name == "--marks") {
            options.marks = v;
        } else if (name == "--idle") {
            options.idleMs = std::atof(v);
        } else if (name == "--settle") {
            options.settleMs = std::atof(v);
        } else if (name == "--stop-after") {
            options.stopAfterMs = std::atof(v);
        } else if (name == "--timeout") {
            options.timeoutMs = std::atof(v) * 1000;
        } else {
            return false;
        }
        return true;
    });
    return options;
}

// A watched file: the watch is on its folder, since the file need not exist
// yet.
struct WatchedFile {
    int watch;
    std::string name;
};

std::vector<WatchedFile> WatchFiles(int fd, const std::vector<std::string>& paths) {
    std::vector<WatchedFile> watched;
    for (const std::string& path : paths) {
        std::size_t slash = path.rfind('/');
        std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
        int watch = inotify_add_watch(fd, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
        if (watch < 0) {
            std::perror("inotify");
            std::exit(2);
        }
        watched.push_back({watch, slash == std::string::npos ? path : path.substr(slash + 1)});
    }
    return watched;
}

// The indexes of the watched files that the pending events name.
std::vector<std::size_t> ClosedFiles(int fd, const std::vector<WatchedFile>& watched) {
    alignas(inotify_event) char buffer[4096];
    ssize_t length = read(fd, buffer, sizeof buffer);
    std::vector<std::size_t> closed;
    for (ssize_t at = 0; at < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        for (std::size_t i = 0; i < watched.size(); ++i) {
            if (event->len && event->wd == watched[i].watch && watched[i].name == event->name) {
                closed.push_back(i);
            }
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    return closed;
}

// Read and write, so that the open never waits for a writer and the pipe
// never reports its end between two writers.
int OpenMarks(const std::string& path) {
    int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        std::perror(path.c_str());
        std::exit(2);
    }
    return fd;
}

class Moments {
  public:
    Moments(pid_t child, const Options& options)
        : child_(child), options_(options), fileMs_(options.files.size(), -1) {}

    void fileClosed(std::size_t index, double now) {
        if (fileMs_[index] < 0) {
            fileMs_[index] = now;
        }
        if (filesSeen() && options_.idleMs >= 0 && spanStartMs_ < 0) {
            spanStartMs_ = now + options_.settleMs;
        }
    }

    void marks(const std::string& text, double now) {
        if (text.find("start") != std::string::npos && spanStartMs_ < 0) {
            spanStartMs_ = now + options_.settleMs;
        }
        if (text.find("end") != std::string::npos && started_ && !ended_) {
            finish();
        }
    }

    // The next moment at which a span begins or ends, or -1.
    double nextMs() const {
        if (spanStartMs_ < 0 || ended_ || (started_ && options_.idleMs < 0)) {
            return -1;
        }
        return started_ ? spanStartMs_ + options_.idleMs : spanStartMs_;
    }

    void tick(double now) {
        if (nextMs() >= 0 && now >= nextMs()) {
            started_ ? finish() : begin();
        }
    }

    bool seen() const {
        bool spanAsked = !options_.marks.empty() || options_.idleMs >= 0;
        return filesSeen() && (!spanAsked || ended_);
    }

    void print(double start) const {
        for (std::size_t i = 0; i < fileMs_.size(); ++i) {
            std::printf("file%zu_ms=%.2f ", i + 1, fileMs_[i] < 0 ? -1 : fileMs_[i] - start);
        }
        bench::PrintSpan(ended_ ? &from_ : nullptr, ended_ ? &to_ : nullptr);
    }

  private:
    bool filesSeen() const {
        return std::none_of(fileMs_.begin(), fileMs_.end(), [](double t) { return t < 0; });
    }

    void begin() {
        from_ = bench::TakeSample(child_);
        started_ = true;
    }

    void finish() {
        to_ = bench::TakeSample(child_);
        ended_ = true;
    }

    pid_t child_;
    const Options& options_;
    std::vector<double> fileMs_;
    double spanStartMs_ = -1;
    bool started_ = false;
    bool ended_ = false;
    bench::Sample from_, to_;
};

int PollTimeout(double deadline, double next, double now) {
    double until = next >= 0 ? std::min(deadline, next) : deadline;
    return std::max(0, static_cast<int>(until - now) + 1);
}

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "vok-run: cannot read %s\n", path.c_str());
        std::exit(2);
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::vector<std::string> Substituted(char** argv, const std::string& line) {
    std::vector<std::string> args;
    for (char** arg = argv; *arg; ++arg) {
        std::string text = *arg;
        for (std::size_t at; (at = text.find("{}")) != std::string::npos;) {
            text.replace(at, 2, line);
        }
        args.push_back(text);
    }
    return args;
}

void AddUsage(rusage* total, const rusage& one) {
    auto add = [](timeval* sum, const timeval& t) {
        sum->tv_usec += t.tv_usec;
        sum->tv_sec += t.tv_sec + sum->tv_usec / 1000000;
        sum->tv_usec %= 1000000;
    };
    add(&total->ru_utime, one.ru_utime);
    add(&total->ru_stime, one.ru_stime);
    total->ru_maxrss = std::max(total->ru_maxrss, one.ru_maxrss);
}

// The programs of --each, one at a time, started by posix_spawn, which is
// vfork and exec as the installer starts its extractor; the status is the
// first one that is not 0.
int RunEach(const std::string& list, char** argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<std::string> lines = Lines(list);
    bench::Ending total;
    double start = bench::NowMs();
    for (const std::string& line : lines) {
        std::vector<std::string> args = Substituted(argv, line);
        std::vector<char*> pointers;
        for (std::string& arg : args) {
            pointers.push_back(&arg[0]);
        }
        pointers.push_back(nullptr);
        pid_t pid;
        int error = posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
        if (error != 0) {
            std::fprintf(stderr, "cannot run %s: %s\n", pointers[0], std::strerror(error));
            return 2;
        }
        bench::Ending one = bench::Reap(pid, false);
        AddUsage(&total.usage, one.usage);
        if (total.status == 0) {
            total.status = one.status;
        }
    }
    std::printf("wall_ms=%.2f runs=%zu ", bench::NowMs() - start, lines.size());
    bench::PrintEnding(total);
    posix_spawn_file_actions_destroy(&actions);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int program = bench::ProgramIndex(argc, argv);
    if (program == 0) {
        std::fprintf(stderr,
                     "usage: vok-run [--file PATH]... [--marks FIFO] [--idle MS] [--settle MS] "
                     "[--stop-after MS] [--timeout S] -- PROGRAM...\n"
                     "       vok-run --each LIST -- PROGRAM...\n");
        return 2;
    }
    Options options = ParseOptions(argv, program);
    if (!options.each.empty()) {
        return RunEach(options.each, argv + program);
    }
    int fileFd = inotify_init1(IN_CLOEXEC);
    if (fileFd < 0) {
        std::perror("inotify");
        return 2;
    }
    std::vector<WatchedFile> watched = WatchFiles(fileFd, options.files);
    int marksFd = options.marks.empty() ? -1 : OpenMarks(options.marks);

    double start = bench::NowMs();
    pid_t child = bench::StartProgram(argv + program, "");
    int childFd = bench::ChildEndFd(child);
    Moments moments(child, options);
    double deadline = start + options.timeoutMs;
    bool ended = false;
    while (!ended) {
        double now = bench::NowMs();
        if (now >= deadline) {
            break;
        }
        pollfd fds[3] = {{childFd, POLLIN, 0}, {fileFd, POLLIN, 0}, {marksFd, POLLIN, 0}};
        poll(fds, 3, PollTimeout(deadline, moments.nextMs(), now));
        now = bench::NowMs();
        ended = fds[0].revents != 0;
        if (fds[1].revents) {
            for (std::size_t i : ClosedFiles(fileFd, watched)) {
                moments.fileClosed(i, now);
            }
        }
        if (fds[2].revents) {
            char text[256];
            ssize_t length = read(marksFd, text, sizeof text - 1);
            moments.marks(std::string(text, length > 0 ? length : 0), now);
        }
        if (!ended) {
            moments.tick(now);
        }
        if (!ended && options.stopAfterMs >= 0 && moments.seen() &&
            deadline > now + options.stopAfterMs) {
            deadline = now + options.stopAfterMs;
        }
    }
    bench::Ending ending = bench::Reap(child, !ended);
    std::printf("wall_ms=%.2f ", bench::NowMs() - start);
    moments.print(start);
    bench::PrintEnding(ending);
    return moments.seen() ? 0 : 1;
}
