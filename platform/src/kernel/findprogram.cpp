#include "kernel/findprogram.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <tuple>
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

bool Exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

bool operator==(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// What a folder held for a name asked, kept while the folder's time stamps
// stay the same: a program started again and again from a large folder that
// lacks its exact name (a kit of hundreds of archives) would otherwise have
// the whole folder read each time. Only a folder last changed more than two
// seconds before it was read is kept, so that a later change cannot give it
// the same time stamp, even where time stamps come in steps of two seconds.
class CaseMatches {
  public:
    std::string NameIgnoringCase(const std::string& folder, const std::string& name) {
        struct stat info;
        if (stat(folder.c_str(), &info) != 0) {
            return "";
        }
        Key key{info.st_dev, info.st_ino, name};
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = matches_.find(key);
            if (it != matches_.end() && it->second.modified == info.st_mtim &&
                it->second.changed == info.st_ctim) {
                return it->second.found;
            }
        }
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::string found = kernel::NameIgnoringCase(folder, name);
        if (now.tv_sec - info.st_mtim.tv_sec > 2) {
            std::lock_guard<std::mutex> lock(mutex_);
            matches_[key] = Match{info.st_mtim, info.st_ctim, found};
        }
        return found;
    }

  private:
    using Key = std::tuple<dev_t, ino_t, std::string>;
    struct Match {
        timespec modified;
        timespec changed;
        std::string found;
    };
    std::mutex mutex_;
    std::map<Key, Match> matches_;
};

CaseMatches& Matches() {
    static CaseMatches matches;
    return matches;
}

// The program's path stays what it was when it started.
const std::string& RunningProgram() {
    static const std::string exe = [] {
        std::string path(4096, '\0');
        ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        path.resize(length > 0 ? static_cast<size_t>(length) : 0);
        return path;
    }();
    return exe;
}

// The exact name when it is there, else one that differs in case alone.
std::string NameOnDisk(const std::string& folder, const std::string& name) {
    return Exists(folder + "/" + name) ? name : Matches().NameIgnoringCase(folder, name);
}

}  // namespace

// The running program's folder, and its libexec folder: libexec/NAME beside
// the program's bin folder, NAME being the program's own file name, so that
// an installed tree finds its helpers wherever it lies.
std::vector<std::string> InstalledFolders() {
    const std::string& exe = RunningProgram();
    size_t slash = exe.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
    std::string folder = exe.substr(0, slash);
    return {folder, folder + "/../libexec/" + exe.substr(slash + 1)};
}

std::string FindProgram(const char* path) {
    std::string name = path;
    // Never the current folder: a program is started in the folder of the
    // files it works on (a kit's archives), and a file there must not run in
    // place of the program's own helper.
    if (name.find_first_of("/\\:") == std::string::npos) {
        for (const std::string& folder : InstalledFolders()) {
            std::string onDisk = NameOnDisk(folder, name);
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
