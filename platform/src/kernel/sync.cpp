// Making what was written durable. One sync of the whole file system costs
// less than syncing each of the many files an installation writes, and it
// also covers the folders they were made in.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "kernel/hostfile.h"
#include "pm/dos.h"

namespace {

std::string Above(const std::string& path) {
    std::size_t slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A folder that is still to be made lies on the file system of the nearest
// one that exists.
int OpenDeepestFolder(std::string path) {
    for (;;) {
        int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0 || (errno != ENOENT && errno != ENOTDIR) || path == "/" || path == ".") {
            return fd;
        }
        path = Above(path);
    }
}

}  // namespace

APIRET DosSyncDrive(PCSZ pszDrivePath) {
    if (!pszDrivePath || !*pszDrivePath) {
        return ERROR_INVALID_PARAMETER;
    }
    std::vector<char> host(4096);
    if (APIRET rc = DosQueryHostPath(pszDrivePath, host.data(), ULONG(host.size()))) {
        return rc;
    }
    pm::kernel::Descriptor folder(OpenDeepestFolder(host.data()));
    if (folder.get() < 0) {
        return ERROR_PATH_NOT_FOUND;
    }
    return syncfs(folder.get()) == 0 ? NO_ERROR : ERROR_WRITE_FAULT;
}
