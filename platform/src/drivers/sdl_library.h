// SDL2, loaded only when its driver is chosen: a program on another driver
// never pays for SDL's libraries (audio, Wayland, D-Bus, ...) as it starts.
#pragma once

#include <SDL.h>

#include <string>

namespace pm {

#define PM_SDL_FUNCTIONS(F)                                                   \
    F(SDL_BlitSurface, SDL_UpperBlit)                                         \
    F(SDL_CreateRGBSurfaceWithFormatFrom, SDL_CreateRGBSurfaceWithFormatFrom) \
    F(SDL_CreateWindow, SDL_CreateWindow)                                     \
    F(SDL_DestroyWindow, SDL_DestroyWindow)                                   \
    F(SDL_FreeSurface, SDL_FreeSurface)                                       \
    F(SDL_free, SDL_free)                                                     \
    F(SDL_GetDisplayDPI, SDL_GetDisplayDPI)                                   \
    F(SDL_GetDisplayUsableBounds, SDL_GetDisplayUsableBounds)                 \
    F(SDL_GetClipboardText, SDL_GetClipboardText)                             \
    F(SDL_GetCurrentVideoDriver, SDL_GetCurrentVideoDriver)                   \
    F(SDL_GetError, SDL_GetError)                                             \
    F(SDL_GetModState, SDL_GetModState)                                       \
    F(SDL_GetMouseState, SDL_GetMouseState)                                   \
    F(SDL_GetWindowSurface, SDL_GetWindowSurface)                             \
    F(SDL_Init, SDL_Init)                                                     \
    F(SDL_PeepEvents, SDL_PeepEvents)                                         \
    F(SDL_PushEvent, SDL_PushEvent)                                           \
    F(SDL_Quit, SDL_Quit)                                                     \
    F(SDL_RegisterEvents, SDL_RegisterEvents)                                 \
    F(SDL_SetClipboardText, SDL_SetClipboardText)                             \
    F(SDL_SetHint, SDL_SetHint)                                               \
    F(SDL_SetWindowTitle, SDL_SetWindowTitle)                                 \
    F(SDL_StartTextInput, SDL_StartTextInput)                                 \
    F(SDL_UpdateWindowSurface, SDL_UpdateWindowSurface)                       \
    F(SDL_UpdateWindowSurfaceRects, SDL_UpdateWindowSurfaceRects)             \
    F(SDL_WaitEvent, SDL_WaitEvent)                                           \
    F(SDL_WaitEventTimeout, SDL_WaitEventTimeout)

// Functions of newer SDL2 releases, null where the library lacks them.
#define PM_SDL_OPTIONAL_FUNCTIONS(F)                            \
    F(SDL_GetPrimarySelectionText, SDL_GetPrimarySelectionText) \
    F(SDL_SetPrimarySelectionText, SDL_SetPrimarySelectionText)

// The functions the driver calls, by the names it calls them; the second
// name is the one the library exports.
struct SdlLibrary {
#define PM_SDL_MEMBER(name, symbol) decltype(&::symbol) name = nullptr;
    PM_SDL_FUNCTIONS(PM_SDL_MEMBER)
    PM_SDL_OPTIONAL_FUNCTIONS(PM_SDL_MEMBER)
#undef PM_SDL_MEMBER
};

// Loads SDL2 once; null with a one-line reason in *error when it is not
// installed or lacks a function.
const SdlLibrary* LoadSdl(std::string* error);

}  // namespace pm
