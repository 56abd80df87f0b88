/*
 * Creates files and folders relative to open folder descriptors. WriteFile gets the parent folder
 * from Folders, creates the file there and lets the caller's copy fill it through FileSink; a
 * failure is thrown by CannotWrite, and the file is removed on the way out. MakeFolder only
 * records mode and times, which SetFolderAttributes applies at the end. Folders caches descriptors
 * by joined path, so a descriptor it returns may be closed by a later call.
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

// Set once the kernel answers ENOSYS, so that later opens go straight to openat.
bool noOpenat2 = false;

// One component (never "." or ".."), opened without following a link.
int OpenBeneath(int folder, const std::string& name, int flags, mode_t mode = 0) {
    if (!noOpenat2) {
        open_how how{};
        how.flags = static_cast<unsigned>(flags | O_CLOEXEC);
        how.mode = mode;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        long fd = syscall(SYS_openat2, folder, name.c_str(), &how, sizeof how);
        // Only a missing system call leads to the fallback. Any other error, such as ELOOP for a
        // link, goes to the caller with errno intact.
        if (fd >= 0 || errno != ENOSYS) {
            return static_cast<int>(fd);
        }
        noOpenat2 = true;
    }
    // O_NOFOLLOW covers only the last component of a path, which is enough as name is a single
    // one.
    return openat(folder, name.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, mode);
}

// The message is made only for a failure: a path of thousands of folders
// would otherwise have its text built for each of them.
[[noreturn]] void CannotWrite(const Path& path, size_t count) {
    // Read first, as building the message may change errno. Callers must therefore arrive with
    // errno still that of the failed call.
    int error = errno;
    const char* why = error == ELOOP || error == EXDEV ? "a link is in its way" : strerror(error);
    std::string shown = count == 0 ? "the target folder" : Joined(path, count);
    throw Failure{kDiskFull, "no room or no right to write " + shown + ": " + why};
}

int CreateFile(int folder, const Path& path, mode_t mode) {
    const std::string& name = path.back();
    // The second attempt is for a name that was taken and has just been removed. unlinkat without
    // AT_REMOVEDIR refuses a folder, so an existing folder is not replaced.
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
    CannotWrite(path, path.size());
}

class FileSink : public ByteSink {
  public:
    FileSink(int fd, const Path& path) : fd_(fd), path_(path) {}
    void Write(const uint8_t* data, size_t size) override {
        while (size > 0) {
            ssize_t done = write(fd_, data, size);
            if (done < 0 && errno == EINTR) {
                continue;
            }
            if (done <= 0) {
                CannotWrite(path_, path_.size());
            }
            data += done;
            size -= static_cast<size_t>(done);
        }
    }

  private:
    int fd_;
    const Path& path_;
};

}  // namespace

std::string Joined(const Path& path, size_t count) {
    std::string text;
    for (size_t i = 0; i < count && i < path.size(); ++i) {
        if (i > 0) {
            text += '/';
        }
        text += path[i];
    }
    return text;
}

// With path a/b/c and only a present, this returns a descriptor of a and leaves b/c in path. The
// caller owns the descriptor.
int OpenExistingPart(int base, Path& path) {
    // A duplicate, so that the loop can close each folder it leaves without closing base.
    int fd = fcntl(base, F_DUPFD_CLOEXEC, 0);
    size_t walked = 0;
    for (; walked < path.size(); ++walked) {
        int next = OpenBeneath(fd, path[walked], O_PATH | O_DIRECTORY);
        if (next < 0 && errno == ENOENT) {
            break;
        }
        if (next < 0) {
            CannotWrite(path, walked + 1);
        }
        close(fd);
        fd = next;
    }
    path.erase(path.begin(), path.begin() + static_cast<long>(walked));
    return fd;
}

Folders::Folders(int root) : root_(root) {}

Folders::~Folders() {
    CloseAll();
    if (readableRoot_ >= 0) {
        close(readableRoot_);
    }
}

void Folders::CloseAll() {
    for (const auto& [path, fd] : open_) {
        close(fd);
    }
    open_.clear();
}

// Few enough that the descriptors never run out, and enough for the
// folders an archive's files come from in turn.
int Folders::Open(const Path& path, size_t count, bool make) {
    constexpr size_t kKeptOpen = 256;
    // Checked here and not in OpenBelow, whose recursion would otherwise close the parent it is
    // about to use. One deep path can thus take open_ past the limit until the next call.
    if (open_.size() >= kKeptOpen) {
        CloseAll();
    }
    return OpenBelow(path, count, make);
}

// The first count components of path, from the deepest folder of them
// already open.
int Folders::OpenBelow(const Path& path, size_t count, bool make) {
    if (count == 0 && readableRoot_ < 0) {
        // root_ may be an O_PATH descriptor, which cannot be read from, so the folder is opened
        // again through ".". It is kept outside open_ and survives CloseAll.
        readableRoot_ = openat(root_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (readableRoot_ < 0) {
            CannotWrite(path, 0);
        }
    }
    if (count == 0) {
        return readableRoot_;
    }
    std::string key = Joined(path, count);
    auto kept = open_.find(key);
    if (kept != open_.end()) {
        return kept->second;
    }
    int parent = OpenBelow(path, count - 1, make);
    const std::string& name = path[count - 1];
    int fd = OpenBeneath(parent, name, O_RDONLY | O_DIRECTORY);
    if (fd < 0 && errno == ENOENT && make) {
        // EEXIST is accepted because something else may have made the folder meanwhile; the open
        // below then decides whether it is usable.
        if (mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) {
            CannotWrite(path, count);
        }
        fd = OpenBeneath(parent, name, O_RDONLY | O_DIRECTORY);
    }
    if (fd < 0) {
        CannotWrite(path, count);
    }
    open_.emplace(std::move(key), fd);
    return fd;
}

// The umask can only be read by setting it, so it is put back at once.
Target::Target(Folders& folders) : folders_(folders), umask_(umask(0)) {
    umask(umask_);
}

int Target::WriteFile(const Path& path, mode_t mode, const timespec times[2],
                      const std::function<int(ByteSink&)>& copy) {
    // Used again by the unlinkat calls below, so copy must not open folders through the same
    // Folders.
    int folder = folders_.Made(path, path.size() - 1);
    int fd = CreateFile(folder, path, mode & 0777);
    try {
        FileSink sink(fd, path);
        int status = copy(sink);
        // Set after copy, as each write changes the modification time. The error is saved because
        // close may overwrite errno.
        bool finished = futimens(fd, times) == 0;
        int error = errno;
        if (close(fd) != 0 && finished) {
            finished = false;
            error = errno;
        }
        // Keeps the handler below from closing the descriptor twice when CannotWrite throws.
        fd = -1;
        if (!finished) {
            errno = error;
            CannotWrite(path, path.size());
        }
        if (status != 0) {
            unlinkat(folder, path.back().c_str(), 0);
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
    folders_.Made(path);
    made_.push_back(Folder{path, mode, {times[0], times[1]}});
}

void Target::SetFolderAttributes() {
    // Last made first, so a folder recorded before those beneath it gets its final mode only after
    // they have been opened through it.
    for (auto folder = made_.rbegin(); folder != made_.rend(); ++folder) {
        int fd = folders_.Existing(folder->path);
        // fchmod does not apply the umask itself: mode 0777 with umask 022 becomes 0755 here.
        if (fchmod(fd, folder->mode & 0777 & ~umask_) != 0 || futimens(fd, folder->times) != 0) {
            CannotWrite(folder->path, folder->path.size());
        }
    }
}

}  // namespace unzip
