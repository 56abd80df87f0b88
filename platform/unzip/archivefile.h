// The archive's bytes, read with pread through a window kept in memory. The
// directory, the local headers and the data are read in file order, so a
// pass reads each byte of the file about once, however small its entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace unzip {

// The little-endian number of `bytes` bytes at p, as the zip format has them.
inline uint64_t Le(const uint8_t* p, int bytes) {
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = value << 8 | p[i];
    }
    return value;
}

// Whether [offset, offset + size) lies within [0, limit), however large the
// numbers an archive gives.
inline bool Fits(uint64_t offset, uint64_t size, uint64_t limit) {
    return offset <= limit && size <= limit - offset;
}

class ArchiveFile {
  public:
    // The descriptor stays the caller's.
    explicit ArchiveFile(int fd);
    uint64_t size() const { return size_; }
    // Up to `want` bytes at offset (at most the window's size), valid until
    // the next call; fewer only where the file ends. Throws Failure on a
    // read error.
    struct View {
        const uint8_t* data;
        size_t size;
    };
    View Bytes(uint64_t offset, size_t want);
    // Exactly size bytes into out; false when the file ends first.
    bool ReadAt(uint64_t offset, void* out, size_t size);

    static constexpr size_t kWindow = 256 * 1024;

  private:
    int fd_;
    uint64_t size_ = 0;
    std::unique_ptr<uint8_t[]> window_{new uint8_t[kWindow]};
    uint64_t start_ = 0;  // the window holds [start_, start_ + filled_)
    size_t filled_ = 0;
};

}  // namespace unzip
