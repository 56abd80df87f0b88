// The archive as the one zip parser reads it: every entry with its name,
// type, mode and times, and its data.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "status.h"

struct archive;

namespace unzip {

struct ArchiveSource;

struct Entry {
    enum class Kind { File, Folder, Other };
    std::string name;
    Kind kind = Kind::Other;
    bool link = false;  // names a symbolic or hard link target
    bool encrypted = false;
    mode_t mode = 0;
    timespec modified{};
};

// Reads the zip archive open on fd from its start, by its central directory.
// Failures throw Failure with the status they stand for.
class ZipReader {
  public:
    explicit ZipReader(int fd);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // The next entry; false after the last.
    bool Next(Entry& entry);
    // Hands the current entry's data to write (bytes, size, offset in the
    // file). A damaged entry's status is returned (kFormatError), the rest
    // of the archive can still be read.
    int CopyData(const std::function<void(const void*, size_t, off_t)>& write);
    // kWarnings when something was reported on the way, else kDone.
    int status() const { return status_; }

  private:
    [[noreturn]] void Fail(Status status, const char* what);
    Status Broken(Status otherwise) const;

    std::unique_ptr<ArchiveSource> source_;
    std::unique_ptr<archive, int (*)(archive*)> archive_;
    bool started_ = false;
    int status_ = 0;
};

}  // namespace unzip
