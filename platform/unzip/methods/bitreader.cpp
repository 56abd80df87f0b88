/*
 * Moves bytes from a block buffer, refilled from the source, into bits_, whose lowest count_ bits
 * are valid. Once the source gives nothing, it is not read again.
 */
#include "bitreader.h"

#include <cstring>

namespace unzip {

bool BitReader::NextBlock() {
    if (ended_) {
        return false;
    }
    next_ = 0;
    end_ = source_.Read(buffer_.get(), kBlock);
    ended_ = end_ == 0;
    return !ended_;
}

bool BitReader::FillSlow(unsigned n) {
    while (count_ < n) {
        if (next_ == end_ && !NextBlock()) {
            return false;
        }
        if (!FillFast()) {
            // The byte goes above the valid bits: with 3 held it fills bits 3 to 10, making 11.
            bits_ |= static_cast<uint64_t>(buffer_[next_++]) << count_;
            count_ += 8;
        }
    }
    return true;
}

// Expects a byte boundary: with 16 bits held, a size of 5 takes two bytes from bits_ and three
// from the block. Fewer than size come back only when the source ends.
size_t BitReader::ReadBytes(uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size && count_ >= 8) {
        data[done++] = static_cast<uint8_t>(bits_);
        Drop(8);
    }
    if (count_ == 0) {
        // Whatever lay above the count was read ahead from the block and is
        // read again from there.
        bits_ = 0;
    }
    while (done < size) {
        if (next_ == end_ && !NextBlock()) {
            break;
        }
        size_t part = std::min(size - done, end_ - next_);
        std::memcpy(data + done, buffer_.get() + next_, part);
        next_ += part;
        done += part;
    }
    return done;
}

}  // namespace unzip
