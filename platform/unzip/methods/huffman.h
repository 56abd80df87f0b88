// A prefix code's decoding table: a first level indexed by the next
// rootBits bits of the stream, and a second level for the longer codes.
// Codes are given as they come off the stream, first bit lowest.
#pragma once

#include <cstdint>
#include <vector>

#include "bitreader.h"
#include "methods.h"

namespace unzip {

class HuffmanTable {
  public:
    static constexpr unsigned kMaxLength = 16;
    static constexpr unsigned kMaxSymbols = 320;

    struct Entry {
        uint16_t value;  // the symbol, or a second level's first entry
        uint8_t length;  // bits the code takes; 0: no code starts so
        uint8_t link;    // bits of the second level, 0 for a symbol
    };

    HuffmanTable(unsigned rootBits, unsigned symbols, unsigned maxLength);

    // Symbol i has the code codes[i] of lengths[i] bits (0: unused). False
    // when one code is the beginning of another.
    bool Build(const uint8_t* lengths, const uint16_t* codes, unsigned count);
    // The canonical code of the lengths, as deflate assigns it. False when
    // they are over-subscribed, or leave codes unused unless allowed
    // (deflate allows it for a single code of one bit).
    enum class Gaps { Refused, SingleCode };
    bool BuildCanonical(const uint8_t* lengths, unsigned count, Gaps gaps);

    // The entry for the stream's next bits; its length is 0 where no code
    // of the table begins with them.
    Entry Lookup(uint64_t bits) const {
        Entry entry = table_[bits & rootMask_];
        if (entry.link) {
            entry = table_[entry.value + ((bits >> rootBits_) & ((1u << entry.link) - 1))];
        }
        return entry;
    }

    // The next symbol off the stream: Truncated when the source ended
    // within its code, Damaged when no code begins with the bits there are.
    Decoded Decode(BitReader& in, unsigned& symbol) const {
        if (in.Count() < kMaxLength && !in.FillFast()) {
            in.Fill(kMaxLength);
        }
        Entry entry = Lookup(in.Bits());
        if (entry.length == 0 || entry.length > in.Count()) {
            return in.Count() < kMaxLength ? Decoded::Truncated : Decoded::Damaged;
        }
        in.Drop(entry.length);
        symbol = entry.value;
        return Decoded::Done;
    }

    static uint16_t Reverse(uint16_t code, unsigned length);

  private:
    unsigned rootBits_;
    uint32_t rootMask_;
    unsigned maxLength_;
    std::vector<Entry> table_;
};

}  // namespace unzip
