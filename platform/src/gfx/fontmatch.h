// Which font file fontconfig chooses for a family. Its answer costs
// milliseconds (dozens of configuration files, a cache per font folder), so
// it is kept in the user's cache folder with what it depended on: the
// configuration files and folders fontconfig read, its font and cache
// folders, its library and the variables it looks at. While none of them
// changed, the kept answer is used and fontconfig is not even loaded.
#pragma once

#include <optional>
#include <string>

namespace pm {

// The answer kept for the family, when nothing it depended on changed.
// An empty file: fontconfig could not answer without scanning fonts.
std::optional<std::string> KeptFontMatch(const char* family);

// Asks fontconfig, and keeps its answer. Empty when fontconfig is missing,
// or when its caches are stale or missing: it would scan every font
// folder, which costs far more than opening a known file.
std::string AskFontconfig(const char* family);

}  // namespace pm
