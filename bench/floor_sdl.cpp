// The floor of an SDL2 program: a bare software window of the installer's
// desktop size that fills one frame, presents it and waits for its end.
#include <SDL.h>

int main(int, char**) {
    // The window's own pixels, as a software renderer presents them; by
    // default SDL2 would present through OpenGL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("SDL2 floor", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, 800, 600, 0);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface) {
        return 1;
    }
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 128, 128));
    SDL_Rect panel = {100, 100, 600, 400};
    SDL_FillRect(surface, &panel, SDL_MapRGB(surface->format, 204, 204, 204));
    SDL_UpdateWindowSurface(window);
    SDL_Event event;
    while (SDL_WaitEvent(&event) && event.type != SDL_QUIT) {
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
