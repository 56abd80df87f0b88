/*
 * Walks a block of records, each a two-byte id, a two-byte length and that many bytes, and
 * collects the known ones in one ExtraFields. The walk makes sure that a record lies inside the
 * block before ReadField hands it to its reader, so a reader has only its own length to check. A
 * reader's false ends the walk as malformed; what was stored before that stays.
 */
#include "extra.h"

#include <type_traits>

#include "archivefile.h"

namespace unzip {
namespace {

// FILETIME: 100 ns steps since 1601-01-01 UTC.
timespec FromFileTime(uint64_t ticks) {
    constexpr uint64_t kTo1970 = 11644473600ull;
    timespec time{};
    // Both casts come before the subtraction, so that times before 1970 turn negative.
    // 116444736005000000 ticks are 11644473600 s and 5000000 ticks over: tv_sec 0, tv_nsec
    // 500000000.
    time.tv_sec = static_cast<time_t>(ticks / 10000000) - static_cast<time_t>(kTo1970);
    time.tv_nsec = static_cast<long>(ticks % 10000000) * 100;
    return time;
}

// Each reader takes one field's data and says whether its size was one its
// kind may have.
bool ReadZip64(const uint8_t* p, size_t size, const Zip64Needs& needs, ExtraFields& out) {
    size_t at = 0;
    // A value the header holds itself takes no room here: with only packed and header needed,
    // packed is at 0 and header at 8. A value that does not fit is left as it was and sets
    // zip64Short, but the field does not count as malformed.
    auto take = [&](bool needed, int bytes, auto& value) {
        if (!needed) {
            return;
        }
        if (at + bytes > size) {
            out.zip64Short = true;
            return;
        }
        value = static_cast<std::remove_reference_t<decltype(value)>>(Le(p + at, bytes));
        at += bytes;
    };
    if (out.zip64) {
        return true;  // the first counts: a writer that gave this one a wrong size hid more behind
                      // it
    }
    out.zip64 = true;
    take(needs.size, 8, out.size);
    take(needs.packed, 8, out.packed);
    take(needs.header, 8, out.header);
    take(needs.disk, 4, out.disk);
    return true;
}

bool ReadNtfs(const uint8_t* p, size_t size, ExtraFields& out) {
    // Four reserved bytes come first, then attributes with their own tag and length. Tag 1 holds
    // three 8-byte times, hence the 24; the first is the modification time.
    for (size_t at = 4; at + 4 <= size;) {
        uint16_t tag = static_cast<uint16_t>(Le(p + at, 2));
        size_t length = Le(p + at + 2, 2);
        if (at + 4 + length > size) {
            return false;
        }
        if (tag == 1) {
            if (length < 24) {
                return false;
            }
            out.modified = FromFileTime(Le(p + at + 4, 8));
        }
        at += 4 + length;
    }
    return size >= 4;
}

bool ReadTimestamp(const uint8_t* p, size_t size, ExtraFields& out) {
    if (size < 1) {
        return false;
    }
    if (p[0] & 1) {
        if (size < 5) {
            return false;
        }
        if (!out.modified) {  // an NTFS time, finer, wins
            timespec time{};
            // Signed, so that a time before 1970 stays negative.
            time.tv_sec = static_cast<int32_t>(Le(p + 1, 4));
            out.modified = time;
        }
    }
    return true;
}

bool ReadUnicodePath(const uint8_t* p, size_t size, ExtraFields& out) {
    if (size < 5 || p[0] != 1) {
        return size >= 5;  // another version: passed over
    }
    out.unicodePathCrc = static_cast<uint32_t>(Le(p + 1, 4));
    out.unicodePath = std::string(reinterpret_cast<const char*>(p + 5), size - 5);
    return true;
}

bool ReadAttributes(const uint8_t* p, size_t size, ExtraFields& out) {
    if (size < 1) {
        return false;
    }
    // The bits of the first byte tell which values follow, so the offset depends on them: with 7
    // the external attributes are at 5, with 4 at 1.
    uint8_t present = p[0];
    size_t at = 1;
    at += (present & 1) ? 2 : 0;  // the version made by
    at += (present & 2) ? 2 : 0;  // the internal attributes
    if (present & 4) {
        if (at + 4 > size) {
            return false;
        }
        out.external = static_cast<uint32_t>(Le(p + at, 4));
    }
    return true;
}

bool ReadAsiUnix(const uint8_t* p, size_t size, ExtraFields& out) {
    if (size < 14) {
        return false;
    }
    // The mode comes after a four-byte CRC.
    out.unixMode = static_cast<mode_t>(Le(p + 4, 2));
    return true;
}

bool ReadField(uint16_t id, const uint8_t* p, size_t size, const Zip64Needs& needs,
               ExtraFields& out) {
    switch (id) {
        case 0x0001:
            return ReadZip64(p, size, needs, out);
        case 0x000a:
            return ReadNtfs(p, size, out);
        case 0x5455:
            return ReadTimestamp(p, size, out);
        case 0x7075:
            return ReadUnicodePath(p, size, out);
        case 0x6c78:
            return ReadAttributes(p, size, out);
        case 0x756e:
            return ReadAsiUnix(p, size, out);
        default:
            // An unknown id is no error; the walk steps over it by its length.
            return true;
    }
}

}  // namespace

ExtraFields ReadExtraFields(const uint8_t* data, size_t size, const Zip64Needs& needs) {
    ExtraFields out;
    size_t at = 0;
    while (at + 4 <= size) {
        uint16_t id = static_cast<uint16_t>(Le(data + at, 2));
        size_t length = Le(data + at + 2, 2);
        if (at + 4 + length > size || !ReadField(id, data + at + 4, length, needs, out)) {
            out.malformed = true;
            return out;
        }
        at += 4 + length;
    }
    // A few bytes too few for a field's header: padding some writers leave.
    return out;
}

}  // namespace unzip
