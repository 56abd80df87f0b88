#include "drivers/driver.h"

#include <cstdlib>
#include <string>

#include "drivers/headless.h"
#include "drivers/sdl.h"

namespace pm {

namespace {

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

std::unique_ptr<Driver> CreateDriver(int width, int height, std::string* error) {
    std::string chosen = Set("PM_DRIVER") ? std::getenv("PM_DRIVER") : "";
    if (chosen.empty()) {
        if (Set("DISPLAY") || Set("WAYLAND_DISPLAY")) {
            chosen = "sdl";
        } else if (Set("PM_SCRIPT")) {
            chosen = "headless";
        }
    }
    if (chosen == "sdl") {
        return CreateSdlDriver(width, height, error);
    }
    if (chosen == "headless") {
        return std::make_unique<HeadlessDriver>();
    }
    if (error) {
        *error = chosen.empty() ? "no display: set DISPLAY, or PM_DRIVER=headless with a PM_SCRIPT"
                                : "PM_DRIVER=" + chosen + " is not a driver: use sdl or headless";
    }
    return nullptr;
}

}  // namespace pm
