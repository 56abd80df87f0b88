// Finding the program that spawnl is asked to start.
#pragma once

#include <string>
#include <vector>

namespace pm::kernel {

// The host file of the program path names, or "" when there is none that
// may be run. A bare name is looked for, ignoring case, in the running
// program's folder, then in its libexec folder; never in the current folder
// or through PATH. A name with a folder or a drive is mapped as any file
// name is.
std::string FindProgram(const char* path);

// The running program's folder and its libexec folder, where the platform
// looks for the parts it loads into the program itself (never the current
// folder, which a kit may bring).
std::vector<std::string> InstalledFolders();

}  // namespace pm::kernel
