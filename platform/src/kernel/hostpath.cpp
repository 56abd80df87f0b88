// Drive paths to host file names. The original file systems ignore case, so
// each existing component is matched without regard to case when the exact
// name is not there; a name that does not exist yet keeps the case given.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/drives.h"
#include "pm/dos.h"

namespace {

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

std::string FindIgnoringCase(const std::string& folder, const std::string& name) {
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

// Follows a path through the host folders, giving each component the case
// it has on disk. Once a component does not exist, the rest is taken as given.
class CaseMatcher {
  public:
    explicit CaseMatcher(std::string folder) : folder_(std::move(folder)) {}

    std::string Next(const std::string& name) {
        std::string onDisk = name;
        if (matching_ && IsPlainName(name) && !Exists(JoinPath(folder_, name))) {
            onDisk = FindIgnoringCase(folder_, name);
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

// Resolves "." and ".." within the drive; false when ".." would leave it.
bool Normalise(const std::vector<std::string>& parts, std::vector<std::string>& inside) {
    for (const std::string& part : parts) {
        if (part.empty() || part == ".") {
            continue;
        }
        if (part != "..") {
            inside.push_back(part);
        } else if (inside.empty()) {
            return false;
        } else {
            inside.pop_back();
        }
    }
    return true;
}

APIRET MapDrivePath(PCSZ path, std::string& host) {
    std::string folder = pm::kernel::DriveFolder(pm::kernel::DriveFromLetter(path[0]));
    if (folder.empty()) {
        return ERROR_INVALID_DRIVE;
    }
    std::vector<std::string> inside;
    if (!Normalise(SplitComponents(path + 2), inside)) {
        return ERROR_ACCESS_DENIED;
    }
    CaseMatcher matcher(folder);
    host = folder;
    for (const std::string& part : inside) {
        host = JoinPath(host, matcher.Next(part));
    }
    return NO_ERROR;
}

// No drive: relative to the start folder, which is the host working
// directory since changing the default disk never moves it.
std::string MapPlainPath(PCSZ path) {
    std::vector<std::string> parts = SplitComponents(path);
    CaseMatcher matcher(parts.front().empty() && parts.size() > 1 ? "/" : ".");
    std::string host;
    for (size_t i = 0; i < parts.size(); ++i) {
        host += (i ? "/" : "") + matcher.Next(parts[i]);
    }
    return host;
}

}  // namespace

APIRET DosQueryHostPath(PCSZ pszDrivePath, PSZ pszHostPath, ULONG cbHostPath) {
    if (!pszDrivePath || !pszHostPath) {
        return ERROR_INVALID_PARAMETER;
    }
    std::string host;
    if (HasDrive(pszDrivePath)) {
        if (APIRET rc = MapDrivePath(pszDrivePath, host)) {
            return rc;
        }
    } else {
        host = MapPlainPath(pszDrivePath);
    }
    if (host.size() >= cbHostPath) {
        return ERROR_BUFFER_OVERFLOW;
    }
    std::memcpy(pszHostPath, host.c_str(), host.size() + 1);
    return NO_ERROR;
}
