// Times a program's start-up on an X display: from the fork that execs it
// to the map of its first top-level window, and on to its first visible
// frame, with its peak memory at that moment; then, if asked, what it costs
// while it sits idle with nothing happening on the display.
//
//   vok-xstart [--input TEXT] [--linger MS] [--settle MS] [--idle MS]
//              [--timeout S] -- PROGRAM [ARGS...]
//
// The helper is the display's window manager, so that the program's map
// request comes to it: it maps the window with the server grabbed and keeps
// a copy of what the server painted there (backgrounds and borders). The
// first visible frame is the first drawing, as the DAMAGE extension reports
// it on the root window, after which the window's pixels on the screen
// differ from that copy and hold more than one colour. So every program is timed the same way
// whether it draws into one window or into many, and whatever the server paints for it. Nothing
// polls: the requests and the damage arrive as events on a connection opened before the program
// starts.
//
// Prints "map_ms=... frame_ms=... frame_rss_kb=... libs=... sdl=...
// idle_cpu_s=... idle_ms=... idle_switches=... status=... maxrss_kb=...
// cpu_s=...". With --idle the program is left alone for --settle ms after
// its first frame and then watched for --idle ms; otherwise it lingers for
// --linger ms. Then it is stopped with SIGTERM, unless it ended first.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/launch.h"

namespace {

struct Options {
    std::string input;
    double lingerMs = 100;
    double settleMs = 500;
    double idleMs = -1;
    double timeoutMs = 20000;
};

Options ParseOptions(char** argv, int program) {
    Options options;
    bench::ForEachOption("vok-xstart", argv, program, [&](const std::string& name, const char* v) {
        if (name == "--input") {
            options.input = v;
        } else if (name == "--linger") {
            options.lingerMs = std::atof(v);
        } else if (name == "--settle") {
            options.settleMs = std::atof(v);
        } else if (name == "--idle") {
            options.idleMs = std::atof(v);
        } else if (name == "--timeout") {
            options.timeoutMs = std::atof(v) * 1000;
        } else {
            return false;
        }
        return true;
    });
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

struct Box {
    int x = 0, y = 0, width = 0, height = 0;

    bool empty() const { return width <= 0 || height <= 0; }

    Box meet(const Box& other) const {
        Box box;
        box.x = std::max(x, other.x);
        box.y = std::max(y, other.y);
        box.width = std::min(x + width, other.x + other.width) - box.x;
        box.height = std::min(y + height, other.y + other.height) - box.y;
        return box;
    }
};

// The part of the window, border included, that lies on the screen, in
// root coordinates.
Box OnScreen(Display* display, Window window) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a)) {
        return Box{};
    }
    int screen = DefaultScreen(display);
    Box all{a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width};
    return all.meet(Box{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)});
}

// The colours of a part of a drawable, row by row.
std::vector<std::uint32_t> Pixels(Display* display, Drawable drawable, int x, int y,
                                  const Box& size) {
    std::vector<std::uint32_t> pixels;
    XImage* image = XGetImage(display, drawable, x, y, size.width, size.height, AllPlanes, ZPixmap);
    if (!image) {
        return pixels;
    }
    if (image->bits_per_pixel == 32) {
        pixels.reserve(static_cast<std::size_t>(size.width) * size.height);
        for (int row = 0; row < size.height; ++row) {
            const auto* line = reinterpret_cast<const std::uint32_t*>(
                image->data + static_cast<std::ptrdiff_t>(row) * image->bytes_per_line);
            for (int column = 0; column < size.width; ++column) {
                pixels.push_back(line[column] & 0xffffff);
            }
        }
    }
    XDestroyImage(image);
    return pixels;
}

bool OneColour(const std::vector<std::uint32_t>& pixels) {
    return std::all_of(pixels.begin(), pixels.end(),
                       [&](std::uint32_t pixel) { return pixel == pixels.front(); });
}

// The window manager that times the program's window.
class Watch {
  public:
    Watch(Display* display, int damageBase) : display_(display), damageBase_(damageBase) {
        Window root = DefaultRootWindow(display);
        XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
        damage_ = XDamageCreate(display, root, XDamageReportBoundingBox);
        gc_ = XCreateGC(display, root, 0, nullptr);
        XSetSubwindowMode(display, gc_, IncludeInferiors);
    }

    void handle(const XEvent& e, double now) {
        if (e.type == MapRequest) {
            map(e.xmaprequest.window, now);
        } else if (e.type == ConfigureRequest) {
            configure(e.xconfigurerequest);
        } else if (e.type == CirculateRequest) {
            XCirculateSubwindows(
                display_, e.xcirculaterequest.parent,
                e.xcirculaterequest.place == PlaceOnTop ? RaiseLowest : LowerHighest);
        } else if (e.type == damageBase_ + XDamageNotify) {
            damaged(reinterpret_cast<const XDamageNotifyEvent&>(e), now);
        }
    }

    // The program whose window is timed.
    void expect(pid_t child) { child_ = child; }

    bool mapped() const { return window_ != 0; }
    bool framed() const { return frameMs_ >= 0; }
    double mapMs() const { return mapMs_; }
    double frameMs() const { return frameMs_; }
    long frameRssKb() const { return frameRssKb_; }

  private:
    // The copy is made while nothing but the server's own painting can
    // have reached the window; the damage that painting caused is dropped
    // before the grab ends.
    void map(Window window, double now) {
        long pid = window_ ? -1 : WindowPid(display_, window);
        if (pid != 0 && pid != child_) {
            XMapWindow(display_, window);
            return;
        }
        XGrabServer(display_);
        XMapWindow(display_, window);
        box_ = OnScreen(display_, window);
        if (!box_.empty()) {
            Window root = DefaultRootWindow(display_);
            painted_ = XCreatePixmap(display_, root, box_.width, box_.height,
                                     DefaultDepth(display_, DefaultScreen(display_)));
            XCopyArea(display_, root, painted_, gc_, box_.x, box_.y, box_.width, box_.height, 0, 0);
        }
        XDamageSubtract(display_, damage_, None, None);
        XSync(display_, False);
        XEvent dropped;
        while (XCheckTypedEvent(display_, damageBase_ + XDamageNotify, &dropped)) {
        }
        XUngrabServer(display_);
        XFlush(display_);
        window_ = window;
        mapMs_ = now;
    }

    void configure(const XConfigureRequestEvent& request) {
        XWindowChanges changes;
        changes.x = request.x;
        changes.y = request.y;
        changes.width = request.width;
        changes.height = request.height;
        changes.border_width = request.border_width;
        changes.sibling = request.above;
        changes.stack_mode = request.detail;
        XConfigureWindow(display_, request.window, request.value_mask, &changes);
    }

    // A frame is more than the server's painting and more than one colour,
    // so that neither a background nor a blank window counts.
    void damaged(const XDamageNotifyEvent& damage, double now) {
        XDamageSubtract(display_, damage.damage, None, None);
        Box area{damage.area.x, damage.area.y, damage.area.width, damage.area.height};
        if (!painted_ || framed() || box_.meet(area).empty()) {
            return;
        }
        long rssKb = bench::PeakRssKb(child_);
        std::vector<std::uint32_t> shown =
            Pixels(display_, DefaultRootWindow(display_), box_.x, box_.y, box_);
        if (reference_.empty()) {
            reference_ = Pixels(display_, painted_, 0, 0, box_);
        }
        if (!shown.empty() && shown != reference_ && !OneColour(shown)) {
            frameMs_ = now;
            frameRssKb_ = rssKb;
        }
    }

    Display* display_;
    int damageBase_;
    pid_t child_ = 0;
    Damage damage_;
    GC gc_;
    Window window_ = 0;
    Box box_;
    Pixmap painted_ = 0;
    std::vector<std::uint32_t> reference_;
    double mapMs_ = -1;
    double frameMs_ = -1;
    long frameRssKb_ = -1;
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

bool Rest(Display* display, Watch& watch, int childFd, double ms) {
    return Pump(display, watch, childFd, bench::NowMs() + ms, Never);
}

// A window may be gone before its damage is asked for; that is no fault.
int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int program = bench::ProgramIndex(argc, argv);
    if (program == 0) {
        std::fprintf(stderr,
                     "usage: vok-xstart [--input TEXT] [--linger MS] [--settle MS] [--idle MS] "
                     "[--timeout S] -- PROGRAM...\n");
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
    Watch watch(display, damageBase);
    XSync(display, False);

    double start = bench::NowMs();
    pid_t child = bench::StartProgram(argv + program, options.input);
    watch.expect(child);
    int childFd = bench::ChildEndFd(child);
    double deadline = start + options.timeoutMs;
    bool alive = Pump(display, watch, childFd, deadline, [](const Watch& w) { return w.mapped(); });
    if (alive && watch.mapped()) {
        alive = Pump(display, watch, childFd, deadline, [](const Watch& w) { return w.framed(); });
    }
    std::printf("map_ms=%.2f frame_ms=%.2f frame_rss_kb=%ld ",
                watch.mapped() ? watch.mapMs() - start : -1,
                watch.framed() ? watch.frameMs() - start : -1, watch.frameRssKb());
    if (watch.framed()) {
        bench::PrintLibraries(child);
    } else {
        std::printf("libs=-1 sdl=-1 ");
    }
    bench::Sample from, to;
    bool idle = false;
    if (alive && watch.framed() && options.idleMs >= 0) {
        alive = Rest(display, watch, childFd, options.settleMs);
        from = bench::TakeSample(child);
        alive = alive && Rest(display, watch, childFd, options.idleMs);
        to = bench::TakeSample(child);
        idle = alive;
    } else if (alive && watch.framed()) {
        alive = Rest(display, watch, childFd, options.lingerMs);
    }
    bench::PrintSpan(idle ? &from : nullptr, idle ? &to : nullptr);
    bench::Ending ending = bench::Reap(child, alive);
    bench::PrintEnding(ending);
    return watch.framed() ? 0 : 1;
}
