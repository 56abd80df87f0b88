// Times a program's start-up on an X display: from the fork that execs it
// to the map of its first top-level window, and on to the first drawing
// into that window (the first damage the server reports), then its peak
// memory. Nothing polls: the map and the damage arrive as events on a
// connection opened before the program starts.
//
//   vok-xstart [--input TEXT] [--linger MS] [--timeout S] -- PROGRAM [ARGS...]
//
// Prints "map_ms=... frame_ms=... status=... maxrss_kb=... cpu_s=...". The
// program is stopped with SIGTERM once it has lingered after its first
// frame (so that its memory is that of a window on screen), unless it ends
// first.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/launch.h"

namespace {

struct Options {
    std::string input;
    double lingerMs = 300;
    double timeoutMs = 20000;
};

// The options lie between the helper's name and the "--" before the program.
Options ParseOptions(char** argv, int program) {
    Options options;
    for (int i = 1; i < program - 1; i += 2) {
        std::string name = argv[i];
        if (i + 1 == program - 1) {
            std::fprintf(stderr, "vok-xstart: %s needs a value\n", argv[i]);
            std::exit(2);
        }
        if (name == "--input") {
            options.input = argv[i + 1];
        } else if (name == "--linger") {
            options.lingerMs = std::atof(argv[i + 1]);
        } else if (name == "--timeout") {
            options.timeoutMs = std::atof(argv[i + 1]) * 1000;
        } else {
            std::fprintf(stderr, "vok-xstart: unknown option %s\n", argv[i]);
            std::exit(2);
        }
    }
    return options;
}

// The window's _NET_WM_PID, or 0 when it has none.
long WindowPid(Display* display, Window window) {
    Atom property = XInternAtom(display, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && count == 1 && format == 32) {
        pid = *reinterpret_cast<long*>(data);
    }
    if (data) {
        XFree(data);
    }
    return pid;
}

class Watch {
  public:
    Watch(Display* display, int damageBase, pid_t child)
        : display_(display), damageBase_(damageBase), child_(child) {}

    void handle(const XEvent& e, double now) {
        if (e.type == CreateNotify && !e.xcreatewindow.override_redirect) {
            XDamageCreate(display_, e.xcreatewindow.window, XDamageReportNonEmpty);
        } else if (e.type == MapNotify && !mapped_ && !e.xmap.override_redirect) {
            long pid = WindowPid(display_, e.xmap.window);
            if (pid == 0 || pid == child_) {
                mapped_ = e.xmap.window;
                mapMs_ = now;
            }
        } else if (e.type == damageBase_ + XDamageNotify && mapped_ && frameMs_ < 0) {
            const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(e);
            if (damage.drawable == mapped_) {
                frameMs_ = now;
            }
        }
    }

    bool mapped() const { return mapped_ != 0; }
    bool framed() const { return frameMs_ >= 0; }
    double mapMs() const { return mapMs_; }
    double frameMs() const { return frameMs_; }

  private:
    Display* display_;
    int damageBase_;
    pid_t child_;
    Window mapped_ = 0;
    double mapMs_ = -1;
    double frameMs_ = -1;
};

// Waits for X events until the deadline or the child's end; false when
// the child ended.
bool Pump(Display* display, Watch& watch, int childFd, double deadline,
          bool (*enough)(const Watch&)) {
    while (!enough(watch)) {
        while (XPending(display) && !enough(watch)) {
            XEvent e;
            XNextEvent(display, &e);
            watch.handle(e, bench::NowMs());
        }
        if (enough(watch)) {
            break;
        }
        double left = deadline - bench::NowMs();
        if (left <= 0) {
            return true;
        }
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {childFd, POLLIN, 0}};
        poll(fds, 2, static_cast<int>(left) + 1);
        if (fds[1].revents) {
            return false;
        }
    }
    return true;
}

bool Never(const Watch&) {
    return false;
}

// A window may be gone before its damage is asked for; that is no fault.
int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int program = bench::ProgramIndex(argc, argv);
    if (program == 0) {
        std::fprintf(
            stderr, "usage: vok-xstart [--input TEXT] [--linger MS] [--timeout S] -- PROGRAM...\n");
        return 2;
    }
    Options options = ParseOptions(argv, program);
    Display* display = XOpenDisplay(nullptr);
    int damageBase = 0, damageError = 0;
    if (!display || !XDamageQueryExtension(display, &damageBase, &damageError)) {
        std::fprintf(stderr, "vok-xstart: no X display with the DAMAGE extension\n");
        return 2;
    }
    XSetErrorHandler(IgnoreError);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    double start = bench::NowMs();
    pid_t child = bench::StartProgram(argv + program, options.input);
    int childFd = bench::ChildEndFd(child);
    Watch watch(display, damageBase, child);
    double deadline = start + options.timeoutMs;
    bool alive = Pump(display, watch, childFd, deadline, [](const Watch& w) { return w.mapped(); });
    if (alive && watch.mapped()) {
        alive = Pump(display, watch, childFd, deadline, [](const Watch& w) { return w.framed(); });
    }
    if (alive && watch.framed()) {
        alive = Pump(display, watch, childFd, bench::NowMs() + options.lingerMs, Never);
    }
    bench::Ending ending = bench::Reap(child, alive);
    std::printf("map_ms=%.2f frame_ms=%.2f ", watch.mapped() ? watch.mapMs() - start : -1,
                watch.framed() ? watch.frameMs() - start : -1);
    bench::PrintEnding(ending);
    return watch.framed() ? 0 : 1;
}
