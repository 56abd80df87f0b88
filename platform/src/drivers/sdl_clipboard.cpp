#include "drivers/sdl_clipboard.h"

#include "drivers/latin1.h"

namespace pm {

bool SdlSetSelectionText(const SdlLibrary& sdl, Selection which, const std::string& text) {
    std::string utf8 = Utf8FromLatin1(text);
    if (which == Selection::Clipboard) {
        return sdl.SDL_SetClipboardText(utf8.c_str()) == 0;
    }
    return sdl.SDL_SetPrimarySelectionText && sdl.SDL_SetPrimarySelectionText(utf8.c_str()) == 0;
}

std::optional<std::string> SdlSelectionText(const SdlLibrary& sdl, Selection which) {
    auto get =
        which == Selection::Clipboard ? sdl.SDL_GetClipboardText : sdl.SDL_GetPrimarySelectionText;
    if (!get) {
        return std::nullopt;
    }
    // SDL hands out a copy of its own, empty when there is no text.
    char* utf8 = get();
    std::string text = utf8 ? Latin1TextFromUtf8(utf8) : "";
    sdl.SDL_free(utf8);
    return text;
}

}  // namespace pm
