// Deflate64 with the fixed codes: every third piece of the input a stored
// block, the others fixed-code blocks whose matches reach back 64 KiB and
// run up to 65538 bytes.
#include <algorithm>

#include "bitwriter.h"
#include "encoders.h"
#include "lz77.h"

namespace encoders {

namespace {

// Must stay below 65536, because a stored block gives its size in 16 bits.
constexpr size_t kPiece = 50000;

// Entry i belongs to symbol 257 + i and covers the lengths from its base up to what its extra bits
// can add.
constexpr uint16_t kLengthBase[28] = {3,  4,  5,  6,  7,  8,  9,  10, 11, 13,  15,  17,  19,  23,
                                      27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227};
constexpr uint8_t kLengthExtra[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                      2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
// The last code reaches 49153 + 16383 = 65536, the full window.
constexpr uint32_t kDistanceBase[32] = {1,    2,    3,    4,     5,     7,     9,     13,
                                        17,   25,   33,   49,    65,    97,    129,   193,
                                        257,  385,  513,  769,   1025,  1537,  2049,  3073,
                                        4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr uint8_t kDistanceExtra[32] = {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
                                        7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};

// Codes go out highest bit first through PutCode, while extra bits go lowest first through Put.
// Symbol 65 becomes 0x71 in 8 bits, and the end symbol 256 becomes seven zero bits.
void PutLiteralCode(BitWriter& out, unsigned symbol) {
    if (symbol < 144) {
        out.PutCode(0x30 + symbol, 8);
    } else if (symbol < 256) {
        out.PutCode(0x190 + symbol - 144, 9);
    } else if (symbol < 280) {
        out.PutCode(symbol - 256, 7);
    } else {
        out.PutCode(0xc0 + symbol - 280, 8);
    }
}

void PutMatch(BitWriter& out, size_t length, size_t distance) {
    // Symbol 285 carries length - 3 in 16 bits here, so 65538 is written as 65535, the most that
    // fits.
    if (length > 257) {
        PutLiteralCode(out, 285);
        out.Put(static_cast<uint32_t>(length - 3), 16);
    } else {
        unsigned code = 27;
        // Finds the largest base not above the length: 20 takes base 19, symbol 269, with 1 in two
        // extra bits. A length below 3 would run off the start of the table.
        while (kLengthBase[code] > length) {
            --code;
        }
        PutLiteralCode(out, 257 + code);
        out.Put(static_cast<uint32_t>(length - kLengthBase[code]), kLengthExtra[code]);
    }
    unsigned code = 31;
    // Distance 100 takes code 13, base 97, with 3 in five extra bits. The distance must be at
    // least 1.
    while (kDistanceBase[code] > distance) {
        --code;
    }
    out.PutCode(code, 5);
    out.Put(static_cast<uint32_t>(distance - kDistanceBase[code]), kDistanceExtra[code]);
}

}  // namespace

void Deflate64Writer::FixedBlock(bool last) {
    out_.Put(last, 1);
    out_.Put(1, 2);
}

void Deflate64Writer::Literal(unsigned symbol) {
    PutLiteralCode(out_, symbol);
}

void Deflate64Writer::Match(size_t length, size_t distance) {
    PutMatch(out_, length, distance);
}

void Deflate64Writer::EndBlock() {
    PutLiteralCode(out_, 256);
}

void Deflate64Writer::StoredBlock(const uint8_t* data, size_t size, bool last) {
    out_.Put(last, 1);
    out_.Put(0, 2);
    // The size starts on a byte boundary; the bits left over in the header's byte stay zero.
    out_.Align();
    out_.Put(static_cast<uint32_t>(size), 16);
    out_.Put(static_cast<uint32_t>(~size) & 0xffff, 16);
    for (size_t i = 0; i < size; ++i) {
        out_.Put(data[i], 8);
    }
}

Bytes Deflate64Fixed(const Bytes& data) {
    MatchFinder finder(data, 65536, 3, 65538);
    Deflate64Writer out;
    size_t piece = 0;
    // The end is tested after writing, so empty input still gives one empty final block, and
    // exactly 50000 bytes give one block, not two.
    for (size_t start = 0;; start += kPiece, ++piece) {
        size_t end = std::min(start + kPiece, data.size());
        bool last = end == data.size();
        if (piece % 3 == 2) {
            out.StoredBlock(data.data() + start, end - start, last);
            // The finder is given each position once and in order, stored bytes included, so that
            // its history has no gaps.
            for (size_t at = start; at < end; ++at) {
                finder.Skip(at);
            }
        } else {
            out.FixedBlock(last);
            for (size_t at = start; at < end;) {
                // Passing end keeps a match inside its piece, so the next block starts exactly at
                // the next piece.
                Match match = finder.Find(at, end);
                if (match.length == 0) {
                    out.Literal(data[at++]);
                    continue;
                }
                out.Match(match.length, match.distance);
                for (size_t i = 1; i < match.length; ++i) {
                    finder.Skip(at + i);
                }
                at += match.length;
            }
            out.EndBlock();
        }
        if (last) {
            return out.Take();
        }
    }
}

}  // namespace encoders
