/*
 * Finds the end record of a zip archive, follows it to the central directory and turns each header
 * there into an Entry. ReadDirectory tries the end records from the last backwards; FromEnd reads
 * one, with its zip64 form if a locator stands before it, works out how far the archive was moved
 * and lets DirectoryReader walk the headers. That shift, the prefix, must be settled first,
 * because it is added to the directory's start and to each entry's local header offset. Faults are
 * thrown as Failure, so that one bad candidate gives way to the next.
 */
#include "directory.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "extra.h"
#include "names.h"
#include "status.h"

namespace unzip {
namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kLocatorSignature = 0x07064b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kDigitalSignature = 0x05054b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr size_t kEndSize = 22;
constexpr size_t kLocatorSize = 20;
constexpr size_t kZip64EndSize = 56;
constexpr size_t kCentralSize = 46;
constexpr size_t kLongestComment = 0xffff;

// Being noreturn lets FindZip64End and Prefix end in a call to it without returning a value.
[[noreturn]] void Unreadable(const std::string& why) {
    throw Failure{kSevereFormatError, "damaged: its directory cannot be read: " + why};
}

// What an end record and, for zip64, its locator and record state.
struct End {
    uint64_t position = 0;  // of the record that the directory precedes
    uint64_t count = 0;
    uint64_t directorySize = 0;
    uint64_t directoryOffset = 0;
    bool split = false;
    bool zip64 = false;
    int64_t zip64Shift = 0;  // how far from where its locator said the zip64 record lies
};

// The bounds are checked before the read, so an offset taken from the archive may be any number;
// one too near the end or past it gives false.
bool SignatureAt(ArchiveFile& file, uint64_t offset, uint32_t signature) {
    uint8_t bytes[4];
    return Fits(offset, 4, file.size()) && file.ReadAt(offset, bytes, 4) &&
           Le(bytes, 4) == signature;
}

// The zip64 end record that a locator at `locator` names: where it says, or
// else right before the locator, where a copy with bytes in front of it
// has it.
uint64_t FindZip64End(ArchiveFile& file, uint64_t locator, uint64_t stated) {
    // The limit is the locator and not the file's end: the record must lie wholly before the
    // locator that names it.
    if (Fits(stated, kZip64EndSize, locator) && SignatureAt(file, stated, kZip64EndSignature)) {
        return stated;
    }
    if (locator >= kZip64EndSize) {
        uint64_t before = locator - kZip64EndSize;
        uint8_t record[12];
        // The record's own size field leaves out its first 12 bytes, so a record of 56 bytes
        // states 44. One that states more is longer than the distance stepped back and is not
        // accepted here.
        if (file.ReadAt(before, record, sizeof record) && Le(record, 4) == kZip64EndSignature &&
            Le(record + 4, 8) == kZip64EndSize - 12) {
            return before;
        }
    }
    Unreadable("its zip64 end record is not at byte " + std::to_string(stated));
}

// endAt must be at least kLocatorSize, which ReadEnd checks, or the subtraction would wrap. The
// zip64 values replace those already in end, while split can only be turned on.
void ReadZip64End(ArchiveFile& file, uint64_t endAt, End& end) {
    uint8_t locator[kLocatorSize];
    uint64_t at = endAt - kLocatorSize;
    if (!file.ReadAt(at, locator, sizeof locator)) {
        Unreadable("its zip64 locator is cut short");
    }
    uint64_t record = FindZip64End(file, at, Le(locator + 8, 8));
    uint8_t bytes[kZip64EndSize];
    if (!file.ReadAt(record, bytes, sizeof bytes)) {
        Unreadable("its zip64 end record is cut short");
    }
    end.position = record;
    end.zip64 = true;
    // Positive when the record lies after its stated place: found at 1100 with 1000 stated gives
    // 100, and found at 900 gives -100 through the wrapped subtraction. FromEnd compares this with
    // the directory's own shift.
    end.zip64Shift = static_cast<int64_t>(record - Le(locator + 8, 8));
    // The disk numbers must be 0 and the two entry counts equal; a total of 0 or 1 disks in the
    // locator counts as a whole archive.
    end.split = end.split || Le(locator + 4, 4) != 0 || Le(locator + 16, 4) > 1 ||
                Le(bytes + 16, 4) != 0 || Le(bytes + 20, 4) != 0 ||
                Le(bytes + 24, 8) != Le(bytes + 32, 8);
    end.count = Le(bytes + 32, 8);
    end.directorySize = Le(bytes + 40, 8);
    end.directoryOffset = Le(bytes + 48, 8);
}

End ReadEnd(ArchiveFile& file, uint64_t at) {
    uint8_t bytes[kEndSize];
    // EndCandidates offers only places with a full 22 bytes after them, so the result is not
    // looked at.
    file.ReadAt(at, bytes, sizeof bytes);
    End end;
    end.position = at;
    end.split =
        Le(bytes + 4, 2) != 0 || Le(bytes + 6, 2) != 0 || Le(bytes + 8, 2) != Le(bytes + 10, 2);
    end.count = Le(bytes + 10, 2);
    end.directorySize = Le(bytes + 12, 4);
    end.directoryOffset = Le(bytes + 16, 4);
    // The locator has a fixed size and stands directly before the end record, so its place needs
    // no search.
    if (at >= kLocatorSize && SignatureAt(file, at - kLocatorSize, kLocatorSignature)) {
        end.split = false;  // the zip64 record tells, with the 16-bit fields all ones
        ReadZip64End(file, at, end);
    }
    return end;
}

// The end records in the file, the last first: the one that ends the file
// may sit in the comment of another.
std::vector<uint64_t> EndCandidates(ArchiveFile& file) {
    uint64_t size = file.size();
    if (size < kEndSize) {
        return {};
    }
    // The record is 22 bytes and the comment after it at most 65535, so the last 65557 bytes hold
    // every place where the record can start.
    uint64_t from = size - std::min<uint64_t>(size, kEndSize + kLongestComment);
    std::vector<uint8_t> tail(static_cast<size_t>(size - from));
    file.ReadAt(from, tail.data(), tail.size());
    std::vector<uint64_t> found;
    // Counting down puts the last record first. The start value leaves room for a whole record
    // after i, so the four bytes read stay within tail; a tail of exactly 22 bytes tests index 0
    // alone.
    for (size_t i = tail.size() - kEndSize + 1; i-- > 0;) {
        if (Le(&tail[i], 4) == kEndSignature) {
            found.push_back(from + i);
        }
    }
    return found;
}

// Where the directory starts: where the end record says, or right before
// the end record, bytes in front of the archive having moved it.
int64_t Prefix(ArchiveFile& file, const End& end) {
    // The stated place is tried first. An empty directory has no header to show a signature, so
    // its bounds alone decide. Both ways of returning ensure that the directory ends no later than
    // end.position, and DirectoryReader relies on that for its reads.
    if (Fits(end.directoryOffset, end.directorySize, end.position) &&
        (end.count == 0 || SignatureAt(file, end.directoryOffset, kCentralSignature))) {
        return 0;
    }
    if (end.directorySize <= end.position && end.count > 0 &&
        SignatureAt(file, end.position - end.directorySize, kCentralSignature)) {
        // With the end record at 10000, a directory of 500 bytes and a stated offset of 9400, the
        // directory starts at 9500 and the prefix is 100. It is negative when bytes are missing
        // from the front.
        return static_cast<int64_t>(end.position - end.directorySize - end.directoryOffset);
    }
    if (!Fits(end.directoryOffset, end.directorySize, file.size())) {
        throw Failure{kTruncated, "damaged: it ends early: its directory runs past the end"};
    }
    Unreadable("no directory at byte " + std::to_string(end.directoryOffset));
}

Entry::Kind KindFromMode(mode_t mode, bool& link) {
    switch (mode & S_IFMT) {
        case S_IFREG:
            return Entry::Kind::File;
        case S_IFDIR:
            return Entry::Kind::Folder;
        case S_IFLNK:
            // A link is reported through the flag, beside the kind Other; the flag is left alone
            // for other modes.
            link = true;
            return Entry::Kind::Other;
        default:
            return Entry::Kind::Other;
    }
}

// Kind and permission bits from the Unix mode where the attributes carry
// one, whatever system made the entry: a link claimed anywhere counts.
// Otherwise from the DOS attributes; read-only counts for files alone, as
// the era's file systems had it.
void DecideKind(Entry& entry, uint32_t external, const ExtraFields& extra) {
    auto unix = static_cast<mode_t>(external >> 16);
    // The mode from the extra field wins only if it has file type bits; without them the upper
    // half of the external attributes stands.
    if (extra.unixMode && (*extra.unixMode & S_IFMT)) {
        unix = *extra.unixMode;
    }
    bool named = !entry.name.empty() && entry.name.back() == '/';
    bool dosFolder = (external & 0x10) != 0;
    if (unix & S_IFMT) {
        entry.kind = KindFromMode(unix, entry.link);
        // A trailing slash outweighs a mode that says regular file, but not one that says link or
        // device.
        if (entry.kind == Entry::Kind::File && named) {
            entry.kind = Entry::Kind::Folder;
        }
        entry.mode = unix & 07777;
        return;
    }
    entry.kind = named || dosFolder ? Entry::Kind::Folder : Entry::Kind::File;
    // Permission bits without a type are still used, though the kind then comes from the name and
    // the DOS attribute.
    if (unix & 0777) {
        entry.mode = unix & 07777;
    } else if (entry.kind == Entry::Kind::Folder) {
        entry.mode = 0777;
    } else {
        entry.mode = (external & 0x01) ? 0444 : 0666;
    }
}

// Local time; the start of the hour is kept, as an archive's entries often
// share it and the C library's conversion is slow. Summer time changes on
// the hour.
timespec DosTime(uint16_t time, uint16_t date) {
    static uint32_t hourKept = ~0u;
    static time_t hourStart = 0;
    // Date and hour together fill 21 bits, so no real value equals the all-ones start value of
    // hourKept, and the first call always converts.
    uint32_t hour = static_cast<uint32_t>(date) << 5 | time >> 11;
    if (hour != hourKept) {
        struct tm when {};
        when.tm_year = (date >> 9) + 80;
        when.tm_mon = ((date >> 5) & 0x0f) - 1;
        when.tm_mday = date & 0x1f;
        when.tm_hour = time >> 11;
        // Lets the C library decide whether summer time applied. Month or day fields of 0 are out
        // of range here, and mktime carries them back into the month or year before.
        when.tm_isdst = -1;
        hourStart = mktime(&when);
        hourKept = hour;
    }
    timespec result{};
    // Seconds are stored in steps of two. The time 0x6b5d is 13:26:58: hour 13 goes into
    // hourStart, and 26 * 60 + 29 * 2 = 1618 seconds are added.
    result.tv_sec = hourStart + ((time >> 5) & 0x3f) * 60 + (time & 0x1f) * 2;
    return result;
}

// Names flagged UTF-8 must be; others are code page 437, unless the Unicode
// Path field names this very name by its CRC.
void DecideName(Entry& entry, const ExtraFields& extra) {
    if (entry.flags & 0x0800) {
        entry.name = entry.stored;
        if (!IsUtf8(entry.stored)) {
            // The problem is noted on the entry instead of thrown, so the rest of the directory
            // can still be read.
            entry.nameProblem = "is flagged UTF-8 but is not UTF-8";
        }
        return;
    }
    // The CRC is taken over the stored bytes, so a field that was made for a different stored name
    // does not match and is ignored.
    if (extra.unicodePath && IsUtf8(*extra.unicodePath) &&
        crc32(0, reinterpret_cast<const Bytef*>(entry.stored.data()),
              static_cast<uInt>(entry.stored.size())) == extra.unicodePathCrc) {
        entry.name = *extra.unicodePath;
        return;
    }
    entry.name = Cp437ToUtf8(entry.stored);
}

// Walks the central directory once, appending entries and warnings to the Directory it was given.
// Read sets prefix_ before the first header, since ReadFields adds it to the header offsets.
class DirectoryReader {
  public:
    DirectoryReader(ArchiveFile& file, Directory& out) : file_(file), out_(out) {}

    void Read(const End& end, int64_t prefix) {
        // A header takes at least 46 bytes, so 460 bytes can hold ten entries at most. The check
        // keeps the reserve below in proportion to a directory that lies within the file, whatever
        // count the record states.
        if (end.count > end.directorySize / kCentralSize) {
            Unreadable("its end record counts " + std::to_string(end.count) + " entries in " +
                       std::to_string(end.directorySize) + " bytes");
        }
        prefix_ = prefix;
        // A negative prefix works through unsigned wraparound: 9500 plus -100 gives 9400.
        uint64_t at = end.directoryOffset + static_cast<uint64_t>(prefix);
        uint64_t stop = at + end.directorySize;
        out_.entries.reserve(static_cast<size_t>(end.count));
        for (uint64_t i = 0; i < end.count; ++i) {
            at = ReadHeader(at, stop);
        }
        // The headers must fill the stated size exactly, except that one digital signature record
        // may follow: four bytes of signature, two of length and then that many bytes, ending at
        // stop.
        if (at != stop && !(at + 6 <= stop && SignatureAt(file_, at, kDigitalSignature) &&
                            at + 6 + DigitalSignatureSize(at) == stop)) {
            Unreadable("its end record counts " + std::to_string(end.count) +
                       " entries, and its directory holds more");
        }
    }

  private:
    uint64_t DigitalSignatureSize(uint64_t at) {
        uint8_t size[2];
        file_.ReadAt(at + 4, size, 2);
        return Le(size, 2);
    }

    // Returns the offset just after this header and its variable parts, where the next one must
    // start. Both bounds are checked against stop, which lies within the file, so the reads after
    // them need no check of their own.
    uint64_t ReadHeader(uint64_t at, uint64_t stop) {
        size_t number = out_.entries.size() + 1;
        if (at + kCentralSize > stop) {
            Unreadable("entry " + std::to_string(number) + " runs past the directory's end");
        }
        uint8_t h[kCentralSize];
        file_.ReadAt(at, h, sizeof h);
        if (Le(h, 4) != kCentralSignature) {
            Unreadable("entry " + std::to_string(number) + " has no header");
        }
        size_t nameSize = Le(h + 28, 2), extraSize = Le(h + 30, 2), commentSize = Le(h + 32, 2);
        uint64_t next = at + kCentralSize + nameSize + extraSize + commentSize;
        if (next > stop) {
            Unreadable("entry " + std::to_string(number) + " runs past the directory's end");
        }
        // Name and extra field lie side by side and are read at once; the entry's comment counts
        // towards next but is not read.
        std::vector<uint8_t> rest(nameSize + extraSize);
        file_.ReadAt(at + kCentralSize, rest.data(), rest.size());
        Entry entry;
        entry.stored.assign(reinterpret_cast<const char*>(rest.data()), nameSize);
        ReadFields(h, rest.data() + nameSize, extraSize, entry);
        out_.entries.push_back(std::move(entry));
        return next;
    }

    void ReadFields(const uint8_t* h, const uint8_t* extraBytes, size_t extraSize, Entry& entry) {
        entry.flags = static_cast<uint16_t>(Le(h + 8, 2));
        entry.method = static_cast<uint16_t>(Le(h + 10, 2));
        entry.crc = static_cast<uint32_t>(Le(h + 16, 4));
        entry.packed = Le(h + 20, 4);
        entry.size = Le(h + 24, 4);
        uint32_t disk = static_cast<uint32_t>(Le(h + 34, 2));
        uint32_t external = static_cast<uint32_t>(Le(h + 38, 4));
        entry.header = Le(h + 42, 4);
        // A field with all bits set says that the real value is in the zip64 extra field. Only
        // fields so marked are replaced below; the others keep the header's value.
        Zip64Needs needs{entry.size == 0xffffffff, entry.packed == 0xffffffff,
                         entry.header == 0xffffffff, disk == 0xffff};
        ExtraFields extra = ReadExtraFields(extraBytes, extraSize, needs);
        DecideName(entry, extra);
        // Tested only after DecideName, so that the message can show the entry's name.
        if (extra.zip64Short) {
            Unreadable("entry \"" + Shown(entry.name) + "\" lacks its zip64 sizes");
        }
        if (extra.zip64) {
            entry.size = needs.size ? extra.size : entry.size;
            entry.packed = needs.packed ? extra.packed : entry.packed;
            entry.header = needs.header ? extra.header : entry.header;
            disk = needs.disk ? extra.disk : disk;
        }
        if (disk != 0) {
            throw Failure{kUnsupported, "unsupported: it is one part of a split archive"};
        }
        if (extra.malformed) {
            out_.warnings.push_back("warning: entry \"" + Shown(entry.name) +
                                    "\": a malformed extra field is passed over");
        }
        // Added after the zip64 value has been put in, so that both forms of the offset are
        // shifted alike.
        entry.header += static_cast<uint64_t>(prefix_);
        entry.encrypted = (entry.flags & 0x0041) != 0 || entry.method == 99;
        DecideKind(entry, extra.external.value_or(external), extra);
        entry.modified = extra.modified.value_or(
            DosTime(static_cast<uint16_t>(Le(h + 12, 2)), static_cast<uint16_t>(Le(h + 14, 2))));
    }

    ArchiveFile& file_;
    Directory& out_;
    int64_t prefix_ = 0;
};

// Reads the directory an end record leads to.
Directory FromEnd(ArchiveFile& file, uint64_t at) {
    End end = ReadEnd(file, at);
    if (end.split) {
        throw Failure{kUnsupported, "unsupported: it is one part of a split archive"};
    }
    int64_t prefix = Prefix(file, end);
    // Bytes put in front of an archive move its zip64 record and its directory by the same amount.
    // With 100 bytes in front both shifts are 100; if they differ, the two records do not describe
    // the same layout.
    if (end.zip64 && end.zip64Shift != prefix) {
        Unreadable("its zip64 locator names byte " +
                   std::to_string(end.position - static_cast<uint64_t>(end.zip64Shift)) +
                   ", where its zip64 end record is not");
    }
    Directory directory;
    DirectoryReader(file, directory).Read(end, prefix);
    if (prefix != 0) {
        // Goes to the front, ahead of the warnings that single entries gave.
        directory.warnings.insert(
            directory.warnings.begin(),
            "warning: " + std::to_string(prefix > 0 ? prefix : -prefix) + " bytes " +
                (prefix > 0 ? "precede the archive" : "are missing from its start") +
                ", taken into account");
    }
    return directory;
}

}  // namespace

Directory ReadDirectory(ArchiveFile& file) {
    std::vector<uint64_t> candidates = EndCandidates(file);
    if (candidates.empty()) {
        // What starts as an archive and has no end is one cut short.
        if (SignatureAt(file, 0, kLocalSignature)) {
            throw Failure{kTruncated, "damaged: it ends early: its end record is missing"};
        }
        throw Failure{kNoArchive, "not a zip archive"};
    }
    // The last end record that leads to a directory; if none does, what
    // the last one met.
    std::optional<Failure> first;
    // Each candidate starts with a fresh Directory, so entries read before a failure do not leak
    // into the next attempt.
    for (uint64_t at : candidates) {
        try {
            Directory directory = FromEnd(file, at);
            // An empty directory is thrown as a failure within the loop, so an earlier end record
            // still gets its turn.
            if (directory.entries.empty()) {
                throw Failure{kNoArchive, "not a zip archive: it holds no entry"};
            }
            return directory;
        } catch (const Failure& failure) {
            if (!first) {
                first = failure;
            }
        }
    }
    throw *first;
}

}  // namespace unzip
