// Runs a program and reports its wall time, peak memory and CPU time, and
// optionally two moments inside the run:
//
//   vok-run [--file PATH]... [--marks FIFO] [--stop-after MS] [--timeout S] -- PROGRAM...
//
//   --file PATH      the time from the fork to the moment PATH is closed after
//                    writing (inotify, no polling); may be given more than once
//   --marks FIFO     lines "start" and "end" written to FIFO by something the
//                    program runs: the CPU time the program's threads used
//                    between them, from the scheduler's counters
//   --stop-after MS  stop the program with SIGTERM this long after the last
//                    awaited moment, for a program that does not end by itself
//
// Prints "wall_ms=... file1_ms=... idle_cpu_s=... idle_ms=... status=...
// maxrss_kb=... cpu_s=..."; a moment that was not seen prints -1.
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/launch.h"

namespace {

struct Options {
    std::vector<std::string> files;
    std::string marks;
    double stopAfterMs = -1;
    double timeoutMs = 300000;
};

Options ParseOptions(char** argv, int program) {
    Options options;
    for (int i = 1; i < program - 1; i += 2) {
        std::string name = argv[i];
        if (i + 1 == program - 1) {
            std::fprintf(stderr, "vok-run: %s needs a value\n", argv[i]);
            std::exit(2);
        }
        if (name == "--file") {
            options.files.push_back(argv[i + 1]);
        } else if (name == "--marks") {
            options.marks = argv[i + 1];
        } else if (name == "--stop-after") {
            options.stopAfterMs = std::atof(argv[i + 1]);
        } else if (name == "--timeout") {
            options.timeoutMs = std::atof(argv[i + 1]) * 1000;
        } else {
            std::fprintf(stderr, "vok-run: unknown option %s\n", argv[i]);
            std::exit(2);
        }
    }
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
    Moments(pid_t child, std::size_t files) : child_(child), fileMs_(files, -1) {}

    void fileClosed(std::size_t index, double now) {
        if (fileMs_[index] < 0) {
            fileMs_[index] = now;
        }
    }

    void marks(const std::string& text, double now) {
        if (text.find("start") != std::string::npos && startMs_ < 0) {
            startMs_ = now;
            startCpu_ = bench::ThreadCpuSeconds(child_);
        }
        if (text.find("end") != std::string::npos && startMs_ >= 0 && endMs_ < 0) {
            endMs_ = now;
            idleCpu_ = bench::ThreadCpuSeconds(child_) - startCpu_;
        }
    }

    bool seen(const Options& options) const {
        for (double t : fileMs_) {
            if (t < 0) {
                return false;
            }
        }
        return options.marks.empty() || endMs_ >= 0;
    }

    void print(double start) const {
        for (std::size_t i = 0; i < fileMs_.size(); ++i) {
            std::printf("file%zu_ms=%.2f ", i + 1, fileMs_[i] < 0 ? -1 : fileMs_[i] - start);
        }
        std::printf("idle_cpu_s=%.4f idle_ms=%.1f ", endMs_ < 0 ? -1 : idleCpu_,
                    endMs_ < 0 ? -1 : endMs_ - startMs_);
    }

  private:
    pid_t child_;
    std::vector<double> fileMs_;
    double startMs_ = -1;
    double endMs_ = -1;
    double startCpu_ = 0;
    double idleCpu_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    int program = bench::ProgramIndex(argc, argv);
    if (program == 0) {
        std::fprintf(stderr,
                     "usage: vok-run [--file PATH]... [--marks FIFO] [--stop-after MS] "
                     "[--timeout S] -- PROGRAM...\n");
        return 2;
    }
    Options options = ParseOptions(argv, program);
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
    Moments moments(child, watched.size());
    double deadline = start + options.timeoutMs;
    bool ended = false;
    while (!ended) {
        double now = bench::NowMs();
        if (now >= deadline) {
            break;
        }
        pollfd fds[3] = {{childFd, POLLIN, 0}, {fileFd, POLLIN, 0}, {marksFd, POLLIN, 0}};
        poll(fds, 3, static_cast<int>(deadline - now) + 1);
        now = bench::NowMs();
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
        ended = fds[0].revents != 0;
        if (!ended && options.stopAfterMs >= 0 && moments.seen(options) &&
            deadline > now + options.stopAfterMs) {
            deadline = now + options.stopAfterMs;
        }
    }
    bench::Ending ending = bench::Reap(child, !ended);
    std::printf("wall_ms=%.2f ", bench::NowMs() - start);
    moments.print(start);
    bench::PrintEnding(ending);
    return moments.seen(options) ? 0 : 1;
}
