// PPMd, by libarchive, which is given one entry alone: a local header made
// here from what the central directory said, then the entry's compressed
// bytes, then an end record. It never sees the archive itself, so nothing it
// would read differently can matter. libarchive pulls in libraries of its
// own; where it is not linked in, it is loaded only when an entry needs it.
#include <archive.h>
#include <archive_entry.h>
#include <dlfcn.h>

#include <optional>
#include <string>

#include "decode.h"
#include "status.h"

namespace unzip {
namespace {

struct ArchiveCalls {
    archive* (*readNew)();
    int (*supportZipStreamable)(archive*);
    int (*open)(archive*, void*, archive_open_callback*, archive_read_callback*,
                archive_close_callback*);
    int (*nextHeader)(archive*, archive_entry**);
    la_ssize_t (*readData)(archive*, void*, size_t);
    int (*free)(archive*);
};

#ifdef UNZIP_ARCHIVE_LINKED
const ArchiveCalls* Calls() {
    static const ArchiveCalls calls{archive_read_new,  archive_read_support_format_zip_streamable,
                                    archive_read_open, archive_read_next_header,
                                    archive_read_data, archive_read_free};
    return &calls;
}
#else
template <typename Function>
bool Find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

const ArchiveCalls* Load() {
    static ArchiveCalls calls;
    void* library = dlopen("libarchive.so.13", RTLD_NOW | RTLD_LOCAL);
    bool found =
        library && Find(library, "archive_read_new", calls.readNew) &&
        Find(library, "archive_read_support_format_zip_streamable", calls.supportZipStreamable) &&
        Find(library, "archive_read_open", calls.open) &&
        Find(library, "archive_read_next_header", calls.nextHeader) &&
        Find(library, "archive_read_data", calls.readData) &&
        Find(library, "archive_read_free", calls.free);
    return found ? &calls : nullptr;
}

const ArchiveCalls* Calls() {
    static const ArchiveCalls* calls = Load();
    return calls;
}
#endif

void Put(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>(value >> (8 * i));
    }
}

std::string LocalHeader(const Entry& entry) {
    bool large = entry.size >= 0xffffffff || entry.packed >= 0xffffffff;
    std::string header = "PK\x03\x04";
    Put(header, 63, 2);
    Put(header, 0, 2);
    Put(header, 98, 2);
    Put(header, 0, 4);
    Put(header, entry.crc, 4);
    Put(header, large ? 0xffffffff : entry.packed, 4);
    Put(header, large ? 0xffffffff : entry.size, 4);
    Put(header, 1, 2);
    Put(header, large ? 20 : 0, 2);
    header += 'p';
    if (large) {
        Put(header, 1, 2);
        Put(header, 16, 2);
        Put(header, entry.size, 8);
        Put(header, entry.packed, 8);
    }
    return header;
}

// What libarchive reads: the header, the data, the end.
struct Feed {
    std::string header;
    EntrySource& data;
    std::string end = std::string("PK\x05\x06", 4) + std::string(18, '\0');
    int part = 0;
    std::optional<Failure> failure{};  // carried past libarchive, which is C
};

la_ssize_t ReadFeed(archive*, void* client, const void** block) {
    auto* feed = static_cast<Feed*>(client);
    if (feed->part == 0) {
        feed->part = 1;
        *block = feed->header.data();
        return static_cast<la_ssize_t>(feed->header.size());
    }
    if (feed->part == 1) {
        ArchiveFile::View view{nullptr, 0};
        try {
            view = feed->data.Next();
        } catch (const Failure& failure) {
            feed->failure = failure;
            return -1;
        }
        if (view.size > 0) {
            *block = view.data;
            return static_cast<la_ssize_t>(view.size);
        }
        feed->part = 2;
        *block = feed->end.data();
        return static_cast<la_ssize_t>(feed->end.size());
    }
    return 0;
}

class Reader {
  public:
    explicit Reader(const ArchiveCalls& calls) : calls_(calls), archive_(calls.readNew()) {}
    ~Reader() {
        if (archive_) {
            calls_.free(archive_);
        }
    }
    archive* get() const { return archive_; }

  private:
    const ArchiveCalls& calls_;
    archive* archive_;
};

}  // namespace

Decoded UnPpmd(const Entry& entry, EntrySource& in, ByteSink& out) {
    const ArchiveCalls* calls = Calls();
    if (!calls) {
        return Decoded::Damaged;
    }
    Reader reader(*calls);
    Feed feed{LocalHeader(entry), in};
    archive_entry* header = nullptr;
    if (!reader.get() || calls->supportZipStreamable(reader.get()) != ARCHIVE_OK ||
        calls->open(reader.get(), &feed, nullptr, ReadFeed, nullptr) != ARCHIVE_OK ||
        calls->nextHeader(reader.get(), &header) != ARCHIVE_OK) {
        if (feed.failure) {
            throw *feed.failure;
        }
        return Decoded::Damaged;
    }
    uint8_t* buffer = OutputBuffer::Get();
    uint64_t done = 0;
    for (;;) {
        la_ssize_t got = calls->readData(reader.get(), buffer, OutputBuffer::kSize);
        if (feed.failure) {
            throw *feed.failure;
        }
        if (got < 0 || static_cast<uint64_t>(got) > entry.size - done) {
            return Decoded::Damaged;
        }
        if (got == 0) {
            return done == entry.size ? Decoded::Done : Decoded::Truncated;
        }
        out.Write(buffer, static_cast<size_t>(got));
        done += static_cast<uint64_t>(got);
    }
}

}  // namespace unzip
