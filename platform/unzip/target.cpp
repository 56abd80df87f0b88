/*
 * Makes files and folders beneath a root descriptor by walking each path one component at a time,
 * every step opened relative to the folder before it. Failures of the system calls become Failure
 * exceptions that show the path. A file gets its data, mode and times in one go, and its parent
 * folder stays open for the next file. Folders are made at once, but their modes and times are
 * queued until SetFolderAttributes, which has to run after the last file.
 */
#include "target.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

#include "status.h"

namespace unzip {
namespace {

// Set when the kernel first answers ENOSYS, so that later opens go straight to openat.
bool noOpenat2 = false;

// One component (never "." or ".."), opened without following a link.
int OpenBeneath(int folder, const std::string& name, int flags, mode_t mode = 0) {
    if (!noOpenat2) {
        open_how how{};
        how.flags = static_cast<unsigned>(flags | O_CLOEXEC);
        how.mode = mode;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        long fd = syscall(SYS_openat2, folder, name.c_str(), &how, sizeof how);
        // Any error but ENOSYS is final: a link refused here, with ELOOP or EXDEV, must reach
        // CannotWrite and not be tried again below.
        if (fd >= 0 || errno != ENOSYS) {
            return static_cast<int>(fd);
        }
        noOpenat2 = true;
    }
    // O_NOFOLLOW covers only the last component of a path, which is why name must be a single one.
    return openat(folder, name.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, mode);
}

// A count of 2 on a, b, c gives "a/b"; callers use it to name the folder where a walk stopped.
std::string Joined(const Path& path, size_t count) {
    std::string text;
    for (size_t i = 0; i < count && i < path.size(); ++i) {
        text += (i ? "/" : "") + path[i];
    }
    return text;
}

[[noreturn]] void CannotWrite(const char* what, const std::string& name) {
    // Saved first, before building the message can change errno.
    int error = errno;
    if (error == ELOOP || error == EXDEV) {
        throw Failure{kUnsafe, "refusing to write " + name + ": a link is in its way"};
    }
    throw Failure{kDiskFull, std::string("cannot ") + what + " " + name + ": " + strerror(error)};
}

int OpenOrMakeFolder(int folder, const std::string& name, const std::string& shown) {
    int fd = OpenBeneath(folder, name, O_PATH | O_DIRECTORY);
    if (fd < 0 && errno == ENOENT) {
        // EEXIST is accepted because another process may have made the folder since the first
        // open; the second open decides whether it really is one.
        if (mkdirat(folder, name.c_str(), 0777) != 0 && errno != EEXIST) {
            CannotWrite("make the folder", shown);
        }
        fd = OpenBeneath(folder, name, O_PATH | O_DIRECTORY);
    }
    if (fd < 0) {
        CannotWrite("open the folder", shown);
    }
    return fd;
}

int CreateFile(int folder, const std::string& name, mode_t mode, const std::string& shown) {
    // O_EXCL refuses any existing name, so the first attempt may only clear the way for the
    // second. A folder of that name cannot be unlinked like this, and ends the loop with an error.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = OpenBeneath(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY, mode);
        if (fd >= 0) {
            return fd;
        }
        // Removed rather than truncated, so that nothing is written through
        // a hard link that was there.
        if (errno != EEXIST || unlinkat(folder, name.c_str(), 0) != 0) {
            break;
        }
    }
    CannotWrite("create", shown);
}

void WriteAll(int fd, const void* data, size_t size, off_t offset, const std::string& shown) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // A short write is carried on: 10 of 16 bytes done leaves 6, to go at offset + 10. Zero
        // counts as failure, or the loop might never end.
        ssize_t done = pwrite(fd, bytes, size, offset);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            CannotWrite("write", shown);
        }
        bytes += done;
        size -= static_cast<size_t>(done);
        offset += done;
    }
}

}  // namespace

int OpenFolder(int base, const Path& path) {
    // Works on a duplicate, so the loop can close each folder it leaves while base stays open. An
    // empty path returns the duplicate itself.
    int fd = fcntl(base, F_DUPFD_CLOEXEC, 0);
    for (size_t i = 0; i < path.size(); ++i) {
        int next = OpenOrMakeFolder(fd, path[i], Joined(path, i + 1));
        close(fd);
        fd = next;
    }
    return fd;
}

int OpenExistingPart(int base, Path& path) {
    int fd = fcntl(base, F_DUPFD_CLOEXEC, 0);
    size_t walked = 0;
    for (; walked < path.size(); ++walked) {
        int next = OpenBeneath(fd, path[walked], O_PATH | O_DIRECTORY);
        if (next < 0 && errno == ENOENT) {
            break;
        }
        if (next < 0) {
            CannotWrite("open the folder", Joined(path, walked + 1));
        }
        close(fd);
        fd = next;
    }
    // For a/b/c where only a exists, walked is 1: the descriptor is a's and path keeps b and c.
    path.erase(path.begin(), path.begin() + static_cast<long>(walked));
    return fd;
}

// The umask can only be read by setting it, hence the second call to put it back. Construct this
// while no other thread creates files.
Target::Target(int root) : root_(root), umask_(umask(0)) {
    umask(umask_);
}

Target::~Target() {
    if (parent_ >= 0) {
        close(parent_);
    }
    close(root_);
}

// The path needs at least one component. The descriptor returned stays the Target's and is good
// until a call for another folder.
int Target::Parent(const Path& path) {
    Path parent(path.begin(), path.end() - 1);
    if (parent_ < 0 || parent != parentPath_) {
        if (parent_ >= 0) {
            close(parent_);
            // Cleared before OpenFolder, which may throw; the destructor would otherwise close the
            // old number again.
            parent_ = -1;
        }
        parent_ = OpenFolder(root_, parent);
        parentPath_ = std::move(parent);
    }
    return parent_;
}

int Target::WriteFile(const Path& path, mode_t mode, const timespec times[2],
                      const std::function<int(const DataSink&)>& copy) {
    std::string shown = Joined(path, path.size());
    int folder = Parent(path);
    int fd = CreateFile(folder, path.back(), mode & 0777, shown);
    try {
        int status = copy([&](const void* data, size_t size, off_t offset) {
            WriteAll(fd, data, size, offset, shown);
        });
        // The times come after the last write, which would change them. close() can still report a
        // write error, but the first error is the one kept.
        bool finished = futimens(fd, times) == 0;
        int error = errno;
        if (close(fd) != 0 && finished) {
            finished = false;
            error = errno;
        }
        // Tells the handler below that the descriptor is gone, so it is not closed twice.
        fd = -1;
        if (!finished) {
            errno = error;
            CannotWrite("finish", shown);
        }
        return status;
    } catch (...) {
        if (fd >= 0) {
            close(fd);
        }
        unlinkat(folder, path.back().c_str(), 0);
        throw;
    }
}

void Target::MakeFolder(const Path& path, mode_t mode, const timespec times[2]) {
    close(OpenFolder(root_, path));
    // The folder keeps its default mode for now: with an archived mode of 0555 it could not take
    // its own files.
    folders_.push_back(Folder{path, mode, {times[0], times[1]}});
}

void Target::SetFolderAttributes() {
    // Backwards, so that a folder listed before its subfolders is set after them; its final mode
    // might bar the way to them.
    for (auto folder = folders_.rbegin(); folder != folders_.rend(); ++folder) {
        Path parent(folder->path.begin(), folder->path.end() - 1);
        int above = OpenFolder(root_, parent);
        // Opened for reading, as fchmod and futimens do not accept an O_PATH descriptor.
        int fd = OpenBeneath(above, folder->path.back(), O_RDONLY | O_DIRECTORY);
        close(above);
        // fchmod ignores the umask, so it is applied by hand: 0777 under a umask of 022 becomes
        // 0755.
        bool set = fd >= 0 && fchmod(fd, folder->mode & 0777 & ~umask_) == 0 &&
                   futimens(fd, folder->times) == 0;
        if (fd >= 0) {
            close(fd);
        }
        if (!set) {
            CannotWrite("set the attributes of", Joined(folder->path, folder->path.size()));
        }
    }
}

}  // namespace unzip
