// The extra fields of a central directory header that unzip.exe reads.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace unzip {

// Which values of the header are 0xFFFFFFFF (0xFFFF for the disk), so that
// the zip64 field holds them, in this order.
struct Zip64Needs {
    bool size = false;
    bool packed = false;
    bool header = false;
    bool disk = false;
};

struct ExtraFields {
    // 0x0001, zip64: the values the header could not hold.
    bool zip64 = false;
    bool zip64Short = false;  // it lacks a value the header left to it
    uint64_t size = 0, packed = 0, header = 0;
    uint32_t disk = 0;
    // 0x000a (NTFS) or 0x5455 (extended timestamp): the modification time in UTC.
    std::optional<timespec> modified;
    // 0x7075, Unicode Path: the name in UTF-8 and the CRC-32 of the header's name.
    std::optional<std::string> unicodePath;
    uint32_t unicodePathCrc = 0;
    // 0x6c78: the external attributes, in place of the header's.
    std::optional<uint32_t> external;
    // 0x756e (ASi Unix): the Unix mode with the file type.
    std::optional<mode_t> unixMode;
    // Set when a field runs past the others' end or has a size its kind
    // cannot have; the fields from there on are passed over.
    bool malformed = false;
};

ExtraFields ReadExtraFields(const uint8_t* data, size_t size, const Zip64Needs& needs);

}  // namespace unzip
