// Small compressors for the methods that unzip.exe decodes itself, for
// tests and benchmarks: valid streams of any data, not the smallest ones.
#pragma once

#include <cstdint>
#include <vector>

namespace encoders {

using Bytes = std::vector<uint8_t>;

// maxCode: the table counts as full from this code on, so that a short
// input already drops its leaves (8192 as the format allows).
Bytes Shrink(const Bytes& data, unsigned maxCode = 8192);
// factor 1 to 4.
Bytes Reduce(const Bytes& data, int factor);
// flags: bit 1 the 8 KiB window, bit 2 the literal tree.
Bytes Implode(const Bytes& data, uint16_t flags);

// Deflate64 in fixed-code blocks, with the longest matches the method
// allows (code 285) and distances up to 64 KiB.
Bytes Deflate64Fixed(const Bytes& data);

// Text and binary records mixed, as in a software kit: repeated words and
// lines, tables of small numbers, runs, and some noise. The same for a seed.
Bytes MixedData(size_t size, uint32_t seed);

}  // namespace encoders
