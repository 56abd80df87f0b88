/*
 * Runs one decoder on a fuzz input between a source and a sink that check its calls as it makes
 * them, then compares the bytes written with the claimed size. The source hands out limited
 * pieces, so that decoders also meet short reads.
 */
#include "decoders.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint64_t kMaxSize = 1 << 20;

void Check(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", property);
        std::abort();
    }
}

class Source : public unzip::ByteSource {
  public:
    Source(const uint8_t* data, size_t size, size_t piece)
        : data_(data), size_(size), piece_(piece) {}
    size_t Read(uint8_t* data, size_t size) override {
        Check(!ended_, "the source is not read again after its end");
        size_t part = std::min({size, piece_, size_ - next_});
        std::memcpy(data, data_ + next_, part);
        next_ += part;
        // An empty read marks the end, and so would a request for 0 bytes.
        ended_ = part == 0;
        return part;
    }

  private:
    const uint8_t* data_;
    size_t size_, piece_, next_ = 0;
    bool ended_ = false;
};

class Sink : public unzip::ByteSink {
  public:
    void Write(const uint8_t*, size_t size) override {
        Check(size > 0, "no empty writes");
        written += size;
    }
    uint64_t written = 0;
};

}  // namespace

void FuzzDecoder(const uint8_t* data, size_t size, DecodeFunction decode) {
    if (size < 6) {
        return;
    }
    // The remainder keeps the size within 0 to kMaxSize: 1048576 stays as it is, 1048577 becomes
    // 0.
    uint64_t entry =
        (data[0] | data[1] << 8 | data[2] << 16 | uint64_t{data[3]} << 24) % (kMaxSize + 1);
    uint8_t parameter = data[4];
    // 0 means no limit, since pieces of 0 bytes would end the source at once.
    size_t piece = data[5] == 0 ? SIZE_MAX : data[5];
    Source in(data + 6, size - 6, piece);
    Sink out;
    unzip::Decoded result = decode(in, out, entry, parameter);
    Check(out.written <= entry, "no more than the entry's size is written");
    Check(result != unzip::Decoded::Done || out.written == entry,
          "a decoder that is done wrote the entry's size");
}
