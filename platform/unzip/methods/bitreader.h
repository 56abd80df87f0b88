// The bits of an entry's compressed bytes, least significant bit of each
// byte first, as every zip method packs them. Bytes are pulled from the
// source in blocks; a 64-bit buffer holds the bits taken from them.
#pragma once

#include <cstdint>
#include <memory>

#include "methods.h"

namespace unzip {

class BitReader {
  public:
    static constexpr unsigned kMaxFill = 56;

    explicit BitReader(ByteSource& source) : source_(source) {}

    // Makes at least n bits (n <= kMaxFill) available; false when the
    // source ends first, with what it had still available.
    bool Fill(unsigned n) {
        if (count_ >= n) {
            return true;
        }
        return FillSlow(n);
    }
    // Fills as far as the block in hand allows without a read when it holds
    // at least 8 more bytes: the decoders' fast loops call it per symbol.
    bool FillFast() {
        if (end_ - next_ < 8) {
            return false;
        }
        uint64_t word;
        __builtin_memcpy(&word, buffer_.get() + next_, 8);
        bits_ |= Little(word) << count_;
        next_ += (63 - count_) >> 3;
        count_ |= kMaxFill;
        return true;
    }

    // The next bits; above Count() they are zero or the bits still to come.
    uint64_t Bits() const { return bits_; }
    uint32_t Peek(unsigned n) const { return static_cast<uint32_t>(bits_ & ((1ull << n) - 1)); }
    unsigned Count() const { return count_; }
    void Drop(unsigned n) {
        bits_ >>= n;
        count_ -= n;
    }
    // n bits (n <= 32) into value; false when the source ends first.
    bool Read(unsigned n, uint32_t& value) {
        if (!Fill(n)) {
            return false;
        }
        value = Peek(n);
        Drop(n);
        return true;
    }

    // Drops the bits up to the next byte boundary.
    void AlignToByte() { Drop(count_ & 7); }
    // Up to size whole bytes after a byte boundary, from the bit buffer
    // first; fewer only at the source's end.
    size_t ReadBytes(uint8_t* data, size_t size);

  private:
    static constexpr size_t kBlock = 1 << 16;

    static uint64_t Little(uint64_t word) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        return __builtin_bswap64(word);
#else
        return word;
#endif
    }
    bool FillSlow(unsigned n);
    bool NextBlock();

    ByteSource& source_;
    std::unique_ptr<uint8_t[]> buffer_{new uint8_t[kBlock]};
    size_t next_ = 0;
    size_t end_ = 0;
    bool ended_ = false;
    uint64_t bits_ = 0;
    unsigned count_ = 0;
};

}  // namespace unzip
