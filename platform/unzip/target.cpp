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

bool noOpenat2 = false;

// One component (never "." or ".."), opened without following a link.
int OpenBeneath(int folder, const std::string& name, int flags, mode_t mode = 0) {
    if (!noOpenat2) {
        open_how how{};
        how.flags = static_cast<unsigned>(flags | O_CLOEXEC);
        how.mode = mode;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        long fd = syscall(SYS_openat2, folder, name.c_str(), &how, sizeof how);
        if (fd >= 0 || errno != ENOSYS) {
            return static_cast<int>(fd);
        }
        noOpenat2 = true;
    }
    return openat(folder, name.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, mode);
}

// The message is made only for a failure: a path of thousands of folders
// would otherwise have its text built for each of them.
[[noreturn]] void CannotWrite(const Path& path, size_t count) {
    int error = errno;
    const char* why = error == ELOOP || error == EXDEV ? "a link is in its way" : strerror(error);
    throw Failure{kDiskFull, "no room or no right to write " + Joined(path, count) + ": " + why};
}

int OpenOrMakeFolder(int folder, const Path& path, size_t i) {
    const std::string& name = path[i];
    int fd = OpenBeneath(folder, name, O_PATH | O_DIRECTORY);
    if (fd < 0 && errno == ENOENT) {
        if (mkdirat(folder, name.c_str(), 0777) != 0 && errno != EEXIST) {
            CannotWrite(path, i + 1);
        }
        fd = OpenBeneath(folder, name, O_PATH | O_DIRECTORY);
    }
    if (fd < 0) {
        CannotWrite(path, i + 1);
    }
    return fd;
}

int CreateFile(int folder, const Path& path, mode_t mode) {
    const std::string& name = path.back();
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
        text += (i ? "/" : "") + path[i];
    }
    return text;
}

int OpenFolderBeneath(int base, const Path& path) {
    if (path.empty()) {
        return openat(base, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    int fd = fcntl(base, F_DUPFD_CLOEXEC, 0);
    for (size_t i = 0; i < path.size() && fd >= 0; ++i) {
        bool last = i + 1 == path.size();
        int next = OpenBeneath(fd, path[i], (last ? O_RDONLY : O_PATH) | O_DIRECTORY);
        int error = errno;
        close(fd);
        errno = error;
        fd = next;
    }
    return fd;
}

int OpenFolder(int base, const Path& path) {
    int fd = fcntl(base, F_DUPFD_CLOEXEC, 0);
    for (size_t i = 0; i < path.size(); ++i) {
        int next = OpenOrMakeFolder(fd, path, i);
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
            CannotWrite(path, walked + 1);
        }
        close(fd);
        fd = next;
    }
    path.erase(path.begin(), path.begin() + static_cast<long>(walked));
    return fd;
}

Target::Target(int root) : root_(root), umask_(umask(0)) {
    umask(umask_);
}

Target::~Target() {
    CloseFolders();
    close(root_);
}

void Target::CloseFolders() {
    for (const auto& [path, fd] : open_) {
        close(fd);
    }
    open_.clear();
}

// Kept open, as an archive's files often come from folders in turn; few
// enough that the descriptors never run out.
int Target::Parent(const Path& path) {
    constexpr size_t kKeptOpen = 256;
    Path parent(path.begin(), path.end() - 1);
    auto kept = open_.find(parent);
    if (kept != open_.end()) {
        return kept->second;
    }
    if (open_.size() >= kKeptOpen) {
        CloseFolders();
    }
    int fd = OpenFolder(root_, parent);
    open_.emplace(std::move(parent), fd);
    return fd;
}

int Target::WriteFile(const Path& path, mode_t mode, const timespec times[2],
                      const std::function<int(ByteSink&)>& copy) {
    int folder = Parent(path);
    int fd = CreateFile(folder, path, mode & 0777);
    try {
        FileSink sink(fd, path);
        int status = copy(sink);
        bool finished = futimens(fd, times) == 0;
        int error = errno;
        if (close(fd) != 0 && finished) {
            finished = false;
            error = errno;
        }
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
    close(OpenFolder(root_, path));
    folders_.push_back(Folder{path, mode, {times[0], times[1]}});
}

void Target::SetFolderAttributes() {
    for (auto folder = folders_.rbegin(); folder != folders_.rend(); ++folder) {
        Path parent(folder->path.begin(), folder->path.end() - 1);
        int above = OpenFolder(root_, parent);
        int fd = OpenBeneath(above, folder->path.back(), O_RDONLY | O_DIRECTORY);
        close(above);
        bool set = fd >= 0 && fchmod(fd, folder->mode & 0777 & ~umask_) == 0 &&
                   futimens(fd, folder->times) == 0;
        if (fd >= 0) {
            close(fd);
        }
        if (!set) {
            CannotWrite(folder->path, folder->path.size());
        }
    }
}

}  // namespace unzip
