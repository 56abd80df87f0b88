/*
 * Reads a zip archive into memory as entries with their data still compressed, and writes such
 * entries back as a new archive. Reading goes from the end record to the central directory and
 * from there to each local header, which is needed only to find where the data starts. Writing
 * builds the local records and the directory side by side, then joins them and adds the end
 * record. Both directions work on little-endian fields through Get and Put, and failures are
 * thrown as std::runtime_error.
 */
#include "zipwalk.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace encoders {

namespace {

// Checks the bounds before it reads, then builds the value from the last byte down, as the low
// byte is stored first: 34 12 gives 0x1234.
uint32_t Get(const std::vector<uint8_t>& bytes, size_t at, int width) {
    if (at + width > bytes.size()) {
        throw std::runtime_error("zip record past the end of the file");
    }
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = (value << 8) | bytes[at + i];
    }
    return value;
}

void Put(std::string& out, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) {
        out.push_back(static_cast<char>(value >> (8 * i)));
    }
}

}  // namespace

std::vector<ZipEntry> ReadZip(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot open " + path);
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
    // The end record is at least 22 bytes long and may have a comment after it, so the search
    // starts 22 bytes from the end and moves back. SIZE_MAX stands for not found.
    size_t end = bytes.size() < 22 ? SIZE_MAX : bytes.size() - 22;
    while (end != SIZE_MAX && Get(bytes, end, 4) != 0x06054b50) {
        end = end == 0 ? SIZE_MAX : end - 1;
    }
    if (end == SIZE_MAX) {
        throw std::runtime_error(path + ": no end record");
    }
    unsigned count = Get(bytes, end + 10, 2);
    size_t at = Get(bytes, end + 16, 4);
    std::vector<ZipEntry> entries;
    for (unsigned i = 0; i < count; ++i) {
        if (Get(bytes, at, 4) != 0x02014b50) {
            throw std::runtime_error(path + ": bad central header");
        }
        ZipEntry entry;
        entry.flags = Get(bytes, at + 8, 2);
        entry.method = Get(bytes, at + 10, 2);
        entry.crc = Get(bytes, at + 16, 4);
        uint32_t packed = Get(bytes, at + 20, 4);
        entry.size = Get(bytes, at + 24, 4);
        unsigned nameLength = Get(bytes, at + 28, 2);
        unsigned extra = Get(bytes, at + 30, 2);
        unsigned comment = Get(bytes, at + 32, 2);
        size_t local = Get(bytes, at + 42, 4);
        entry.name.assign(bytes.begin() + at + 46, bytes.begin() + at + 46 + nameLength);
        // The local header has its own name and extra lengths, and its extra field may differ from
        // the directory's, so the data's start is worked out from these.
        size_t data = local + 30 + Get(bytes, local + 26, 2) + Get(bytes, local + 28, 2);
        if (Get(bytes, local, 4) != 0x04034b50 || data + packed > bytes.size()) {
            throw std::runtime_error(path + ": bad local header of " + entry.name);
        }
        entry.data.assign(bytes.begin() + data, bytes.begin() + data + packed);
        entries.push_back(std::move(entry));
        // The next central header follows the 46 fixed bytes and the three variable fields.
        at += 46 + nameLength + extra + comment;
    }
    return entries;
}

void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    std::string out, directory;
    for (const ZipEntry& entry : entries) {
        // These fields, from the flags to the extra length, have the same order in the local and
        // the central header, so they are built once and used in both.
        std::string header;
        Put(header, entry.flags, 2);
        Put(header, entry.method, 2);
        Put(header, 0, 2);     // time
        Put(header, 0x21, 2);  // 1980-01-01
        Put(header, entry.crc, 4);
        Put(header, static_cast<uint32_t>(entry.data.size()), 4);
        Put(header, static_cast<uint32_t>(entry.size), 4);
        Put(header, static_cast<uint32_t>(entry.name.size()), 2);
        Put(header, 0, 2);  // extra
        // Taken before the local header is appended, because the directory has to point at its
        // first byte.
        uint32_t offset = static_cast<uint32_t>(out.size());
        Put(out, 0x04034b50, 4);
        Put(out, 20, 2);
        out += header + entry.name;
        out.append(entry.data.begin(), entry.data.end());
        Put(directory, 0x02014b50, 4);
        Put(directory, (3 << 8) | 20, 2);  // made on Unix, for the mode
        Put(directory, 20, 2);
        directory += header;
        Put(directory, 0, 2);  // comment
        Put(directory, 0, 2);  // disk
        Put(directory, 0, 2);  // internal attributes
        // The upper 16 bits hold the Unix mode: a regular file with permissions 0644.
        Put(directory, 0100644u << 16, 4);
        Put(directory, offset, 4);
        directory += entry.name;
    }
    uint32_t start = static_cast<uint32_t>(out.size());
    out += directory;
    Put(out, 0x06054b50, 4);
    // Two 16-bit disk numbers, both zero, in one write.
    Put(out, 0, 4);
    Put(out, static_cast<uint32_t>(entries.size()), 2);
    Put(out, static_cast<uint32_t>(entries.size()), 2);
    Put(out, static_cast<uint32_t>(directory.size()), 4);
    Put(out, start, 4);
    Put(out, 0, 2);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    // The stream keeps an earlier failure, so this one test covers the open, the write and the
    // flush.
    if (!file.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace encoders
