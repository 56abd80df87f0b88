// unzip.exe: the extractor the installer starts as "unzip.exe ARCHIVE -d DIR".
// It maps both drive paths to host paths and extracts the archive itself,
// by one reading of it: every entry is checked and placed before anything
// is written, and what is written is exactly what that reading decided.
// Entries that are not plain files or folders, unsafe names, entries that
// would land on the boot drive's CONFIG.SYS or CONFIG.VOK and encrypted
// entries refuse the whole archive. Files are replaced without asking;
// nothing is written outside DIR, which the kernel enforces. It never reads
// the terminal and dies with the program that started it.
//
// Exit statuses are in status.h.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "extract.h"
#include "kernel/hostfile.h"
#include "landlock.h"
#include "pm/dos.h"
#include "status.h"
#include "target.h"

namespace unzip {
namespace {

std::string HostPath(const std::string& path) {
    std::vector<char> host(4096);
    if (DosQueryHostPath(path.c_str(), host.data(), static_cast<ULONG>(host.size())) != NO_ERROR) {
        throw Failure{kBadCommandLine, "refused: the folder is outside the drives: " + path};
    }
    return host.data();
}

// A FIFO in its place cannot hold the open.
int OpenArchive(const std::string& given) {
    std::string host = HostPath(given);
    pm::kernel::HostFile file = pm::kernel::OpenHostFile(host);
    if (file.result != pm::kernel::HostOpen::Opened) {
        throw Failure{kNoArchive, "not found (" + host + ")"};
    }
    return file.fd.Release();
}

// Where the target's host path starts: its drive's root, or for a
// relative path the start folder.
std::string TargetBase(const std::string& given) {
    if (given.size() >= 2 && given[1] == ':') {
        return HostPath(given.substr(0, 2) + "\\");
    }
    return HostPath(given[0] == '\\' || given[0] == '/' ? "\\" : ".");
}

Path Components(const std::string& host) {
    Path path;
    size_t start = 0;
    while (start < host.size()) {
        size_t end = std::min(host.find('/', start), host.size());
        std::string part = host.substr(start, end - start);
        if (!part.empty() && part != ".") {
            path.push_back(part);
        }
        start = end + 1;
    }
    return path;
}

bool IsBeneath(const std::string& host, const std::string& base) {
    return host.compare(0, base.size(), base) == 0 &&
           (host.size() == base.size() || host[base.size()] == '/' || base.back() == '/');
}

// The target's base folder, and in below the components from it down to
// the target.
int OpenTargetBase(const std::string& given, Path& below) {
    std::string host = HostPath(given);
    std::string base = TargetBase(given);
    bool relative = base == ".";
    below = Components(relative ? host : host.substr(std::min(base.size(), host.size())));
    if ((!relative && !IsBeneath(host, base)) ||
        std::find(below.begin(), below.end(), "..") != below.end()) {
        throw Failure{kBadCommandLine, "refused: the folder is outside the drives: " + given};
    }
    int fd = open(base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        throw Failure{kDiskFull, "no room or no right to write " + given + " (" + base + ")"};
    }
    return fd;
}

// The boot drive's root folder, whose CONFIG.SYS no archive may replace.
std::optional<FileId> BootRoot() {
    ULONG drive = 0;
    std::vector<char> host(4096);
    struct stat info;
    if (DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &drive, sizeof drive) != NO_ERROR ||
        drive < 1 || drive > 26) {
        return std::nullopt;
    }
    std::string root = {static_cast<char>('A' + drive - 1), ':', '\\'};
    if (DosQueryHostPath(root.c_str(), host.data(), static_cast<ULONG>(host.size())) != NO_ERROR ||
        stat(host.data(), &info) != 0) {
        return std::nullopt;
    }
    return FileId{info.st_dev, info.st_ino};
}

// The writes are confined before the archive is read; the target's missing
// folders are made only once the archive has passed.
int Run(const std::string& archiveName, const std::string& folder) {
    Request request;
    request.archive = OpenArchive(archiveName);
    int base = OpenTargetBase(folder, request.missing);
    request.folder = OpenExistingPart(base, request.missing);
    close(base);
    request.shownFolder = folder;
    request.bootRoot = BootRoot();
    RestrictWritesTo(request.folder);
    return Extract(request);
}

}  // namespace
}  // namespace unzip

int main(int argc, char** argv) {
    using namespace unzip;
    if (argc != 4 || std::strcmp(argv[2], "-d") != 0) {
        Complain("usage: unzip.exe ARCHIVE -d DIRECTORY");
        return kBadCommandLine;
    }
    // Under a file-size limit a write fails as on a full disk (status 50,
    // the file removed) instead of killing the program half-way.
    std::signal(SIGXFSZ, SIG_IGN);
    // Entry times are local times. Without TZ the C library looks at
    // /etc/localtime again for every time it converts, some thirty times an
    // archive; named, the zone is read once.
    setenv("TZ", ":/etc/localtime", 0);
    ShowArchiveAs(argv[1]);
    try {
        return Run(argv[1], argv[3]);
    } catch (const Failure& failure) {
        Complain(failure.message);
        return failure.status;
    }
}
