// One entry of the archive as its central directory describes it, with what
// the check of the archive decided about it.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <string>
#include <vector>

namespace unzip {

using Path = std::vector<std::string>;

struct Entry {
    enum class Kind { File, Folder, Other };

    std::string stored;                 // the name's bytes as the archive has them
    std::string name;                   // as UTF-8, to be written
    const char* nameProblem = nullptr;  // why the name cannot be read, if it cannot
    Kind kind = Kind::File;
    bool link = false;  // the attributes or an extra field make it a link
    bool encrypted = false;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint32_t crc = 0;
    uint64_t packed = 0;  // compressed size
    uint64_t size = 0;    // uncompressed size
    uint64_t header = 0;  // the local header's offset in the file
    mode_t mode = 0;      // permission bits, before the umask
    timespec modified{};

    // Decided by the check, used by the extraction.
    uint64_t data = 0;  // where the compressed bytes start
    Path onDisk;        // the components beneath the target folder, as on disk
};

}  // namespace unzip
