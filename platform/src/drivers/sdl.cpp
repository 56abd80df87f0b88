#include "drivers/sdl.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <thread>
#include <vector>

#include "drivers/latin1.h"
#include "drivers/scale.h"
#include "drivers/sdl_clipboard.h"
#include "drivers/sdl_library.h"
#include "drivers/xlib_errors.h"
#include "pm/win.h"

namespace pm {

namespace {

unsigned short Modifiers(Uint16 mod) {
    unsigned short flags = 0;
    if (mod & KMOD_SHIFT) {
        flags |= KC_SHIFT;
    }
    if (mod & KMOD_CTRL) {
        flags |= KC_CTRL;
    }
    if (mod & KMOD_ALT) {
        flags |= KC_ALT;
    }
    return flags;
}

struct KeyMapping {
    SDL_Keycode sym;
    unsigned short vkey;
};

const KeyMapping kKeys[] = {
    {SDLK_TAB, VK_TAB},           {SDLK_RETURN, VK_NEWLINE}, {SDLK_KP_ENTER, VK_ENTER},
    {SDLK_ESCAPE, VK_ESC},        {SDLK_SPACE, VK_SPACE},    {SDLK_BACKSPACE, VK_BACKSPACE},
    {SDLK_DELETE, VK_DELETE},     {SDLK_INSERT, VK_INSERT},  {SDLK_LEFT, VK_LEFT},
    {SDLK_RIGHT, VK_RIGHT},       {SDLK_UP, VK_UP},          {SDLK_DOWN, VK_DOWN},
    {SDLK_HOME, VK_HOME},         {SDLK_END, VK_END},        {SDLK_PAGEUP, VK_PAGEUP},
    {SDLK_PAGEDOWN, VK_PAGEDOWN}, {SDLK_F1, VK_F1},          {SDLK_F2, VK_F1 + 1},
    {SDLK_F3, VK_F1 + 2},         {SDLK_F4, VK_F1 + 3},      {SDLK_F5, VK_F1 + 4},
    {SDLK_F6, VK_F1 + 5},         {SDLK_F7, VK_F1 + 6},      {SDLK_F8, VK_F1 + 7},
    {SDLK_F9, VK_F1 + 8},         {SDLK_F10, VK_F10},        {SDLK_F11, VK_F11},
    {SDLK_F12, VK_F12},
};

unsigned short VirtualKey(SDL_Keycode sym, unsigned short flags) {
    if (sym == SDLK_TAB && (flags & KC_SHIFT)) {
        return VK_BACKTAB;
    }
    for (const KeyMapping& k : kKeys) {
        if (k.sym == sym) {
            return k.vkey;
        }
    }
    return 0;
}

// The letter or digit of a key pressed with Ctrl or Alt, which the host
// sends no text for (Ctrl) or text without the modifier (Alt).
char ShortcutCharacter(SDL_Keycode sym) {
    bool letter = sym >= SDLK_a && sym <= SDLK_z;
    bool digit = sym >= SDLK_0 && sym <= SDLK_9;
    return letter || digit ? char(sym) : 0;
}

// The window surface takes the composed pixels as they are when it is
// 32-bit RGB without alpha; any other layout goes through SDL's conversion.
bool TakesOurPixels(const SDL_Surface* s) {
    return s->format->format == SDL_PIXELFORMAT_RGB888 && !SDL_MUSTLOCK(s) && s->pitch % 4 == 0;
}

class SdlDriver : public Driver {
  public:
    SdlDriver(const SdlLibrary& sdl, SDL_Window* window, HostLayout layout, Uint32 wakeType)
        : sdl_(sdl),
          window_(window),
          scale_(layout.scale),
          height_(layout.height),
          wakeType_(wakeType) {}

    ~SdlDriver() override {
        sdl_.SDL_DestroyWindow(window_);
        sdl_.SDL_Quit();
    }

    const char* name() const override { return "sdl"; }

    void present(const Surface& desktop, const Rect& dirty) override;
    Surface frameBuffer(int width, int height) override;
    bool waitEvent(InputEvent* event, int timeoutMs) override;
    bool waitSdlEvent(InputEvent* event, int timeoutMs);

    // One wake event at a time is enough: a thread posting fast must not
    // fill SDL's queue ahead of the user's input.
    void wake() override {
        if (wakeQueued_.exchange(true)) {
            return;
        }
        SDL_Event e{};
        e.type = wakeType_;
        if (sdl_.SDL_PushEvent(&e) != 1) {
            wakeQueued_ = false;
        }
    }

    void setTitle(const std::string& title) override {
        sdl_.SDL_SetWindowTitle(window_, title.c_str());
    }
    bool setSelectionText(Selection which, const std::string& text) override {
        return SdlSetSelectionText(sdl_, which, text);
    }
    std::optional<std::string> selectionText(Selection which) override {
        return SdlSelectionText(sdl_, which);
    }

  private:
    bool nextEvent(SDL_Event* e, int timeoutMs);
    void copyToWindow(const Surface& desktop, const Rect& area, SDL_Rect rect, SDL_Surface* target);
    void blit(const Pixel* pixels, int width, int height, SDL_Rect rect, SDL_Surface* target);
    void translate(const SDL_Event& e);
    void translateKey(const SDL_KeyboardEvent& key);
    void translateWindowEvent(const SDL_WindowEvent& w);
    InputEvent& add(InputEvent::Type type) {
        pending_.emplace_back();
        pending_.back().type = type;
        return pending_.back();
    }
    InputEvent& addMouse(InputEvent::Type type, int x, int y) {
        DesktopPoint p = ToDesktop(x, y, height_, scale_);
        InputEvent& ev = add(type);
        ev.x = p.x;
        ev.y = p.y;
        return ev;
    }

    const SdlLibrary& sdl_;
    SDL_Window* window_;
    int scale_;
    int height_;  // of the desktop
    Uint32 wakeType_;
    std::atomic<bool> wakeQueued_{false};
    std::deque<InputEvent> pending_;
    static constexpr std::chrono::milliseconds kReadInterval{10};
    std::chrono::steady_clock::time_point lastRead_;
    std::vector<Pixel> enlarged_;  // scaled pixels for a window surface of another layout
    char suppressText_ = 0;        // the text a translated key press already carries
    bool drawing_ = true;          // the last frame reached the window
    bool presented_ = false;       // a frame has been shown at all
};

// The pixels' rows are top first, as SDL wants them.
void SdlDriver::blit(const Pixel* pixels, int width, int height, SDL_Rect rect,
                     SDL_Surface* target) {
    SDL_Surface* source =
        sdl_.SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Pixel*>(pixels), width, height, 32,
                                                width * int(sizeof(Pixel)), SDL_PIXELFORMAT_RGB888);
    if (source) {
        SDL_Rect to = rect;  // SDL writes the clipped rectangle back
        sdl_.SDL_BlitSurface(source, &rect, target, &to);
        sdl_.SDL_FreeSurface(source);
    }
}

void SdlDriver::copyToWindow(const Surface& desktop, const Rect& area, SDL_Rect rect,
                             SDL_Surface* target) {
    if (TakesOurPixels(target)) {
        CopyScaled(desktop, area, static_cast<Pixel*>(target->pixels), target->pitch / 4, scale_);
    } else if (scale_ == 1) {
        blit(desktop.data(), desktop.width(), desktop.height(), rect, target);
    } else {
        enlarged_.resize(size_t(target->w) * target->h);
        CopyScaled(desktop, area, enlarged_.data(), target->w, scale_);
        blit(enlarged_.data(), target->w, target->h, rect, target);
    }
}

void SdlDriver::present(const Surface& desktop, const Rect& dirty) {
    SDL_Surface* target = sdl_.SDL_GetWindowSurface(window_);
    if (!target) {
        // Once for each time it stops working, not for every frame.
        if (drawing_) {
            std::fprintf(stderr, "cannot draw into the SDL2 window: %s\n", sdl_.SDL_GetError());
        }
        drawing_ = false;
        return;
    }
    drawing_ = true;
    // A desktop larger than the window is one the window has left behind;
    // the one that fits it comes with the next frame.
    Rect area = dirty.intersect(desktop.bounds());
    if (area.empty() || desktop.width() * scale_ > target->w ||
        desktop.height() * scale_ > target->h) {
        return;
    }
    HostRect host = ToHost(area, desktop.height(), scale_);
    SDL_Rect rect{host.x, host.y, host.width, host.height};
    if (desktop.data() != target->pixels) {
        copyToWindow(desktop, area, rect, target);
    }
    sdl_.SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
    presented_ = true;
}

// SDL makes a new window surface after a resize, when it is asked for again.
Surface SdlDriver::frameBuffer(int width, int height) {
    if (scale_ != 1) {
        return Surface();
    }
    SDL_Surface* s = sdl_.SDL_GetWindowSurface(window_);
    if (!s || s->w != width || s->h != height || s->pitch != width * int(sizeof(Pixel)) ||
        !TakesOurPixels(s)) {
        return Surface();
    }
    return Surface::Wrap(static_cast<Pixel*>(s->pixels), width, height);
}

// A poll with no time to wait has SDL read the display only every few
// milliseconds, and in between takes what SDL has queued already: a busy
// message loop polls on every pass, and SDL's reading costs several system
// calls even when there is nothing to read.
bool SdlDriver::nextEvent(SDL_Event* e, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    if (timeoutMs == 0 && Clock::now() - lastRead_ < kReadInterval) {
        return sdl_.SDL_PeepEvents(e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
    }
    int got = timeoutMs < 0 ? sdl_.SDL_WaitEvent(e) : sdl_.SDL_WaitEventTimeout(e, timeoutMs);
    lastRead_ = Clock::now();
    return got != 0;
}

// SDL's wait takes no descriptors: while it waits, a thread polls the
// watched ones and wakes it when one is ready.
bool SdlDriver::waitEvent(InputEvent* event, int timeoutMs) {
    int stop = watchedCount() > 0 && timeoutMs != 0 ? eventfd(0, EFD_CLOEXEC) : -1;
    if (stop < 0) {
        return waitSdlEvent(event, timeoutMs);
    }
    std::thread watcher([this, stop, timeoutMs] {
        pollfd own{stop, POLLIN, 0};
        if (pollAlsoWatched(&own, 1, timeoutMs) > 0 && !own.revents) {
            wake();
        }
    });
    bool got = waitSdlEvent(event, timeoutMs);
    uint64_t one = 1;
    while (write(stop, &one, sizeof one) < 0 && errno == EINTR) {
    }
    watcher.join();
    close(stop);
    return got;
}

bool SdlDriver::waitSdlEvent(InputEvent* event, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (pending_.empty()) {
        int wait = -1;
        if (timeoutMs >= 0) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            wait = int(std::max<long long>(left.count(), 0));
        }
        SDL_Event e;
        if (!nextEvent(&e, wait)) {
            return false;
        }
        if (e.type == wakeType_) {
            wakeQueued_ = false;
            return false;
        }
        translate(e);
    }
    *event = pending_.front();
    pending_.pop_front();
    return true;
}

void SdlDriver::translate(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
            translateKey(e.key);
            break;
        case SDL_TEXTINPUT:
            // Only Shift is passed on: Ctrl+Alt is also how some layouts
            // type plain characters, which must not look like mnemonics.
            for (char ch : Latin1FromUtf8(e.text.text)) {
                if (ch == suppressText_) {
                    suppressText_ = 0;
                    continue;
                }
                InputEvent& ev = add(InputEvent::Type::Char);
                ev.ch = ch;
                ev.flags = Modifiers(sdl_.SDL_GetModState()) & KC_SHIFT;
            }
            suppressText_ = 0;
            break;
        case SDL_MOUSEMOTION:
            addMouse(InputEvent::Type::MouseMove, e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Only the left and right buttons mean anything here.
            if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT) {
                break;
            }
            auto type = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Type::ButtonDown
                                                      : InputEvent::Type::ButtonUp;
            addMouse(type, e.button.x, e.button.y).button =
                e.button.button == SDL_BUTTON_LEFT ? 1 : 2;
            break;
        }
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            sdl_.SDL_GetMouseState(&x, &y);
            int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            addMouse(InputEvent::Type::Wheel, x, y).wheel = notches;
            break;
        }
        case SDL_WINDOWEVENT:
            translateWindowEvent(e.window);
            break;
        case SDL_QUIT:  // also sent when the host window is closed
            add(InputEvent::Type::Quit);
            break;
        default:
            break;
    }
}

// Ctrl or Alt with a letter or digit carries that character; Space carries
// its character too. The text event the host may send for the same press
// is then dropped.
void SdlDriver::translateKey(const SDL_KeyboardEvent& key) {
    suppressText_ = 0;
    unsigned short flags = Modifiers(key.keysym.mod);
    SDL_Keycode sym = key.keysym.sym;
    unsigned short vkey = VirtualKey(sym, flags);
    char shortcut = (flags & (KC_CTRL | KC_ALT)) ? ShortcutCharacter(sym) : 0;
    if (!vkey && !shortcut) {
        return;
    }
    InputEvent& ev = add(InputEvent::Type::Key);
    ev.vkey = vkey;
    ev.flags = flags;
    ev.ch = vkey == VK_SPACE ? ' ' : shortcut;
    suppressText_ = ev.ch;
}

void SdlDriver::translateWindowEvent(const SDL_WindowEvent& w) {
    switch (w.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            InputEvent& ev = add(InputEvent::Type::Resize);
            ev.width = std::max(w.data1 / scale_, 1);
            ev.height = std::max(w.data2 / scale_, 1);
            height_ = ev.height;
            break;
        }
        case SDL_WINDOWEVENT_EXPOSED:
            // The window surface still holds the last frame, unless a resize
            // made it invalid: asking for a new one here would free the
            // memory the desktop may be composed into. Before the first
            // frame it holds nothing worth showing: the first present
            // shows the whole desktop anyway.
            if (presented_) {
                sdl_.SDL_UpdateWindowSurface(window_);
            }
            break;
        default:
            break;
    }
}

// Only a real display will do: SDL2 would otherwise fall back to drawing
// off screen, and the program would run with nothing to see. SDL_VIDEODRIVER
// in the environment still wins over this hint.
std::string DisplayDrivers() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x11 = std::getenv("DISPLAY");
    if (wayland && *wayland && !(x11 && *x11)) {
        return "wayland";
    }
    return wayland && *wayland ? "x11,wayland" : "x11";
}

std::string DisplayName() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    std::string name = x11 && *x11 ? std::string("DISPLAY=") + x11 : "no DISPLAY";
    if (wayland && *wayland) {
        name += std::string(", WAYLAND_DISPLAY=") + wayland;
    }
    return name;
}

// SDL connects to the session bus as it starts, for nothing this program
// uses. Without a bus address in the environment D-Bus would fork a helper
// to launch a bus; an address no transport serves makes it fail at once
// instead. The variable is unset again before any other program can start,
// and before and after the font thread, which reads the environment.
class NoBusLaunch {
  public:
    NoBusLaunch() : set_(!std::getenv(kVariable)) {
        if (set_) {
            setenv(kVariable, "none:", 0);
        }
    }
    ~NoBusLaunch() {
        if (set_) {
            unsetenv(kVariable);
        }
    }

  private:
    static constexpr const char* kVariable = "DBUS_SESSION_BUS_ADDRESS";
    bool set_;
};

void SetHints(const SdlLibrary& sdl) {
    sdl.SDL_SetHint(SDL_HINT_VIDEODRIVER, DisplayDrivers().c_str());
    // Keeping the screen saver off would go through D-Bus, whose start-up
    // may even fork a helper; nothing here needs it.
    sdl.SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Signals end the program as they do under the headless driver.
    sdl.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // One window on the core screen: the display modes and monitor layouts
    // these extensions report would cost round trips to the server for nothing.
    sdl.SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
    sdl.SDL_SetHint(SDL_HINT_VIDEO_X11_XINERAMA, "0");
    sdl.SDL_SetHint(SDL_HINT_VIDEO_X11_XVIDMODE, "0");
}

// On X the window surface is shared memory of the server's: going through
// OpenGL would cost start-up time and memory for nothing. Wayland has no
// surface of that kind, and SDL shows one only through a renderer, so
// there its own choice stands. SDL reads the hint when the first window
// surface is made.
void ChooseFramebuffer(const SdlLibrary& sdl) {
    const char* video = sdl.SDL_GetCurrentVideoDriver();
    if (video && std::string(video) == "x11") {
        sdl.SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
}

HostLayout LayoutOnScreen(const SdlLibrary& sdl, int width, int height, int scale) {
    float dpi = 0;
    if (sdl.SDL_GetDisplayDPI(0, nullptr, &dpi, nullptr) != 0) {
        dpi = 0;
    }
    SDL_Rect usable{};
    if (sdl.SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        usable = SDL_Rect{};
    }
    return FitToScreen(width, height, scale, dpi, usable.w, usable.h);
}

}  // namespace

std::unique_ptr<Driver> CreateSdlDriver(int* width, int* height, int scale, std::string* error) {
    const SdlLibrary* sdl = LoadSdl(error);
    if (!sdl) {
        return nullptr;
    }
    NoBusLaunch bus;
    auto fail = [error, sdl](const std::string& what) -> std::unique_ptr<Driver> {
        const char* why = sdl->SDL_GetError();
        if (error) {
            *error = why && *why ? what + ": " + why : what;
        }
        sdl->SDL_Quit();
        return nullptr;
    };
    SetHints(*sdl);
    IgnoreGoneWindowErrors();
    if (sdl->SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return fail("cannot open the display with SDL2 (" + DisplayName() + ")");
    }
    ChooseFramebuffer(*sdl);
    Uint32 wakeType = sdl->SDL_RegisterEvents(1);
    if (wakeType == Uint32(-1)) {
        return fail("SDL2 has no user event left");
    }
    HostLayout layout = LayoutOnScreen(*sdl, *width, *height, scale);
    SDL_Window* window = sdl->SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                               layout.width * layout.scale,
                                               layout.height * layout.scale, SDL_WINDOW_RESIZABLE);
    if (!window) {
        return fail("cannot open an SDL2 window");
    }
    // A window that cannot be drawn into would stay empty without a word.
    // SDL_Quit takes the window with it.
    if (!sdl->SDL_GetWindowSurface(window)) {
        return fail(std::string("SDL2 gives no surface to draw into for its window on ") +
                    sdl->SDL_GetCurrentVideoDriver());
    }
    sdl->SDL_StartTextInput();
    *width = layout.width;
    *height = layout.height;
    return std::make_unique<SdlDriver>(*sdl, window, layout, wakeType);
}

}  // namespace pm
