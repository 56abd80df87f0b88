#include "kernel/findprogram.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "kernel/hostpath.h"
#include "pm/dos.h"

namespace pm::kernel {

namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

std::string RunningProgram() {
    std::string exe(4096, '\0');
    ssize_t length = readlink("/proc/self/exe", exe.data(), exe.size());
    exe.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return exe;
}

// The current folder, the running program's folder, and its libexec folder:
// libexec/NAME beside the program's bin folder, NAME being the program's own
// file name, so that an installed tree finds its helpers wherever it lies.
std::vector<std::string> ProgramFolders() {
    std::string exe = RunningProgram();
    size_t slash = exe.rfind('/');
    if (slash == std::string::npos) {
        return {"."};
    }
    std::string folder = exe.substr(0, slash);
    return {".", folder, folder + "/../libexec/" + exe.substr(slash + 1)};
}

}  // namespace

std::string FindProgram(const char* path) {
    std::string name = path;
    if (name.find_first_of("/\\:") == std::string::npos) {
        for (const std::string& folder : ProgramFolders()) {
            std::string onDisk = NameInFolder(folder, name);
            if (!onDisk.empty() && IsExecutableFile(folder + "/" + onDisk)) {
                return folder + "/" + onDisk;
            }
        }
        return "";
    }
    std::vector<char> host(4096);
    if (DosQueryHostPath(path, host.data(), static_cast<ULONG>(host.size())) != NO_ERROR) {
        return "";
    }
    return IsExecutableFile(host.data()) ? host.data() : "";
}

}  // namespace pm::kernel
