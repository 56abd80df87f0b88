// PPMd, by libarchive, which is given one entry alone: a local header made
// here from what the central directory said, then the entry's compressed
// bytes, then an end record. It never sees the archive itself, so nothing it
// would read differently can matter. libarchive pulls in libraries of its
// own; where it is not linked in, it is loaded only when an entry needs it
// (codecs.h).
#include <archive.h>
#include <archive_entry.h>

#include <optional>
#include <string>

#include "codecs.h"
#include "decode.h"
#include "status.h"

namespace unzip {
namespace {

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
    Reader() : archive_(UNZIP_CODEC(kLibArchive, archive_read_new)()) {}
    ~Reader() {
        if (archive_) {
            UNZIP_CODEC(kLibArchive, archive_read_free)(archive_);
        }
    }
    archive* get() const { return archive_; }

  private:
    archive* archive_;
};

}  // namespace

Decoded UnPpmd(const Entry& entry, EntrySource& in, ByteSink& out) {
    auto readData = UNZIP_CODEC(kLibArchive, archive_read_data);
    Reader reader;
    Feed feed{LocalHeader(entry), in};
    archive_entry* header = nullptr;
    if (!reader.get() ||
        UNZIP_CODEC(kLibArchive, archive_read_support_format_zip_streamable)(reader.get()) !=
            ARCHIVE_OK ||
        UNZIP_CODEC(kLibArchive, archive_read_open)(reader.get(), &feed, nullptr, ReadFeed,
                                                    nullptr) != ARCHIVE_OK ||
        UNZIP_CODEC(kLibArchive, archive_read_next_header)(reader.get(), &header) != ARCHIVE_OK) {
        if (feed.failure) {
            throw *feed.failure;
        }
        return Decoded::Damaged;
    }
    uint8_t* buffer = OutputBuffer::Get();
    uint64_t done = 0;
    for (;;) {
        la_ssize_t got = readData(reader.get(), buffer, OutputBuffer::kSize);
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
