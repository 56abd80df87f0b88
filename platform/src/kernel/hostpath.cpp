// Drive paths to host file names. The original file systems ignore case, so
// each existing component is matched without regard to case when the exact
// name is not there; a name that does not exist yet keeps the case given.
// Every path ends inside the drive table: a path without a drive means the
// current drive's root when it is rooted and the start folder otherwise, and
// ".." never climbs out of the drive (nor, outside every drive, out of the
// start folder).
#include "kernel/hostpath.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel/drives.h"
#include "pm/dos.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> SplitComponents(const std::string& path) {
    std::vector<std::string> parts(1);
    for (char c : path) {
        if (c == '\\' || c == '/') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') {
        return folder + name;
    }
    return folder + '/' + name;
}

bool Exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// Follows a path through the host folders, giving each component the case
// it has on disk. Once a component does not exist, the rest is taken as given.
class CaseMatcher {
  public:
    explicit CaseMatcher(std::string folder) : folder_(std::move(folder)) {}

    std::string Next(const std::string& name) {
        std::string onDisk = name;
        if (matching_ && IsPlainName(name)) {
            onDisk = pm::kernel::NameInFolder(folder_, name);
            matching_ = !onDisk.empty();
            if (!matching_) {
                onDisk = name;
            }
        }
        folder_ = JoinPath(folder_, onDisk);
        return onDisk;
    }

  private:
    static bool IsPlainName(const std::string& name) {
        return !name.empty() && name != "." && name != "..";
    }

    std::string folder_;
    bool matching_ = true;
};

bool HasDrive(PCSZ path) {
    return path[0] && path[1] == ':' && pm::kernel::DriveFromLetter(path[0]);
}

bool IsRooted(PCSZ path) {
    return path[0] == '\\' || path[0] == '/';
}

// Resolves "." and ".." within the drive; false when ".." would leave it.
// The first `climbable` ".." may go above the starting point, into folders
// that `climbed` counts.
bool Normalise(const std::vector<std::string>& parts, std::vector<std::string>& inside,
               size_t climbable, size_t& climbed) {
    for (const std::string& part : parts) {
        if (part.empty() || part == ".") {
            continue;
        }
        if (part != "..") {
            inside.push_back(part);
        } else if (!inside.empty()) {
            inside.pop_back();
        } else if (climbed < climbable) {
            ++climbed;
        } else {
            return false;
        }
    }
    return true;
}

APIRET MapOnDrive(ULONG drive, PCSZ rest, std::string& host) {
    std::string folder = pm::kernel::DriveFolder(drive);
    if (folder.empty()) {
        return ERROR_INVALID_DRIVE;
    }
    std::vector<std::string> inside;
    size_t climbed = 0;
    if (!Normalise(SplitComponents(rest), inside, 0, climbed)) {
        return ERROR_ACCESS_DENIED;
    }
    CaseMatcher matcher(folder);
    host = folder;
    for (const std::string& part : inside) {
        host = JoinPath(host, matcher.Next(part));
    }
    return NO_ERROR;
}

// Components from the root of the innermost drive that holds the start
// folder down to it; 0 when no drive holds it.
size_t StartFolderDepth() {
    std::error_code error;
    fs::path start = fs::canonical(fs::current_path(error), error);
    if (error) {
        return 0;
    }
    size_t depth = 0;
    bool inDrive = false;
    for (ULONG drive = 1; drive <= pm::kernel::kDriveCount; ++drive) {
        std::string folder = pm::kernel::DriveFolder(drive);
        fs::path root = folder.empty() ? fs::path() : fs::canonical(folder, error);
        if (folder.empty() || error) {
            continue;
        }
        auto [r, s] = std::mismatch(root.begin(), root.end(), start.begin(), start.end());
        size_t below = static_cast<size_t>(std::distance(s, start.end()));
        if (r == root.end() && (!inDrive || below < depth)) {
            depth = below;
            inDrive = true;
        }
    }
    return depth;
}

// Relative to the start folder, which is the host working directory since
// changing the default disk never moves it; the result stays relative.
APIRET MapRelativePath(PCSZ path, std::string& host) {
    std::vector<std::string> inside;
    size_t climbed = 0;
    if (!Normalise(SplitComponents(path), inside, StartFolderDepth(), climbed)) {
        return ERROR_ACCESS_DENIED;
    }
    CaseMatcher matcher(".");
    std::vector<std::string> parts(climbed, "..");
    for (std::string& part : parts) {
        matcher.Next(part);
    }
    for (const std::string& part : inside) {
        parts.push_back(matcher.Next(part));
    }
    host = parts.empty() ? "." : parts[0];
    for (size_t i = 1; i < parts.size(); ++i) {
        host += "/" + parts[i];
    }
    return NO_ERROR;
}

APIRET MapPath(PCSZ path, std::string& host) {
    if (HasDrive(path)) {
        return MapOnDrive(pm::kernel::DriveFromLetter(path[0]), path + 2, host);
    }
    if (IsRooted(path)) {
        return MapOnDrive(pm::kernel::CurrentDrive(), path, host);
    }
    return MapRelativePath(path, host);
}

}  // namespace

namespace pm::kernel {

std::string NameInFolder(const std::string& folder, const std::string& name) {
    return Exists(JoinPath(folder, name)) ? name : NameIgnoringCase(folder, name);
}

std::string NameIgnoringCase(const std::string& folder, const std::string& name) {
    std::string found;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (strcasecmp(entry->d_name, name.c_str()) == 0) {
                found = entry->d_name;
                break;
            }
        }
        closedir(dir);
    }
    return found;
}

}  // namespace pm::kernel

APIRET DosQueryHostPath(PCSZ pszDrivePath, PSZ pszHostPath, ULONG cbHostPath) {
    if (!pszDrivePath || !pszHostPath) {
        return ERROR_INVALID_PARAMETER;
    }
    std::string host;
    if (APIRET rc = MapPath(pszDrivePath, host)) {
        return rc;
    }
    if (host.size() >= cbHostPath) {
        return ERROR_BUFFER_OVERFLOW;
    }
    std::memcpy(pszHostPath, host.c_str(), host.size() + 1);
    return NO_ERROR;
}

APIRET DosQueryStartFolder(PSZ pszHostFolder, ULONG cbHostFolder) {
    if (!pszHostFolder) {
        return ERROR_INVALID_PARAMETER;
    }
    std::error_code error;
    std::string folder = fs::current_path(error).string();
    if (error) {
        return ERROR_PATH_NOT_FOUND;
    }
    if (folder.size() >= cbHostFolder) {
        return ERROR_BUFFER_OVERFLOW;
    }
    std::memcpy(pszHostFolder, folder.c_str(), folder.size() + 1);
    return NO_ERROR;
}
