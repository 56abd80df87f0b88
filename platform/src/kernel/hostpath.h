// Finding names in host folders the way drive paths do.
#pragma once

#include <string>

namespace pm::kernel {

// The name as it is on disk in folder: the exact name when it is there, else
// one that differs only in case, else "".
std::string NameInFolder(const std::string& folder, const std::string& name);
// The first entry of folder whose name differs from name in case alone, or
// "": the whole folder is read.
std::string NameIgnoringCase(const std::string& folder, const std::string& name);

}  // namespace pm::kernel
