// unzip.exe: the extractor the installer starts as "unzip.exe ARCHIVE -d DIR".
// It maps both drive paths to host paths and extracts the archive itself,
// with one zip parser: every entry is checked before anything is written,
// and what is written is exactly what that parser read. Entries that are
// not plain files or folders, unsafe names and encrypted entries refuse the
// whole archive. Files are replaced without asking; nothing is written
// outside DIR, which the kernel enforces. It never reads the terminal and
// dies with the program that started it.
//
// Exit statuses are in status.h.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "kernel/hostfile.h"
#include "landlock.h"
#include "names.h"
#include "pm/dos.h"
#include "reader.h"
#include "status.h"
#include "target.h"

namespace unzip {

std::string shownArchive;

void Complain(const std::string& message) {
    std::fprintf(stderr, "unzip.exe: %s%s%s\n", shownArchive.c_str(),
                 shownArchive.empty() ? "" : ": ", message.c_str());
}

namespace {

std::string HostPath(const std::string& path) {
    std::vector<char> host(4096);
    if (DosQueryHostPath(path.c_str(), host.data(), static_cast<ULONG>(host.size())) != NO_ERROR) {
        throw Failure{kBadCommandLine, "no host path for " + path};
    }
    return host.data();
}

// A FIFO in its place cannot hold the open.
int OpenArchive(const std::string& given) {
    std::string host = HostPath(given);
    pm::kernel::HostFile file = pm::kernel::OpenHostFile(host);
    if (file.result != pm::kernel::HostOpen::Opened) {
        throw Failure{kNoArchive, "cannot open the archive (" + host + ")"};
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
        throw Failure{kBadCommandLine, "the folder " + given + " is outside its drive"};
    }
    int fd = open(base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        throw Failure{kDiskFull, "cannot open the folder " + given + " (" + base + ")"};
    }
    return fd;
}

std::optional<Failure> Refusal(const Entry& entry) {
    std::string named = "entry \"" + entry.name + "\"";
    if (!SafeComponents(entry.name)) {
        return Failure{kUnsafe,
                       "refused: " + named + " has an absolute, drive, \"..\" or empty name"};
    }
    if (entry.link || entry.kind == Entry::Kind::Other) {
        return Failure{kUnsafe, "refused: " + named + " is a link, device, FIFO or socket"};
    }
    if (entry.encrypted) {
        return Failure{kUnsupported, named + " is encrypted"};
    }
    return std::nullopt;
}

void CheckEveryEntry(int archive) {
    ZipReader reader(archive);
    Entry entry;
    while (reader.Next(entry)) {
        if (auto refusal = Refusal(entry)) {
            throw *refusal;
        }
    }
}

// The same checks again: the parse is the same, so they hold, unless the
// archive was changed in between.
int ExtractEveryEntry(int archive, Target& target) {
    ZipReader reader(archive);
    int status = kDone;
    Entry entry;
    while (reader.Next(entry)) {
        if (auto refusal = Refusal(entry)) {
            throw *refusal;
        }
        Path path = *SafeComponents(entry.name);
        const timespec times[2] = {entry.modified, entry.modified};
        if (entry.kind == Entry::Kind::Folder) {
            target.MakeFolder(path, entry.mode, times);
            continue;
        }
        int written = target.WriteFile(path, entry.mode, times,
                                       [&](const DataSink& sink) { return reader.CopyData(sink); });
        status = std::max(status, written);
    }
    target.SetFolderAttributes();
    return std::max(status, reader.status());
}

// The writes are confined before the archive is read; the target's missing
// folders are made only once the archive has passed.
int Run(const std::string& archiveName, const std::string& folder) {
    int archive = OpenArchive(archiveName);
    Path missing;
    int base = OpenTargetBase(folder, missing);
    int existing = OpenExistingPart(base, missing);
    close(base);
    RestrictWritesTo(existing);
    CheckEveryEntry(archive);
    Target target(OpenFolder(existing, missing));
    close(existing);
    return ExtractEveryEntry(archive, target);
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
    std::setlocale(LC_CTYPE, "C.UTF-8");
    // Entry times are local times. Without TZ the C library looks at
    // /etc/localtime again for every time it converts, some thirty times an
    // archive; named, the zone is read once.
    setenv("TZ", ":/etc/localtime", 0);
    shownArchive = argv[1];
    try {
        return Run(argv[1], argv[3]);
    } catch (const Failure& failure) {
        Complain(failure.message);
        return failure.status;
    }
}
