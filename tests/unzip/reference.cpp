/*
 * Decodes Deflate64 and implode streams held in memory, plainly rather than fast. Both decoders
 * read through Bits, turn the code lengths of the stream into a Code map, find symbols in it with
 * Symbol and repeat earlier output with Copy. Any of these steps may throw Stop; the two public
 * functions catch it and return its result, leaving in the output what was decoded up to there.
 * Inflate64 follows the blocks to the last one and then compares the size, while Explode has no
 * end mark to look for and stops at the size.
 */
#include "reference.h"

#include <algorithm>
#include <map>
#include <utility>

namespace reference {

namespace {

using unzip::Decoded;

// Thrown where the bits run out or the stream breaks a rule.
struct Stop {
    Decoded result;
};

// Keeps a reference to the input, which must outlive it. The position counts bits, not bytes.
class Bits {
  public:
    explicit Bits(const Bytes& in) : in_(in) {}
    unsigned Bit() {
        if (at_ >= 8 * in_.size()) {
            throw Stop{Decoded::Truncated};
        }
        // Lowest bit of each byte first: position 10 is bit 2 of byte 1.
        unsigned bit = (in_[at_ / 8] >> (at_ % 8)) & 1;
        ++at_;
        return bit;
    }
    // The first bit read becomes the lowest: 1, 1, 0 gives 3. With n = 0 it reads nothing and
    // returns 0, which symbols without extra bits rely on.
    uint32_t Get(unsigned n) {
        uint32_t value = 0;
        for (unsigned i = 0; i < n; ++i) {
            value |= Bit() << i;
        }
        return value;
    }
    // Moves up to the next byte boundary: 3 becomes 8, and 8 stays.
    void Align() { at_ = (at_ + 7) / 8 * 8; }

  private:
    const Bytes& in_;
    size_t at_ = 0;
};

// A prefix code as a map from (length, code read first bit highest).
using Code = std::map<std::pair<unsigned, uint32_t>, unsigned>;

// Prefix codes come highest bit first, the reverse of Get. The length is part of the key because 0
// and 00 are different codes with the same value. Implode has codes of up to 16 bits, Deflate64 of
// up to 15; if nothing matches by then, the stream is damaged.
unsigned Symbol(Bits& bits, const Code& code) {
    uint32_t value = 0;
    for (unsigned length = 1; length <= 16; ++length) {
        value = (value << 1) | bits.Bit();
        auto found = code.find({length, value});
        if (found != code.end()) {
            return found->second;
        }
    }
    throw Stop{Decoded::Damaged};
}

// Goes byte by byte because the source may overlap what is being written: distance 1 repeats the
// last byte. Places before the start read as zeros, which implode allows; Block refuses such
// distances before it calls this.
void Copy(Bytes& out, size_t distance, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        out.push_back(distance > out.size() ? 0 : out[out.size() - distance]);
    }
}

// Deflate's canonical code: shorter codes first, then by symbol.
Code Canonical(const std::vector<unsigned>& lengths) {
    // With lengths {2, 1, 2}, symbol 1 gets 0; the counter goes to 1 and is doubled to 2, so
    // symbol 0 gets 10 and symbol 2 gets 11. Symbols of length 0 get no code, as the loop starts
    // at 1.
    Code code;
    uint32_t next = 0;
    for (unsigned length = 1; length <= 15; ++length) {
        for (unsigned symbol = 0; symbol < lengths.size(); ++symbol) {
            if (lengths[symbol] == length) {
                code[{length, next++}] = symbol;
            }
        }
        next <<= 1;
    }
    return code;
}

// Indexed by symbol - 257. The last entry is where Deflate64 departs from Deflate: 285 means 3
// plus 16 extra bits, so 3 to 65538, instead of a fixed 258.
const unsigned kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 3};
const unsigned kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                   2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16};

void Block(Bits& bits, const Code& literals, const Code& distances, Bytes& out, uint64_t size) {
    for (;;) {
        unsigned symbol = Symbol(bits, literals);
        if (symbol == 256) {
            return;
        }
        if (symbol < 256) {
            out.push_back(static_cast<uint8_t>(symbol));
        } else {
            if (symbol > 285) {
                throw Stop{Decoded::Damaged};
            }
            size_t length = kLengthBase[symbol - 257] + bits.Get(kLengthExtra[symbol - 257]);
            unsigned code = Symbol(bits, distances);
            // Codes 0 to 3 are the distances 1 to 4. Above that each pair of codes has one more
            // extra bit: code 31 has 14, and starts at (3 << 14) + 1 = 49153, so it reaches 65536.
            unsigned extra = code < 4 ? 0 : code / 2 - 1;
            size_t distance = (code < 4 ? code : (2u + code % 2) << extra) + 1 + bits.Get(extra);
            if (distance > out.size()) {
                throw Stop{Decoded::Damaged};
            }
            Copy(out, distance, length);
        }
        // Checked after every symbol, so a damaged stream can't grow the output by more than one
        // match past the size.
        if (out.size() > size) {
            throw Stop{Decoded::Damaged};
        }
    }
}

void Dynamic(Bits& bits, Bytes& out, uint64_t size) {
    unsigned literalCount = bits.Get(5) + 257, distanceCount = bits.Get(5) + 1;
    unsigned lengthCount = bits.Get(4) + 4;
    static const unsigned kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                        11, 4,  12, 3, 13, 2, 14, 1, 15};
    // The lengths come in the order of kOrder, and the ones left out at its end stay 0, meaning
    // unused.
    std::vector<unsigned> codeLengths(19);
    for (unsigned i = 0; i < lengthCount; ++i) {
        codeLengths[kOrder[i]] = bits.Get(3);
    }
    Code lengthCode = Canonical(codeLengths);
    std::vector<unsigned> lengths;
    // Literal and distance lengths form one sequence, and a run may cross from the first part into
    // the second. So they are split only when all have been read.
    while (lengths.size() < literalCount + distanceCount) {
        unsigned symbol = Symbol(bits, lengthCode);
        if (symbol < 16) {
            lengths.push_back(symbol);
        } else if (symbol == 16) {
            if (lengths.empty()) {
                throw Stop{Decoded::Damaged};
            }
            // Symbol 16 repeats the previous length 3 to 6 times, so there has to be one.
            lengths.insert(lengths.end(), 3 + bits.Get(2), lengths.back());
        } else {
            // 17 stands for 3 to 10 zeros, 18 for 11 to 138.
            lengths.insert(lengths.end(), symbol == 17 ? 3 + bits.Get(3) : 11 + bits.Get(7), 0);
        }
    }
    if (lengths.size() > literalCount + distanceCount) {
        throw Stop{Decoded::Damaged};
    }
    Block(bits, Canonical({lengths.begin(), lengths.begin() + literalCount}),
          Canonical({lengths.begin() + literalCount, lengths.end()}), out, size);
}

}  // namespace

Decoded Inflate64(const Bytes& in, uint64_t size, Bytes& out) {
    out.clear();
    Bits bits(in);
    try {
        for (bool last = false; !last;) {
            last = bits.Bit();
            unsigned type = bits.Get(2);
            if (type == 0) {
                bits.Align();
                unsigned length = bits.Get(16);
                // The mask is needed because ~ works on all 32 bits: for length 5 the stream must
                // hold 0xfffa.
                if (bits.Get(16) != (~length & 0xffff)) {
                    throw Stop{Decoded::Damaged};
                }
                for (unsigned i = 0; i < length; ++i) {
                    out.push_back(static_cast<uint8_t>(bits.Get(8)));
                }
            } else if (type == 1) {
                // Symbols 0 to 143 and 280 to 287 keep 8 bits. All 32 distance codes have 5 bits,
                // and 30 and 31 are valid in Deflate64.
                std::vector<unsigned> lengths(288, 8);
                std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
                std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
                Block(bits, Canonical(lengths), Canonical(std::vector<unsigned>(32, 5)), out, size);
            } else if (type == 2) {
                Dynamic(bits, out, size);
            } else {
                throw Stop{Decoded::Damaged};
            }
            if (out.size() > size) {
                throw Stop{Decoded::Damaged};
            }
        }
    } catch (const Stop& stop) {
        return stop.result;
    }
    // Block and the loop have caught too much output; this catches too little.
    return out.size() == size ? Decoded::Done : Decoded::Damaged;
}

namespace {

// A tree as bit lengths in runs; codes from the longest up, the later
// symbol first among equals, as the format describes it.
Code Tree(Bits& bits, unsigned symbols) {
    std::vector<unsigned> lengths;
    // The first byte is the number of run bytes less one. In each, the high half is the count less
    // one and the low half the length less one: 0x23 is three symbols of length 4.
    for (unsigned bytes = bits.Get(8) + 1; bytes > 0; --bytes) {
        unsigned run = bits.Get(8);
        lengths.insert(lengths.end(), (run >> 4) + 1, (run & 15) + 1);
    }
    if (lengths.size() != symbols) {
        throw Stop{Decoded::Damaged};
    }
    std::vector<unsigned> order(symbols);
    for (unsigned i = 0; i < symbols; ++i) {
        order[i] = i;
    }
    // The sort must be stable: equal lengths then stay in symbol order, and the walk from the back
    // meets the later symbol first.
    std::stable_sort(order.begin(), order.end(),
                     [&](unsigned a, unsigned b) { return lengths[a] < lengths[b]; });
    Code code;
    // Codes are counted in 16-bit space, where one of length n takes 1 << (16 - n). For lengths
    // {1, 2, 2}, symbol 2 gets 00 at 0, symbol 1 gets 01 at 0x4000 and symbol 0 gets 1 at 0x8000.
    // Going past 0x10000 means more codes than fit.
    uint32_t value = 0, step = 0;
    unsigned last = 0;
    for (unsigned i = symbols; i-- > 0;) {
        value += step;
        if (lengths[order[i]] != last) {
            last = lengths[order[i]];
            step = 1u << (16 - last);
        }
        if (value + step > 0x10000 ||
            !code.insert({{last, value >> (16 - last)}, order[i]}).second) {
            throw Stop{Decoded::Damaged};
        }
    }
    return code;
}

}  // namespace

Decoded Explode(const Bytes& in, uint64_t size, uint16_t flags, Bytes& out) {
    out.clear();
    // Nothing is read for an empty entry, so even an empty input is Done.
    if (size == 0) {
        return Decoded::Done;
    }
    Bits bits(in);
    try {
        // Flag 4 adds a tree for literals, and flag 2 gives distances 7 low bits instead of 6, so
        // they reach 8192 instead of 4096. The trees must be read in this order.
        bool literalTree = flags & 4;
        unsigned lowBits = flags & 2 ? 7 : 6;
        Code literals = literalTree ? Tree(bits, 256) : Code{};
        Code lengths = Tree(bits, 64);
        Code distances = Tree(bits, 64);
        while (out.size() < size) {
            if (bits.Bit()) {
                out.push_back(
                    static_cast<uint8_t>(literalTree ? Symbol(bits, literals) : bits.Get(8)));
                continue;
            }
            uint32_t low = bits.Get(lowBits);
            // The tree gives the high part: symbol 2 with 6 low bits of value 5 is 128 + 5 + 1 =
            // 134.
            size_t distance = ((Symbol(bits, distances) << lowBits) | low) + 1;
            size_t length = Symbol(bits, lengths);
            // 63 announces one more byte of length, so the longest match is 63 + 255 + 3 = 321
            // bytes with a literal tree and 320 without.
            if (length == 63) {
                length += bits.Get(8);
            }
            length += literalTree ? 3 : 2;
            // The last match is cut at the size, so the output can't exceed it.
            Copy(out, distance, std::min<size_t>(length, size - out.size()));
        }
    } catch (const Stop& stop) {
        return stop.result;
    }
    return Decoded::Done;
}

}  // namespace reference
