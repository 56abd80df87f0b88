#include "drivers/sdl.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <thread>

#include "gfx/font.h"
#include "pm/win.h"

namespace pm {

namespace {

// An X error arrives after the request that caused it, often once the window
// it names has gone, as when a wake-up from another connection crosses the
// window's destruction; Xlib's own handler would end the program for it.
// SDL keeps the handler it finds at start-up and puts it back as it quits.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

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
    {SDLK_F9, VK_F1 + 8},         {SDLK_F10, VK_F10},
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

// Decodes UTF-8 text to the characters this system can show (Latin-1).
std::deque<char> Latin1(const char* text) {
    std::deque<char> out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        unsigned code = *p;
        int extra = code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : code >= 0xC0 ? 1 : 0;
        code &= extra ? (0x3F >> extra) : 0x7F;
        ++p;
        for (int i = 0; i < extra && (*p & 0xC0) == 0x80; ++i, ++p) {
            code = (code << 6) | (*p & 0x3F);
        }
        if (code >= 0x20 && code <= 0xFF && code != 0x7F) {
            out.push_back(char(code));
        }
    }
    return out;
}

class SdlDriver : public Driver {
  public:
    SdlDriver(SDL_Window* window, int height, Uint32 wakeType)
        : window_(window), height_(height), wakeType_(wakeType) {}

    ~SdlDriver() override {
        SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    const char* name() const override { return "sdl"; }

    void present(const Surface& desktop, const Rect& dirty) override;
    Surface frameBuffer(int width, int height) override;
    bool waitEvent(InputEvent* event, int timeoutMs) override;

    // One wake event at a time is enough: a thread posting fast must not
    // fill SDL's queue ahead of the user's input.
    void wake() override {
        if (wakeQueued_.exchange(true)) {
            return;
        }
        SDL_Event e{};
        e.type = wakeType_;
        if (SDL_PushEvent(&e) != 1) {
            wakeQueued_ = false;
        }
    }

    void setTitle(const std::string& title) override { SDL_SetWindowTitle(window_, title.c_str()); }

  private:
    void translate(const SDL_Event& e);
    void translateKey(const SDL_KeyboardEvent& key);
    void translateWindowEvent(const SDL_WindowEvent& w);
    InputEvent& add(InputEvent::Type type) {
        pending_.emplace_back();
        pending_.back().type = type;
        return pending_.back();
    }
    InputEvent& addMouse(InputEvent::Type type, int x, int y) {
        InputEvent& ev = add(type);
        ev.x = x;
        ev.y = height_ - 1 - y;
        return ev;
    }

    SDL_Window* window_;
    int height_;
    Uint32 wakeType_;
    std::atomic<bool> wakeQueued_{false};
    std::deque<InputEvent> pending_;
    char suppressText_ = 0;  // the text a translated key press already carries
};

// The desktop's rows are already top first, as SDL wants them.
void CopyToWindow(const Surface& desktop, SDL_Rect rect, SDL_Surface* target) {
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<Pixel*>(desktop.data()), desktop.width(), desktop.height(), 32,
        desktop.width() * int(sizeof(Pixel)), SDL_PIXELFORMAT_RGB888);
    if (source) {
        SDL_Rect to = rect;  // SDL writes the clipped rectangle back
        SDL_BlitSurface(source, &rect, target, &to);
        SDL_FreeSurface(source);
    }
}

void SdlDriver::present(const Surface& desktop, const Rect& dirty) {
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (!target) {
        return;
    }
    Rect area = dirty.intersect(desktop.bounds());
    if (area.empty()) {
        return;
    }
    SDL_Rect rect{area.left, desktop.height() - area.top, area.width(), area.height()};
    if (desktop.data() != target->pixels) {
        CopyToWindow(desktop, rect, target);
    }
    SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
}

// SDL makes a new window surface after a resize, when it is asked for again.
Surface SdlDriver::frameBuffer(int width, int height) {
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s || s->w != width || s->h != height || s->pitch != width * int(sizeof(Pixel)) ||
        SDL_MUSTLOCK(s)) {
        return Surface();
    }
    // Composed pixels carry no alpha, so only a format without one is shared.
    if (s->format->format != SDL_PIXELFORMAT_RGB888) {
        return Surface();
    }
    return Surface::Wrap(static_cast<Pixel*>(s->pixels), width, height);
}

bool SdlDriver::waitEvent(InputEvent* event, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (pending_.empty()) {
        int wait = -1;
        if (timeoutMs >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            wait = int(std::max<long long>(left.count(), 0));
        }
        SDL_Event e;
        int got = wait < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, wait);
        if (!got) {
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
            for (char ch : Latin1(e.text.text)) {
                if (ch == suppressText_) {
                    suppressText_ = 0;
                    continue;
                }
                InputEvent& ev = add(InputEvent::Type::Char);
                ev.ch = ch;
                ev.flags = Modifiers(SDL_GetModState()) & KC_SHIFT;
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
            SDL_GetMouseState(&x, &y);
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

// Alt+letter carries the letter; Space carries its character too. The text
// event the host may send for the same press is then dropped.
void SdlDriver::translateKey(const SDL_KeyboardEvent& key) {
    suppressText_ = 0;
    unsigned short flags = Modifiers(key.keysym.mod);
    SDL_Keycode sym = key.keysym.sym;
    unsigned short vkey = VirtualKey(sym, flags);
    bool altLetter = (flags & KC_ALT) && sym >= SDLK_a && sym <= SDLK_z;
    if (!vkey && !altLetter) {
        return;
    }
    InputEvent& ev = add(InputEvent::Type::Key);
    ev.vkey = vkey;
    ev.flags = flags;
    if (altLetter) {
        ev.ch = char(sym);
    } else if (vkey == VK_SPACE) {
        ev.ch = ' ';
    }
    suppressText_ = ev.ch;
}

void SdlDriver::translateWindowEvent(const SDL_WindowEvent& w) {
    switch (w.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            height_ = w.data2;
            InputEvent& ev = add(InputEvent::Type::Resize);
            ev.width = w.data1;
            ev.height = w.data2;
            break;
        }
        case SDL_WINDOWEVENT_EXPOSED:
            // The window surface still holds the last frame, unless a resize
            // made it invalid: asking for a new one here would free the
            // memory the desktop may be composed into.
            SDL_UpdateWindowSurface(window_);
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

// Finding the font and connecting to the display both take several
// milliseconds; done side by side the first frame comes sooner.
class FontLoader {
  public:
    FontLoader() : thread_([] { Font::System(); }) {}
    ~FontLoader() { thread_.join(); }

  private:
    std::thread thread_;
};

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

}  // namespace

std::unique_ptr<Driver> CreateSdlDriver(int width, int height, std::string* error) {
    NoBusLaunch bus;
    FontLoader font;
    auto fail = [error](const std::string& what) -> std::unique_ptr<Driver> {
        if (error) {
            *error = what + ": " + SDL_GetError();
        }
        SDL_Quit();
        return nullptr;
    };
    // The framebuffer must never go through OpenGL: it costs start-up time
    // and memory for nothing a software surface cannot do.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, DisplayDrivers().c_str());
    // Keeping the screen saver off would go through D-Bus, whose start-up
    // may even fork a helper; nothing here needs it.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Signals end the program as they do under the headless driver.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // One window on the core screen: the display modes and monitor layouts
    // these extensions report would cost round trips to the server for nothing.
    SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_XINERAMA, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_XVIDMODE, "0");
    XSetErrorHandler(IgnoreXError);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return fail("cannot open the display with SDL2 (" + DisplayName() + ")");
    }
    Uint32 wakeType = SDL_RegisterEvents(1);
    if (wakeType == Uint32(-1)) {
        return fail("SDL2 has no user event left");
    }
    SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          width, height, SDL_WINDOW_RESIZABLE);
    if (!window) {
        return fail("cannot open an SDL2 window");
    }
    SDL_StartTextInput();
    return std::make_unique<SdlDriver>(window, height, wakeType);
}

}  // namespace pm
