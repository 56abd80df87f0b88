#include "drivers/driver.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "drivers/headless.h"
#include "drivers/sdl.h"
#include "drivers/x11.h"
#include "gfx/font.h"

namespace pm {

int Driver::pollAlsoWatched(pollfd* own, int ownCount, int timeoutMs) {
    if (watchedCount_ == 0) {
        return poll(own, nfds_t(ownCount), timeoutMs);
    }
    std::vector<pollfd> fds(own, own + ownCount);
    fds.insert(fds.end(), watched_, watched_ + watchedCount_);
    int ready = poll(fds.data(), nfds_t(fds.size()), timeoutMs);
    std::copy(fds.begin(), fds.begin() + ownCount, own);
    std::copy(fds.begin() + ownCount, fds.end(), watched_);
    return ready;
}

bool Driver::watchedReady() const {
    return std::any_of(watched_, watched_ + watchedCount_,
                       [](const pollfd& p) { return p.revents; });
}

namespace {

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Finding the font and connecting to the display both take a while; done
// side by side the first frame comes sooner.
class FontLoader {
  public:
    FontLoader() : thread_([] { Font::System(); }) {}
    ~FontLoader() { thread_.join(); }

  private:
    std::thread thread_;
};

std::string DefaultDriver() {
    if (Set("DISPLAY")) {
        return "x11";
    }
    if (Set("WAYLAND_DISPLAY")) {
        return "sdl";
    }
    return Set("PM_SCRIPT") ? "headless" : "";
}

// A display the X11 driver cannot serve (colours in another form, or X
// unreachable with Wayland beside it) may still be one SDL2 can. When
// neither can, both say why.
std::unique_ptr<Driver> CreateX11OrSdl(int* width, int* height, int scale, std::string* error) {
    std::string x11Error;
    auto driver = CreateX11Driver(width, height, scale, &x11Error);
    if (driver) {
        return driver;
    }
    std::string sdlError;
    driver = CreateSdlDriver(width, height, scale, &sdlError);
    if (!driver && error) {
        *error = "no display: " + x11Error + "; and " + sdlError;
    }
    return driver;
}

}  // namespace

std::unique_ptr<Driver> CreateDriver(int* width, int* height, int scale, std::string* error) {
    std::string chosen = Set("PM_DRIVER") ? std::getenv("PM_DRIVER") : DefaultDriver();
    if (chosen == "headless") {
        return std::make_unique<HeadlessDriver>();
    }
    if (chosen == "sdl") {
        // SDL's start-up on X reads the compose table a character at a time,
        // and in a process that has ever run a second thread every one of
        // those reads takes a lock: there the font waits for the first paint.
        // With Wayland alone X is still tried first, for the reason it gives.
        return Set("PM_DRIVER") ? CreateSdlDriver(width, height, scale, error)
                                : CreateX11OrSdl(width, height, scale, error);
    }
    if (chosen == "x11") {
        FontLoader font;
        return Set("PM_DRIVER") ? CreateX11Driver(width, height, scale, error)
                                : CreateX11OrSdl(width, height, scale, error);
    }
    if (error) {
        *error = chosen.empty()
                     ? "no display: set DISPLAY, or PM_DRIVER=headless with a PM_SCRIPT"
                     : "PM_DRIVER=" + chosen + " is not a driver: use x11, sdl or headless";
    }
    return nullptr;
}

}  // namespace pm
