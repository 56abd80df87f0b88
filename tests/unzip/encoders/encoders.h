// Small compressors for the methods that unzip.exe decodes itself, for
// tests and benchmarks: valid streams of any data, not the smallest ones.
#pragma once

#include <cstdint>
#include <vector>

#include "bitwriter.h"

namespace encoders {

using Bytes = std::vector<uint8_t>;

// maxCode: the table counts as full from this code on, so that a short
// input already drops its leaves (8192 as the format allows).
Bytes Shrink(const Bytes& data, unsigned maxCode = 8192);
// factor 1 to 4.
Bytes Reduce(const Bytes& data, int factor);
// flags: bit 1 the 8 KiB window, bit 2 the literal tree.
Bytes Implode(const Bytes& data, uint16_t flags);

// Deflate64 blocks token by token: fixed-code blocks and stored ones.
class Deflate64Writer {
  public:
    void FixedBlock(bool last);
    // A byte, or any symbol of the fixed literal code (286 and 287 too).
    void Literal(unsigned symbol);
    // length 3 to 65538, distance 1 to 65536.
    void Match(size_t length, size_t distance);
    void EndBlock();
    void StoredBlock(const uint8_t* data, size_t size, bool last);
    BitWriter& Bits() { return out_; }
    Bytes Take() { return out_.Take(); }

  private:
    BitWriter out_;
};

// Deflate64 in fixed-code blocks, with the longest matches the method
// allows (code 285) and distances up to 64 KiB.
Bytes Deflate64Fixed(const Bytes& data);

// Text and binary records mixed, as in a software kit: repeated words and
// lines, tables of small numbers, runs, and some noise. The same for a seed.
Bytes MixedData(size_t size, uint32_t seed);

}  // namespace encoders
