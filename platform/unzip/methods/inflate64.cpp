// Deflate64: deflate with a 64 KiB window, length code 285 taking 16 extra
// bits from a base of 3, and distance codes 30 and 31.
#include <algorithm>

#include "bitreader.h"
#include "huffman.h"
#include "methods.h"
#include "window.h"

namespace unzip {

namespace {

constexpr size_t kHistory = 1 << 16;
constexpr unsigned kLiteralRoot = 10;
constexpr unsigned kDistanceRoot = 8;
constexpr unsigned kEndOfBlock = 256;

// Indexed by the symbol less 257. The last entry, with its 16 extra bits, reaches 3 + 65535 =
// 65538.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                      15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                      67, 83, 99, 115, 131, 163, 195, 227, 3};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16};
// The last code reaches 49153 + 16383 = 65536, just the size of the window.
constexpr uint32_t kDistanceBase[32] = {1,    2,    3,    4,     5,     7,     9,     13,
                                        17,   25,   33,   49,    65,    97,    129,   193,
                                        257,  385,  513,  769,   1025,  1537,  2049,  3073,
                                        4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr uint8_t kDistanceExtra[32] = {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
                                        7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};

constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                          11, 4,  12, 3, 13, 2, 14, 1, 15};

class Inflater {
  public:
    Inflater(ByteSource& source, ByteSink& sink, uint64_t size)
        : in_(source), out_(sink, kHistory, size) {}

    // Bit 0 of a block's header marks the last block and the two bits above it give the type: 5 is
    // a last block of type 2. Even an entry of size 0 needs its blocks. A stream that ends
    // properly but short of the stated size is Damaged.
    Decoded Run() {
        for (bool last = false; !last;) {
            uint32_t header;
            if (!in_.Read(3, header)) {
                return Decoded::Truncated;
            }
            last = header & 1;
            Decoded block = Block(header >> 1);
            if (block != Decoded::Done) {
                return block;
            }
        }
        out_.Flush();
        return out_.Left() == 0 ? Decoded::Done : Decoded::Damaged;
    }

  private:
    Decoded Block(uint32_t type) {
        switch (type) {
            case 0:
                return Stored();
            case 1:
                // The fixed tables are the same for each block that uses them, so they are built
                // on first use and kept.
                if (!fixedBuilt_) {
                    BuildFixed();
                }
                return Codes(fixedLiterals_, fixedDistances_);
            case 2: {
                Decoded tables = ReadTables();
                return tables == Decoded::Done ? Codes(literals_, distances_) : tables;
            }
            default:
                return Decoded::Damaged;
        }
    }

    Decoded Stored() {
        // The length starts on a byte boundary; whole bytes already in the bit buffer stay there
        // and are read first.
        in_.AlignToByte();
        uint32_t length, complement;
        if (!in_.Read(16, length) || !in_.Read(16, complement)) {
            return Decoded::Truncated;
        }
        // The second field is the first one inverted: 5 goes with 0xfffa.
        if (length != (~complement & 0xffff)) {
            return Decoded::Damaged;
        }
        if (length > out_.Left()) {
            return Decoded::Damaged;
        }
        // Room can offer less than was asked for, so the block is copied in pieces. A piece that
        // comes up short means the source has ended.
        while (length > 0) {
            size_t room;
            uint8_t* to = out_.Room(length, room);
            size_t got = in_.ReadBytes(to, room);
            out_.Wrote(got);
            if (got < room) {
                return Decoded::Truncated;
            }
            length -= static_cast<uint32_t>(got);
        }
        return Decoded::Done;
    }

    void BuildFixed() {
        uint8_t lengths[288];
        std::fill(lengths, lengths + 144, 8);
        std::fill(lengths + 144, lengths + 256, 9);
        // Symbols 286 and 287 have no meaning but need their lengths here: without them the code
        // would have gaps, which Gaps::Refused turns down. Codes refuses the two if they turn up.
        std::fill(lengths + 256, lengths + 280, 7);
        std::fill(lengths + 280, lengths + 288, 8);
        fixedLiterals_.BuildCanonical(lengths, 288, HuffmanTable::Gaps::Refused);
        std::fill(lengths, lengths + 32, 5);
        fixedDistances_.BuildCanonical(lengths, 32, HuffmanTable::Gaps::Refused);
        fixedBuilt_ = true;
    }

    Decoded ReadTables() {
        uint32_t literalCount, distanceCount, lengthCount;
        if (!in_.Read(5, literalCount) || !in_.Read(5, distanceCount) ||
            !in_.Read(4, lengthCount)) {
            return Decoded::Truncated;
        }
        literalCount += 257;
        distanceCount += 1;
        lengthCount += 4;
        // Five bits reach 288, but only 286 symbols exist and literals_ has room for no more. The
        // distance count, 1 to 32, always fits.
        if (literalCount > 286) {
            return Decoded::Damaged;
        }
        // The array serves twice: first its 19 lowest places hold the lengths of the code-length
        // code, with zero for those not sent. Once lengthCodes_ is built, the loop below
        // overwrites them, as total is at least 258.
        uint8_t lengths[286 + 32] = {};
        for (unsigned i = 0; i < lengthCount; ++i) {
            uint32_t length;
            if (!in_.Read(3, length)) {
                return Decoded::Truncated;
            }
            lengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(length);
        }
        if (!lengthCodes_.BuildCanonical(lengths, 19, HuffmanTable::Gaps::Refused)) {
            return Decoded::Damaged;
        }
        // Both sets of lengths form one sequence, and a repeat may run from the literals into the
        // distances.
        unsigned total = literalCount + distanceCount;
        for (unsigned i = 0; i < total;) {
            unsigned symbol;
            Decoded got = lengthCodes_.Decode(in_, symbol);
            if (got != Decoded::Done) {
                return got;
            }
            if (symbol < 16) {
                lengths[i++] = static_cast<uint8_t>(symbol);
                continue;
            }
            // Symbol 16 repeats the previous length 3 to 6 times, 17 writes 3 to 10 zeros and 18
            // writes 11 to 138.
            static constexpr uint8_t kRepeatBits[3] = {2, 3, 7};
            static constexpr uint8_t kRepeatBase[3] = {3, 3, 11};
            uint32_t repeat;
            if (!in_.Read(kRepeatBits[symbol - 16], repeat)) {
                return Decoded::Truncated;
            }
            repeat += kRepeatBase[symbol - 16];
            // Symbol 16 needs a length before it, and the bound on total keeps the fill inside the
            // array.
            if ((symbol == 16 && i == 0) || i + repeat > total) {
                return Decoded::Damaged;
            }
            uint8_t value = symbol == 16 ? lengths[i - 1] : 0;
            std::fill(lengths + i, lengths + i + repeat, value);
            i += repeat;
        }
        // Without a code for the end of the block Codes could never finish it properly. A distance
        // set with no codes at all is accepted, since a block may hold only literals; a match in
        // it then fails in Decode.
        if (lengths[kEndOfBlock] == 0 ||
            !literals_.BuildCanonical(lengths, literalCount, HuffmanTable::Gaps::SingleCode) ||
            !distances_.BuildCanonical(lengths + literalCount, distanceCount,
                                       HuffmanTable::Gaps::SingleCode)) {
            return Decoded::Damaged;
        }
        return Decoded::Done;
    }

    Decoded Codes(const HuffmanTable& literals, const HuffmanTable& distances) {
        for (;;) {
            unsigned symbol;
            Decoded got = literals.Decode(in_, symbol);
            if (got != Decoded::Done) {
                return got;
            }
            if (symbol < 256) {
                if (out_.Left() == 0) {
                    return Decoded::Damaged;
                }
                out_.Put(static_cast<uint8_t>(symbol));
                continue;
            }
            if (symbol == kEndOfBlock) {
                return Decoded::Done;
            }
            symbol -= 257;
            if (symbol >= 29) {
                return Decoded::Damaged;
            }
            uint32_t extra;
            // With 0 extra bits Read succeeds without touching the source and sets extra to 0.
            // Symbol 266 becomes index 9: base 13 and one bit, so 13 or 14.
            if (!in_.Read(kLengthExtra[symbol], extra)) {
                return Decoded::Truncated;
            }
            uint32_t length = kLengthBase[symbol] + extra;
            // symbol is used again for the distance code; it stays below 32, as the distance
            // tables hold no more symbols, so it can index both tables.
            got = distances.Decode(in_, symbol);
            if (got != Decoded::Done) {
                return got;
            }
            if (!in_.Read(kDistanceExtra[symbol], extra)) {
                return Decoded::Truncated;
            }
            uint32_t distance = kDistanceBase[symbol] + extra;
            // A match may not reach back before the first byte, and one that overruns the entry's
            // size is refused, not cut short.
            if (distance > out_.Produced() || length > out_.Left()) {
                return Decoded::Damaged;
            }
            out_.Copy(distance, length);
        }
    }

    BitReader in_;
    Window out_;
    // The root is as wide as the longest code here, so this table has no second level.
    HuffmanTable lengthCodes_{7, 19, 7};
    HuffmanTable literals_{kLiteralRoot, 286, 15};
    HuffmanTable distances_{kDistanceRoot, 32, 15};
    HuffmanTable fixedLiterals_{kLiteralRoot, 288, 15};
    HuffmanTable fixedDistances_{kDistanceRoot, 32, 15};
    bool fixedBuilt_ = false;
};

}  // namespace

Decoded Inflate64(ByteSource& in, ByteSink& out, uint64_t size) {
    return Inflater(in, out, size).Run();
}

}  // namespace unzip
