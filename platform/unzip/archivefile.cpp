/*
 * Serves reads at given offsets of an open file from one memory window, refilled with pread when a
 * request falls outside what is held. ReadAt loops over Bytes, so both share the window, and a
 * refill overwrites the bytes behind a view handed out earlier. The file's size is taken once, at
 * construction, and bounds each refill.
 */
#include "archivefile.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "status.h"

namespace unzip {

ArchiveFile::ArchiveFile(int fd) : fd_(fd) {
    struct stat info;
    if (fstat(fd, &info) != 0) {
        throw Failure{kNoArchive, std::string("not found: ") + strerror(errno)};
    }
    size_ = static_cast<uint64_t>(info.st_size);
}

ArchiveFile::View ArchiveFile::Bytes(uint64_t offset, size_t want) {
    want = std::min(want, kWindow);
    uint64_t end = start_ + filled_;
    // A request that the window covers in part is held only if the window reaches the file's end.
    // With bytes 0 to 262143 held, 20 wanted at 262134 refill from there, but if the file ends at
    // 262144 the last 10 are returned.
    bool held = offset >= start_ && offset <= end && (want <= end - offset || end >= size_);
    if (!held) {
        start_ = offset;
        filled_ = 0;
        size_t goal =
            static_cast<size_t>(std::min<uint64_t>(kWindow, size_ - std::min(offset, size_)));
        while (filled_ < goal) {
            ssize_t got = pread(fd_, window_.get() + filled_, goal - filled_,
                                static_cast<off_t>(start_ + filled_));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                throw Failure{kSevereFormatError,
                              std::string("damaged: cannot read the archive: ") + strerror(errno)};
            }
            if (got == 0) {
                break;  // shorter than it was: the caller finds it ends early
            }
            filled_ += static_cast<size_t>(got);
        }
    }
    size_t at = static_cast<size_t>(offset - start_);
    return View{window_.get() + at, std::min(want, filled_ - std::min(at, filled_))};
}

bool ArchiveFile::ReadAt(uint64_t offset, void* out, size_t size) {
    auto* to = static_cast<uint8_t*>(out);
    while (size > 0) {
        View view = Bytes(offset, size);
        if (view.size == 0) {
            return false;
        }
        std::memcpy(to, view.data, view.size);
        to += view.size;
        offset += view.size;
        size -= view.size;
    }
    return true;
}

}  // namespace unzip
