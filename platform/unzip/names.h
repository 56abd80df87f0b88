// Which entry names may be written beneath the target folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace unzip {

// The folders and file of a name, without "." and empty components; nothing
// when the name must not be written: empty (or nothing but "."), absolute,
// with a drive, with a ".." component, or with a backslash, which other
// systems take for a separator.
std::optional<std::vector<std::string>> SafeComponents(const std::string& name);

}  // namespace unzip
