// Replacing a file as a whole: the new bytes go into a file of their own,
// which takes the old one's name only once it is complete and synced, so a
// full disk or a kill half-way never leaves a partial file. The replacement
// never does what a plain write of the file could not: it is refused where
// that write would be, and the new file keeps the old one's owner, group,
// mode, ACL and extended attributes.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kernel/hostfile.h"
#include "pm/dos.h"

namespace {

using pm::kernel::Descriptor;

// Temporary files of a replacement cut short are removed by later ones,
// but only those older than this program, which cannot be in use. File
// times come from the coarse clock, so the start does too: a file written
// after the start is never dated before it.
const timespec kProgramStart = [] {
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}();

const char kAclName[] = "system.posix_acl_access";
constexpr int kTemporaryLetters = 8;

struct Target {
    std::string folder;
    std::string name;
};

Target SplitName(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {".", path};
    }
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// ".NAME.xxxxxxxx" beside NAME, the stem cut so that the whole fits a name.
std::string TemporaryStem(const std::string& name) {
    return "." + name.substr(0, 200) + ".";
}

bool IsTemporaryOf(const char* entry, const std::string& stem) {
    if (std::strncmp(entry, stem.c_str(), stem.size()) != 0 ||
        std::strlen(entry) != stem.size() + kTemporaryLetters) {
        return false;
    }
    for (const char* c = entry + stem.size(); *c; ++c) {
        if (!((*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9'))) {
            return false;
        }
    }
    return true;
}

bool OlderThanProgram(const struct stat& info) {
    return info.st_mtim.tv_sec < kProgramStart.tv_sec ||
           (info.st_mtim.tv_sec == kProgramStart.tv_sec &&
            info.st_mtim.tv_nsec < kProgramStart.tv_nsec);
}

void RemoveStaleTemporaries(int folder, const std::string& name) {
    DIR* dir = fdopendir(dup(folder));
    if (!dir) {
        return;
    }
    std::string stem = TemporaryStem(name);
    while (const dirent* entry = readdir(dir)) {
        struct stat info;
        if (IsTemporaryOf(entry->d_name, stem) &&
            fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && OlderThanProgram(info)) {
            unlinkat(folder, entry->d_name, 0);
        }
    }
    closedir(dir);
}

std::string RandomTemporaryName(const std::string& name) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<int> pick(0, sizeof kLetters - 2);
    std::string result = TemporaryStem(name);
    for (int i = 0; i < kTemporaryLetters; ++i) {
        result += kLetters[pick(random)];
    }
    return result;
}

APIRET FromErrno() {
    switch (errno) {
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case ENOENT:
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
        case ELOOP:
            return ERROR_ACCESS_DENIED;
        default:
            return ERROR_WRITE_FAULT;
    }
}

// The file whose owner, group, mode and attributes the new one gets: the
// one that is replaced, or for a name that is free the model, if any. A
// link of the name is not followed: it is replaced itself, like a name that
// is free.
struct OldFile {
    bool exists = false;
    bool model = false;  // no file of the name: the new one is made after another
    std::string path;
    struct stat info {};
};

APIRET InspectModel(const char* model, OldFile& old) {
    if (lstat(model, &old.info) != 0) {
        return FromErrno();
    }
    if (!S_ISREG(old.info.st_mode)) {
        return ERROR_ACCESS_DENIED;
    }
    old.exists = true;
    old.model = true;
    old.path = model;
    return NO_ERROR;
}

APIRET InspectOld(int folder, const std::string& name, const std::string& path, const char* model,
                  OldFile& old) {
    if (fstatat(folder, name.c_str(), &old.info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) {
            return FromErrno();
        }
        return model ? InspectModel(model, old) : NO_ERROR;
    }
    if (S_ISLNK(old.info.st_mode)) {
        return model ? InspectModel(model, old) : NO_ERROR;
    }
    if (!S_ISREG(old.info.st_mode)) {
        return ERROR_ACCESS_DENIED;
    }
    old.exists = true;
    old.path = path;
    // Renaming needs only the folder's permission; writing the file itself
    // is what this process must be allowed.
    return faccessat(folder, name.c_str(), W_OK, AT_EACCESS) == 0 ? NO_ERROR : FromErrno();
}

// Giving a file to another owner, or to a group this process is not in,
// needs privileges; without them the old file's owner could not be kept.
bool KeepOwner(int fd, const struct stat& old) {
    struct stat now;
    if (fstat(fd, &now) != 0) {
        return false;
    }
    return (now.st_uid == old.st_uid && now.st_gid == old.st_gid) ||
           fchown(fd, old.st_uid, old.st_gid) == 0;
}

std::vector<char> AttributeNames(const char* path) {
    for (;;) {
        ssize_t size = llistxattr(path, nullptr, 0);
        if (size <= 0) {
            return {};
        }
        std::vector<char> names(size);
        size = llistxattr(path, names.data(), names.size());
        if (size >= 0) {
            names.resize(size);
            return names;
        }
        if (errno != ERANGE) {
            return {};
        }
    }
}

bool CopyAttribute(const char* path, const char* attribute, int fd) {
    ssize_t size = lgetxattr(path, attribute, nullptr, 0);
    std::vector<char> value(size > 0 ? size : 0);
    if (size < 0 || (size > 0 && (size = lgetxattr(path, attribute, value.data(), size)) < 0)) {
        return false;
    }
    return fsetxattr(fd, attribute, value.data(), size, 0) == 0;
}

// Attributes that only privileged programs may set, or that the file system
// gives itself, are left to it; the ACL decides who may use the file and
// must be kept.
bool KeepAttributes(const std::string& oldPath, int fd) {
    std::vector<char> names = AttributeNames(oldPath.c_str());
    for (std::size_t at = 0; at < names.size(); at += std::strlen(&names[at]) + 1) {
        const char* attribute = &names[at];
        if (!CopyAttribute(oldPath.c_str(), attribute, fd) &&
            std::strcmp(attribute, kAclName) == 0) {
            return false;
        }
    }
    return true;
}

// A new file made after a model whose owner this process cannot give it
// stays this user's, readable by this user alone: never wider than the
// model, whose group or ACL would now name the wrong people.
APIRET KeepOwnerOnly(int fd, const OldFile& old) {
    return fchmod(fd, old.info.st_mode & 0700) == 0 ? NO_ERROR : ERROR_ACCESS_DENIED;
}

// The owner goes first, since a change of owner clears set-id bits.
APIRET KeepMetadata(int fd, const OldFile& old) {
    if (!old.exists) {
        return NO_ERROR;
    }
    if (!KeepOwner(fd, old.info)) {
        return old.model ? KeepOwnerOnly(fd, old) : ERROR_ACCESS_DENIED;
    }
    if (!KeepAttributes(old.path, fd) || fchmod(fd, old.info.st_mode & 07777) != 0) {
        return ERROR_ACCESS_DENIED;
    }
    return NO_ERROR;
}

// Writes one batch of pieces, however much each writev takes of it.
bool WriteBatch(int fd, std::vector<iovec>& batch) {
    iovec* next = batch.data();
    int left = static_cast<int>(batch.size());
    while (left > 0) {
        ssize_t count = writev(fd, next, left);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        std::size_t done = static_cast<std::size_t>(count);
        for (; left > 0 && done >= next->iov_len; ++next, --left) {
            done -= next->iov_len;
        }
        if (left > 0) {
            next->iov_base = static_cast<char*>(next->iov_base) + done;
            next->iov_len -= done;
        }
    }
    return true;
}

// A batch is as many pieces as one writev takes; empty pieces are left out,
// since a write of nothing would look like a failure.
APIRET WritePieces(int fd, PFNFILEPIECES pfnPieces, PVOID pvState) {
    constexpr ULONG kBatch = 1024;
    std::vector<FILEPIECE> pieces(kBatch);
    std::vector<iovec> batch;
    batch.reserve(kBatch);
    while (ULONG count = pfnPieces(pvState, pieces.data(), kBatch)) {
        batch.clear();
        for (ULONG i = 0; i < count && i < kBatch; ++i) {
            if (pieces[i].cb > 0) {
                batch.push_back({const_cast<void*>(pieces[i].pb), pieces[i].cb});
            }
        }
        if (!WriteBatch(fd, batch)) {
            return FromErrno();
        }
    }
    return fsync(fd) == 0 ? NO_ERROR : FromErrno();
}

// Creates a named temporary file beside the target, with 0664 under the umask.
int CreateNamed(int folder, const std::string& name, std::string& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = RandomTemporaryName(name);
        int fd = openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0664);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// Gives an unnamed file a temporary name beside the target.
bool NameUnnamed(int fd, int folder, const std::string& name, std::string& temporary) {
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = RandomTemporaryName(name);
        if (linkat(AT_FDCWD, self.c_str(), folder, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

struct Replacement {
    int folder;
    std::string name;
    OldFile old;
    PFNFILEPIECES pfnPieces;
    PVOID pvState;
};

APIRET Fill(const Replacement& r, int fd) {
    APIRET rc = KeepMetadata(fd, r.old);
    return rc != NO_ERROR ? rc : WritePieces(fd, r.pfnPieces, r.pvState);
}

APIRET Rename(const Replacement& r, const std::string& temporary) {
    if (renameat(r.folder, temporary.c_str(), r.folder, r.name.c_str()) != 0) {
        APIRET rc = FromErrno();
        unlinkat(r.folder, temporary.c_str(), 0);
        return rc;
    }
    // Some file systems cannot sync a folder at all; that is no failure.
    return fsync(r.folder) == 0 || errno == EINVAL ? NO_ERROR : FromErrno();
}

// The bytes go into a file without a name, so that a kill leaves nothing
// behind; it is named only for the rename, through /proc. false, with
// nothing written: the folder's file system cannot make such a file, or
// there is no /proc to name it by.
bool ReplaceUnnamed(const Replacement& r, APIRET& rc) {
    if (access("/proc/self/fd", X_OK) != 0) {
        return false;
    }
    Descriptor fd(openat(r.folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0664));
    if (fd.get() < 0) {
        return false;
    }
    rc = Fill(r, fd.get());
    std::string temporary;
    if (rc == NO_ERROR) {
        rc =
            NameUnnamed(fd.get(), r.folder, r.name, temporary) ? Rename(r, temporary) : FromErrno();
    }
    return true;
}

APIRET ReplaceNamed(const Replacement& r) {
    std::string temporary;
    Descriptor fd(CreateNamed(r.folder, r.name, temporary));
    if (fd.get() < 0) {
        return FromErrno();
    }
    APIRET rc = Fill(r, fd.get());
    fd.Reset();
    if (rc != NO_ERROR) {
        unlinkat(r.folder, temporary.c_str(), 0);
        return rc;
    }
    return Rename(r, temporary);
}

}  // namespace

APIRET DosReplaceHostFile(PCSZ pszHostName, PCSZ pszModel, PFNFILEPIECES pfnPieces, PVOID pvState) {
    if (!pszHostName || !*pszHostName || !pfnPieces) {
        return ERROR_INVALID_PARAMETER;
    }
    Target target = SplitName(pszHostName);
    if (target.name.empty() || target.name == "." || target.name == "..") {
        return ERROR_ACCESS_DENIED;
    }
    Descriptor folder(open(target.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) {
        return FromErrno();
    }
    Replacement r{folder.get(), target.name, {}, pfnPieces, pvState};
    if (APIRET rc = InspectOld(r.folder, r.name, pszHostName, pszModel, r.old)) {
        return rc;
    }
    RemoveStaleTemporaries(r.folder, r.name);
    APIRET rc = NO_ERROR;
    return ReplaceUnnamed(r, rc) ? rc : ReplaceNamed(r);
}
