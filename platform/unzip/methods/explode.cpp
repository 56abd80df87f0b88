// Imploded data: a sliding dictionary of 4 or 8 KiB (flag bit 1) whose
// literals, lengths and distances are coded with Shannon-Fano trees, two of
// them or three with a literal tree (flag bit 2).
#include <algorithm>

#include "bitreader.h"
#include "huffman.h"
#include "methods.h"
#include "window.h"

namespace unzip {

namespace {

constexpr uint16_t kLargeWindow = 2;
constexpr uint16_t kLiteralTree = 4;
constexpr unsigned kRootBits = 9;
// A length symbol of 63 says that 8 more bits follow to be added, so with the minimum of 3 a match
// runs up to 63 + 255 + 3 = 321 bytes.
constexpr unsigned kLongestLength = 63;

class Exploder {
  public:
    // The window must hold the farthest distance the bits can express: 6 high bits from the tree
    // above 7 low bits give at most (63 << 7 | 127) + 1 = 8192, and above 6 low bits 4096.
    // minimum_ reads literalTree_, so that member has to stay declared before it.
    Exploder(ByteSource& source, ByteSink& sink, uint64_t size, uint16_t flags)
        : in_(source),
          out_(sink, flags & kLargeWindow ? 8192 : 4096, size),
          literalTree_(flags & kLiteralTree),
          lowBits_(flags & kLargeWindow ? 7 : 6),
          minimum_(literalTree_ ? 3 : 2) {}

    // An empty entry is done before its trees are read. Once the trees stand, the window is
    // flushed even when Data fails.
    Decoded Run() {
        if (out_.Left() == 0) {
            return Decoded::Done;
        }
        // The trees lie one after another in the bit stream, literals, lengths, distances, so this
        // order is part of the format.
        Decoded trees = literalTree_ ? ReadTree(literals_, 256) : Decoded::Done;
        if (trees == Decoded::Done) {
            trees = ReadTree(lengths_, 64);
        }
        if (trees == Decoded::Done) {
            trees = ReadTree(distances_, 64);
        }
        if (trees != Decoded::Done) {
            return trees;
        }
        Decoded data = Data();
        out_.Flush();
        return data;
    }

  private:
    // Runs of equal bit lengths, one byte each; the lengths then give the
    // codes from the longest up, the later symbol first among equals.
    Decoded ReadTree(HuffmanTable& table, unsigned symbols) {
        uint32_t bytes;
        if (!in_.Read(8, bytes)) {
            return Decoded::Truncated;
        }
        uint8_t lengths[256];
        unsigned count = 0;
        // The first byte holds the number of run bytes less one, hence the <=.
        for (uint32_t i = 0; i <= bytes; ++i) {
            uint32_t run;
            if (!in_.Read(8, run)) {
                return Decoded::Truncated;
            }
            // The high four bits are the run's count less one, the low four its bit length less
            // one: 0x35 gives 4 symbols codes of 6 bits. The check comes before the fill to keep
            // it inside lengths.
            unsigned times = (run >> 4) + 1;
            if (count + times > symbols) {
                return Decoded::Damaged;
            }
            std::fill(lengths + count, lengths + count + times,
                      static_cast<uint8_t>((run & 15) + 1));
            count += times;
        }
        if (count != symbols) {
            return Decoded::Damaged;
        }
        uint16_t order[256];
        for (unsigned i = 0; i < symbols; ++i) {
            order[i] = static_cast<uint16_t>(i);
        }
        // Stability matters: equal lengths stay in symbol order, so the backward walk below meets
        // the later symbol first.
        std::stable_sort(order, order + symbols,
                         [&](uint16_t a, uint16_t b) { return lengths[a] < lengths[b]; });
        uint16_t codes[256];
        // Codes are counted left-aligned in 16 bits, and step is the room one code of the current
        // length takes. Lengths 1, 2, 2 give symbol 2 the code 00, symbol 1 the code 01 and symbol
        // 0 the code 1. The old step is added before the new one is set, so a shorter code starts
        // right after the last longer one.
        uint32_t code = 0;
        uint32_t step = 0;
        unsigned last = 0;
        for (unsigned i = symbols; i-- > 0;) {
            code += step;
            unsigned length = lengths[order[i]];
            if (length != last) {
                last = length;
                step = 1u << (16 - length);
            }
            // A sum past 0x10000 means that the lengths ask for more codes than exist.
            if (code + step > 0x10000) {
                return Decoded::Damaged;
            }
            codes[order[i]] =
                HuffmanTable::Reverse(static_cast<uint16_t>(code >> (16 - length)), length);
        }
        return table.Build(lengths, codes, symbols) ? Decoded::Done : Decoded::Damaged;
    }

    Decoded Data() {
        while (out_.Left() > 0) {
            uint32_t literal;
            if (!in_.Read(1, literal)) {
                return Decoded::Truncated;
            }
            if (literal) {
                unsigned byte;
                if (literalTree_) {
                    Decoded got = literals_.Decode(in_, byte);
                    if (got != Decoded::Done) {
                        return got;
                    }
                } else {
                    uint32_t raw;
                    if (!in_.Read(8, raw)) {
                        return Decoded::Truncated;
                    }
                    byte = raw;
                }
                out_.Put(static_cast<uint8_t>(byte));
                continue;
            }
            uint32_t low;
            // The distance's low bits come raw before its tree code, and the length's code comes
            // last.
            if (!in_.Read(lowBits_, low)) {
                return Decoded::Truncated;
            }
            unsigned high, length;
            Decoded got = distances_.Decode(in_, high);
            if (got == Decoded::Done) {
                got = lengths_.Decode(in_, length);
            }
            if (got != Decoded::Done) {
                return got;
            }
            if (length == kLongestLength) {
                uint32_t more;
                if (!in_.Read(8, more)) {
                    return Decoded::Truncated;
                }
                length += more;
            }
            length += minimum_;
            // With 7 low bits, high 3 and low 5 give 3 * 128 + 5 + 1 = 390.
            uint32_t distance = ((high << lowBits_) | low) + 1;
            // The last match may run past the entry's size; it is cut there, not refused.
            out_.Copy(distance, std::min<uint64_t>(length, out_.Left()));
        }
        return Decoded::Done;
    }

    BitReader in_;
    Window out_;
    bool literalTree_;
    unsigned lowBits_;
    unsigned minimum_;
    HuffmanTable literals_{kRootBits, 256, HuffmanTable::kMaxLength};
    HuffmanTable lengths_{kRootBits, 64, HuffmanTable::kMaxLength};
    HuffmanTable distances_{kRootBits, 64, HuffmanTable::kMaxLength};
};

}  // namespace

Decoded Explode(ByteSource& in, ByteSink& out, uint64_t size, uint16_t flags) {
    return Exploder(in, out, size, flags).Run();
}

}  // namespace unzip
