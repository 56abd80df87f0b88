/*
 * Turns code lengths, or ready codes, into the flat array that Lookup reads. BuildCanonical checks
 * the lengths, derives the codes and hands them to Build, which puts short codes in the first
 * level and longer ones in second levels stored behind it. Build resets what it uses, so one table
 * can serve block after block. When it returns false the table is left half filled and must not be
 * decoded with.
 */
#include "huffman.h"

#include <algorithm>

namespace unzip {

// A second level has at most 1 << (maxLength - rootBits) entries. With 9 root bits, 64 symbols and
// 16 bits that makes 512 + 64 * 128 = 8704.
HuffmanTable::HuffmanTable(unsigned rootBits, unsigned symbols, unsigned maxLength)
    : rootBits_(rootBits),
      rootMask_((1u << rootBits) - 1),
      maxLength_(maxLength),
      // Each second level belongs to at least one long code.
      table_((1u << rootBits) + (maxLength > rootBits ? symbols << (maxLength - rootBits) : 0)) {}

uint16_t HuffmanTable::Reverse(uint16_t code, unsigned length) {
    uint16_t reversed = 0;
    // The lowest bit goes in first and ends up highest: 110 of 3 bits becomes 011.
    for (unsigned i = 0; i < length; ++i) {
        reversed = static_cast<uint16_t>((reversed << 1) | ((code >> i) & 1));
    }
    return reversed;
}

bool HuffmanTable::Build(const uint8_t* lengths, const uint16_t* codes, unsigned count) {
    const Entry none{0, 0, 0};
    std::fill(table_.begin(), table_.begin() + (1u << rootBits_), none);
    for (unsigned symbol = 0; symbol < count; ++symbol) {
        unsigned length = lengths[symbol];
        if (length > maxLength_) {
            return false;
        }
        if (length == 0 || length > rootBits_) {
            continue;
        }
        Entry entry{static_cast<uint16_t>(symbol), static_cast<uint8_t>(length), 0};
        // The stream bits above a short code can be anything, so each index that ends in the code
        // gets the entry: a 2-bit code fills 128 of 512.
        for (uint32_t index = codes[symbol]; index <= rootMask_; index += 1u << length) {
            if (table_[index].length) {
                return false;
            }
            table_[index] = entry;
        }
    }
    // The second levels: as wide as the longest code below each prefix.
    for (unsigned symbol = 0; symbol < count; ++symbol) {
        unsigned length = lengths[symbol];
        if (length > rootBits_) {
            Entry& root = table_[codes[symbol] & rootMask_];
            // A length without a link is a short code, which would be the beginning of this long
            // one.
            if (root.length && !root.link) {
                return false;
            }
            root.length = static_cast<uint8_t>(rootBits_);
            root.link = static_cast<uint8_t>(std::max<unsigned>(root.link, length - rootBits_));
        }
    }
    size_t next = 1u << rootBits_;
    for (uint32_t index = 0; index <= rootMask_; ++index) {
        Entry& root = table_[index];
        if (root.link) {
            root.value = static_cast<uint16_t>(next);
            std::fill(table_.begin() + next, table_.begin() + next + (1u << root.link), none);
            next += 1u << root.link;
        }
    }
    for (unsigned symbol = 0; symbol < count; ++symbol) {
        unsigned length = lengths[symbol];
        if (length <= rootBits_) {
            continue;
        }
        const Entry& root = table_[codes[symbol] & rootMask_];
        // The entry keeps the full length, root bits included, because Decode drops the whole code
        // at once.
        Entry entry{static_cast<uint16_t>(symbol), static_cast<uint8_t>(length), 0};
        unsigned extra = length - rootBits_;
        for (uint32_t index = codes[symbol] >> rootBits_; index < (1u << root.link);
             index += 1u << extra) {
            Entry& slot = table_[root.value + index];
            if (slot.length) {
                return false;
            }
            slot = entry;
        }
    }
    return true;
}

bool HuffmanTable::BuildCanonical(const uint8_t* lengths, unsigned count, Gaps gaps) {
    if (count > kMaxSymbols) {
        return false;
    }
    unsigned perLength[kMaxLength + 1] = {};
    for (unsigned symbol = 0; symbol < count; ++symbol) {
        if (lengths[symbol] > maxLength_) {
            return false;
        }
        ++perLength[lengths[symbol]];
    }
    // Counts the codes still free at each length: 1, 2, 2 leaves 1, then 0. Below zero there are
    // too many codes.
    int left = 1;
    unsigned longest = 0;
    for (unsigned length = 1; length <= maxLength_; ++length) {
        left = 2 * left - static_cast<int>(perLength[length]);
        if (left < 0) {
            return false;
        }
        if (perLength[length]) {
            longest = length;
        }
    }
    // Lengths that are all zero pass and give a table in which no code is found.
    if (left > 0 && longest > 0 && !(gaps == Gaps::SingleCode && longest == 1)) {
        return false;
    }
    uint16_t next[kMaxLength + 1] = {};
    uint16_t code = 0;
    for (unsigned length = 1; length <= maxLength_; ++length) {
        // The first code of each length follows the last one of the length before, with a zero
        // appended: lengths 1, 2, 2 get 0, 10 and 11.
        code = static_cast<uint16_t>((code + (length > 1 ? perLength[length - 1] : 0)) << 1);
        next[length] = code;
    }
    uint16_t codes[kMaxSymbols];
    for (unsigned symbol = 0; symbol < count; ++symbol) {
        unsigned length = lengths[symbol];
        codes[symbol] = length ? Reverse(next[length]++, length) : 0;
    }
    return Build(lengths, codes, count);
}

}  // namespace unzip
