#include "drivers/sdl_library.h"

#include <dlfcn.h>

namespace pm {

namespace {

constexpr const char* kLibrary = "libSDL2-2.0.so.0";

bool Load(SdlLibrary* sdl, std::string* error) {
    void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        *error = std::string("SDL2 is not installed (") + dlerror() + ")";
        return false;
    }
#define PM_SDL_LOAD(name, symbol)                                              \
    sdl->name = reinterpret_cast<decltype(sdl->name)>(dlsym(handle, #symbol)); \
    if (!sdl->name) {                                                          \
        *error = std::string(kLibrary) + " has no " #symbol;                   \
        return false;                                                          \
    }
    PM_SDL_FUNCTIONS(PM_SDL_LOAD)
#undef PM_SDL_LOAD
#define PM_SDL_LOAD_OPTIONAL(name, symbol) \
    sdl->name = reinterpret_cast<decltype(sdl->name)>(dlsym(handle, #symbol));
    PM_SDL_OPTIONAL_FUNCTIONS(PM_SDL_LOAD_OPTIONAL)
#undef PM_SDL_LOAD_OPTIONAL
    return true;
}

}  // namespace

// The library stays loaded for the life of the process: SDL keeps threads
// and handlers of its own that must not lose their code.
const SdlLibrary* LoadSdl(std::string* error) {
    static std::string failure;
    static const SdlLibrary* loaded = [] {
        static SdlLibrary sdl;
        return Load(&sdl, &failure) ? &sdl : nullptr;
    }();
    if (!loaded && error) {
        *error = failure;
    }
    return loaded;
}

}  // namespace pm
