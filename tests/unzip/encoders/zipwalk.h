// Just enough of the zip format to find an archive's entries and their raw
// data: the end record, the central directory, the local headers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace encoders {

struct ZipEntry {
    std::string name;
    uint16_t method = 0;
    uint16_t flags = 0;
    uint32_t crc = 0;
    uint64_t size = 0;
    std::vector<uint8_t> data;  // the compressed bytes
};

// Throws std::runtime_error when the archive cannot be walked.
std::vector<ZipEntry> ReadZip(const std::string& path);

// An archive of the entries as given (data already compressed), for the
// programs that extract it.
void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries);

}  // namespace encoders
