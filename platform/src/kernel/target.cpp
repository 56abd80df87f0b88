// Where a host name leads through symbolic links, checked link by link, so
// that a caller can refuse a link that leaves the folder it trusts.
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "pm/dos.h"

namespace {

// Follow examines up to 41 names, so 40 links can be followed; a longer chain, or links in a
// circle, ends in ERROR_ACCESS_DENIED.
constexpr int kMaxLinks = 40;

// "/a/b" gives "/a", "/a" gives "/", and "a" gives ".", so the result is never empty.
std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool RealPath(const std::string& path, std::string& real) {
    char buffer[PATH_MAX];
    if (!realpath(path.c_str(), buffer)) {
        return false;
    }
    real = buffer;
    return true;
}

// The full path of a name without links in its folders; the name itself may
// be a link or missing. A name such as "." or ".." is a folder and is
// resolved whole.
bool Locate(const std::string& path, std::string& located) {
    std::string name = NameOf(path);
    if (name.empty() || name == "." || name == "..") {
        return RealPath(path, located);
    }
    std::string folder;
    if (!RealPath(FolderOf(path), folder)) {
        return false;
    }
    located = folder == "/" ? "/" + name : folder + "/" + name;
    return true;
}

// The slash after the prefix matters: with folder "/data", "/data/x" is inside but "/database" is
// not, and neither is "/data" itself.
bool Inside(const std::string& path, const std::string& folder) {
    return folder == "/" ||
           (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
            path[folder.size()] == '/');
}

bool ReadLink(const std::string& path, std::string& next) {
    std::vector<char> link(PATH_MAX);
    ssize_t length = readlink(path.c_str(), link.data(), link.size());
    // readlink adds no terminator and cuts long text silently, so a full buffer counts as a
    // failure.
    if (length < 0 || static_cast<std::size_t>(length) >= link.size()) {
        return false;
    }
    std::string text(link.data(), length);
    // A relative link starts from the folder that holds it: "/a/l" pointing to "../b" becomes
    // "/a/../b", which the next Locate resolves.
    next = text[0] == '/' ? text : FolderOf(path) + "/" + text;
    return true;
}

struct Rules {
    std::string within;  // empty: anywhere
    std::string avoid;   // empty: nothing
};

bool Allowed(const std::string& located, const Rules& rules) {
    return (rules.within.empty() || Inside(located, rules.within)) &&
           (rules.avoid.empty() || located != rules.avoid);
}

// Each name is located and tested against the rules before its link is read, so a chain that
// leaves the permitted folder is refused even if it later returns.
APIRET Follow(std::string path, const Rules& rules, std::string& target) {
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        std::string located;
        if (!Locate(path, located)) {
            return ERROR_PATH_NOT_FOUND;
        }
        if (!Allowed(located, rules)) {
            return ERROR_ACCESS_DENIED;
        }
        struct stat info;
        // A name that lstat cannot find ends the chain with success, so a file yet to be created
        // can be queried.
        if (lstat(located.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            target = located;
            return NO_ERROR;
        }
        if (!ReadLink(located, path)) {
            return ERROR_ACCESS_DENIED;
        }
    }
    return ERROR_ACCESS_DENIED;
}

}  // namespace

APIRET DosQueryHostTarget(PCSZ pszHostName, PCSZ pszWithin, PCSZ pszAvoid, PSZ pszTarget,
                          ULONG cbTarget) {
    if (!pszHostName || !*pszHostName || !pszTarget) {
        return ERROR_INVALID_PARAMETER;
    }
    Rules rules;
    // The folder in pszWithin is resolved completely, since Inside compares its text with located
    // paths; pszAvoid goes through Locate, so if its last name is a link, the link itself is what
    // is avoided.
    if ((pszWithin && !RealPath(pszWithin, rules.within)) ||
        (pszAvoid && !Locate(pszAvoid, rules.avoid))) {
        return ERROR_PATH_NOT_FOUND;
    }
    std::string target;
    if (APIRET rc = Follow(pszHostName, rules, target)) {
        return rc;
    }
    if (target.size() >= cbTarget) {
        return ERROR_BUFFER_OVERFLOW;
    }
    std::memcpy(pszTarget, target.c_str(), target.size() + 1);
    return NO_ERROR;
}
