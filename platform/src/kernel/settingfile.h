// Files that a setting names (a script, a font): used only when they are
// regular files, so that a folder, FIFO or device named by mistake can
// neither hang the program nor flood it.
#pragma once

#include <cstddef>
#include <string>

namespace pm::kernel {

enum class SettingFile { Read, Missing, NotAFile, TooLarge };

// Checks the file without reading it.
SettingFile CheckSettingFile(const std::string& path);
// Reads the whole file when it is a regular file of at most limit bytes.
SettingFile ReadSettingFile(const std::string& path, size_t limit, std::string* text);

}  // namespace pm::kernel
