// libarchive's zip reader that works from the central directory, and only
// that: no other format, no filter, so that what is not a zip archive is
// refused rather than read some other way.
#include "reader.h"

#include <archive.h>
#include <archive_entry.h>
#include <errno.h>
#include <unistd.h>

#include <memory>

namespace unzip {

// The archive's bytes, read with plain calls on the descriptor; whether the
// last read met the end of the file tells a truncated archive apart.
struct ArchiveSource {
    static constexpr size_t kBlock = 1 << 16;
    // The caller's descriptor; neither this struct nor ZipReader closes it.
    int fd;
    bool atEnd = false;
    std::unique_ptr<char[]> buffer{new char[kBlock]};  // filled by read() alone
};

namespace {

// Returns what libarchive expects: the byte count, 0 at the end, negative on failure. The block
// lies in the source's own buffer, so its bytes last only until the next read.
la_ssize_t ReadBlock(archive*, void* data, const void** block) {
    auto* source = static_cast<ArchiveSource*>(data);
    ssize_t got;
    while ((got = read(source->fd, source->buffer.get(), ArchiveSource::kBlock)) < 0 &&
           errno == EINTR) {
    }
    source->atEnd = got == 0;
    *block = source->buffer.get();
    return got;
}

la_int64_t SeekTo(archive*, void* data, la_int64_t offset, int whence) {
    auto* source = static_cast<ArchiveSource*>(data);
    // An end met before the seek says nothing about what follows it; left set, it could make
    // Broken() report a truncated archive.
    source->atEnd = false;
    return lseek(source->fd, offset, whence);
}

// The distance is worked out from the positions before and after. On failure 0 means that nothing
// was skipped, and libarchive reads over the bytes instead.
la_int64_t SkipAhead(archive* a, void* data, la_int64_t request) {
    auto* source = static_cast<ArchiveSource*>(data);
    off_t from = lseek(source->fd, 0, SEEK_CUR);
    off_t to = SeekTo(a, data, request, SEEK_CUR);
    return from < 0 || to < 0 ? 0 : to - from;
}

Entry::Kind KindOf(archive_entry* entry) {
    switch (archive_entry_filetype(entry)) {
        case AE_IFREG:
            return Entry::Kind::File;
        case AE_IFDIR:
            return Entry::Kind::Folder;
        default:
            return Entry::Kind::Other;
    }
}

timespec Time(time_t seconds, long nanoseconds) {
    timespec time{};
    time.tv_sec = seconds;
    time.tv_nsec = nanoseconds;
    return time;
}

void Describe(archive_entry* from, Entry& entry) {
    const char* name = archive_entry_pathname(from);
    // libarchive gives null for a name it cannot convert; the empty name put in its place is one
    // that SafeComponents refuses.
    entry.name = name ? name : "";
    entry.kind = KindOf(from);
    // Either kind of target sets this, whatever file type the entry claims.
    entry.link = archive_entry_symlink(from) || archive_entry_hardlink(from);
    entry.encrypted = archive_entry_is_encrypted(from);
    entry.mode = archive_entry_perm(from);
    entry.modified = Time(archive_entry_mtime(from), archive_entry_mtime_nsec(from));
}

}  // namespace

// The archive holds a bare pointer to source_ as callback data. source_ is declared first and so
// destroyed last, which keeps that pointer valid while the archive is freed.
ZipReader::ZipReader(int fd)
    : source_(new ArchiveSource{fd}), archive_(archive_read_new(), archive_read_free) {
    lseek(fd, 0, SEEK_SET);
    archive* a = archive_.get();
    // Format and callbacks have to be set before the open. The seekable reader depends on the seek
    // callback, as a zip's directory stands at the end of the file.
    archive_read_support_format_zip_seekable(a);
    archive_read_set_callback_data(a, source_.get());
    archive_read_set_read_callback(a, ReadBlock);
    archive_read_set_seek_callback(a, SeekTo);
    archive_read_set_skip_callback(a, SkipAhead);
    if (archive_read_open1(a) != ARCHIVE_OK) {
        Fail(kNoArchive, "cannot read the archive");
    }
}

ZipReader::~ZipReader() = default;

void ZipReader::Fail(Status status, const char* what) {
    const char* detail = archive_error_string(archive_.get());
    throw Failure{status, std::string(what) + (detail ? std::string(": ") + detail : "")};
}

// A format error right after the file's end was met means that bytes are lacking; anywhere else
// the caller's status stands.
Status ZipReader::Broken(Status otherwise) const {
    return source_->atEnd ? kTruncated : otherwise;
}

bool ZipReader::Next(Entry& entry) {
    archive_entry* header = nullptr;
    int result = archive_read_next_header(archive_.get(), &header);
    bool first = !started_;
    started_ = true;
    if (result == ARCHIVE_EOF) {
        return false;
    }
    // libarchive's codes fall as they get worse (warn, failed, fatal), so this takes everything
    // graver than a warning. Only on the first call can a format of 0 mean that no zip was
    // recognised.
    if (result < ARCHIVE_WARN) {
        if (first && archive_format(archive_.get()) == 0) {
            Fail(kNoArchive, "not a zip archive");
        }
        Fail(Broken(kSevereFormatError), "cannot read the archive's directory");
    }
    if (result == ARCHIVE_WARN) {
        Complain(archive_error_string(archive_.get()));
        status_ = kWarnings;
    }
    Describe(header, entry);
    return true;
}

// The status is local to one entry and does not touch status_. After a warning the block is still
// written and the loop goes on to the entry's end.
int ZipReader::CopyData(const std::function<void(const void*, size_t, off_t)>& write) {
    int status = kDone;
    for (;;) {
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        int result = archive_read_data_block(archive_.get(), &block, &size, &offset);
        if (result == ARCHIVE_EOF) {
            return status;
        }
        if (result < ARCHIVE_WARN) {
            // ARCHIVE_FAILED is how libarchive declines a compression or encryption it cannot
            // handle; worse codes mean damage, or truncation.
            Fail(result == ARCHIVE_FAILED ? kUnsupported : Broken(kFormatError), "cannot decode");
        }
        if (size > 0) {
            write(block, size, offset);
        }
        if (result == ARCHIVE_WARN) {
            Complain(archive_error_string(archive_.get()));
            status = kFormatError;
        }
    }
}

}  // namespace unzip
