// The SDL2 driver's side of the clipboard: SDL's clipboard and, where the
// library has it, its primary selection; texts are Latin-1 here, UTF-8 there.
#pragma once

#include <optional>
#include <string>

#include "drivers/driver.h"
#include "drivers/sdl_library.h"

namespace pm {

bool SdlSetSelectionText(const SdlLibrary& sdl, Selection which, const std::string& text);
std::optional<std::string> SdlSelectionText(const SdlLibrary& sdl, Selection which);

}  // namespace pm
