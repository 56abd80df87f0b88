// Finding the program that spawnl is asked to start.
#pragma once

#include <string>

namespace pm::kernel {

// The host file of the program path names, or "" when there is none that
// may be run. A bare name is looked for, ignoring case, in the running
// program's folder, then in its libexec folder; never in the current folder
// or through PATH. A name with a folder or a drive is mapped as any file
// name is.
std::string FindProgram(const char* path);

}  // namespace pm::kernel
