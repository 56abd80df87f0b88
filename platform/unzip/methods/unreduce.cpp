// Reduced data: each byte is coded after the one before it, as an index
// into that byte's follower set or as itself, and the bytes so decoded
// hold runs of earlier output behind the escape byte 144.
#include <algorithm>

#include "bitreader.h"
#include "methods.h"
#include "window.h"

namespace unzip {

namespace {

constexpr uint8_t kEscape = 144;
constexpr unsigned kMaxFollowers = 32;

// The bits of an index into a set of n followers, at least one.
unsigned IndexBits(unsigned n) {
    // Even a set of one follower takes a bit: n = 1 and 2 give 1, 3 gives 2, 32 gives 5.
    unsigned bits = 1;
    while ((1u << bits) < n) {
        ++bits;
    }
    return bits;
}

class Unreducer {
  public:
    // The factor splits the code byte after an escape into length bits and distance bits: factor 1
    // leaves 7 for the length, factor 4 leaves 4. The farthest distance, at factor 4, is 15 * 256
    // + 255 + 1 = 4096, the size of the window.
    Unreducer(ByteSource& source, ByteSink& sink, uint64_t size, int factor)
        : in_(source),
          out_(sink, 4096, size),
          lengthMask_((1u << (8 - factor)) - 1),
          distanceShift_(8 - factor) {}

    Decoded Run() {
        if (out_.Left() == 0) {
            return Decoded::Done;
        }
        Decoded result = ReadFollowers();
        if (result == Decoded::Done) {
            result = Data();
        }
        out_.Flush();
        return result;
    }

  private:
    Decoded ReadFollowers() {
        // The sets are stored from byte 255 down to byte 0.
        for (unsigned byte = 256; byte-- > 0;) {
            uint32_t count;
            if (!in_.Read(6, count)) {
                return Decoded::Truncated;
            }
            // Six bits can say 63, but a row of followers_ holds 32.
            if (count > kMaxFollowers) {
                return Decoded::Damaged;
            }
            count_[byte] = static_cast<uint8_t>(count);
            bits_[byte] = static_cast<uint8_t>(IndexBits(count));
            for (unsigned i = 0; i < count; ++i) {
                uint32_t follower;
                if (!in_.Read(8, follower)) {
                    return Decoded::Truncated;
                }
                followers_[byte][i] = static_cast<uint8_t>(follower);
            }
        }
        return Decoded::Done;
    }

    // The next byte of the inner stream.
    Decoded Next(uint8_t& byte) {
        uint32_t value;
        unsigned count = count_[last_];
        // After a byte with an empty set there is no flag bit, just 8 plain bits. Otherwise a 0
        // flag announces an index and a 1 a plain byte.
        if (count > 0) {
            if (!in_.Read(1, value)) {
                return Decoded::Truncated;
            }
            if (value == 0) {
                if (!in_.Read(bits_[last_], value)) {
                    return Decoded::Truncated;
                }
                // Three followers take 2 bits, so an index of 3 can be read but names none.
                if (value >= count) {
                    return Decoded::Damaged;
                }
                byte = last_ = followers_[last_][value];
                return Decoded::Done;
            }
        }
        if (!in_.Read(8, value)) {
            return Decoded::Truncated;
        }
        byte = last_ = static_cast<uint8_t>(value);
        return Decoded::Done;
    }

    Decoded Data() {
        while (out_.Left() > 0) {
            uint8_t byte, code;
            // last_ follows the inner stream, not the output: the escape and the bytes after it
            // also choose the set for the next one.
            Decoded got = Next(byte);
            if (got != Decoded::Done) {
                return got;
            }
            if (byte != kEscape) {
                out_.Put(byte);
                continue;
            }
            if ((got = Next(code)) != Decoded::Done) {
                return got;
            }
            // An escape followed by 0 stands for the byte 144 itself.
            if (code == 0) {
                out_.Put(kEscape);
                continue;
            }
            uint32_t length = code & lengthMask_;
            uint8_t more;
            // A length field with all bits set takes one more byte, which comes before the
            // distance byte.
            if (length == lengthMask_) {
                if ((got = Next(more)) != Decoded::Done) {
                    return got;
                }
                length += more;
            }
            if ((got = Next(more)) != Decoded::Done) {
                return got;
            }
            // At factor 1, code 0x85 has length 5, so 8 bytes are copied; its top bit and a
            // following 10 give the distance 256 + 10 + 1 = 267.
            size_t distance = (static_cast<size_t>(code >> distanceShift_) << 8) + more + 1;
            out_.Copy(distance, std::min<uint64_t>(length + 3, out_.Left()));
        }
        return Decoded::Done;
    }

    BitReader in_;
    Window out_;
    uint32_t lengthMask_;
    unsigned distanceShift_;
    // Starts at 0, so the first byte is coded with the followers of byte 0.
    uint8_t last_ = 0;
    uint8_t count_[256] = {};
    uint8_t bits_[256] = {};
    uint8_t followers_[256][kMaxFollowers] = {};
};

}  // namespace

Decoded Unreduce(ByteSource& in, ByteSink& out, uint64_t size, int factor) {
    // Checked before the constructor, whose shifts and window size count on a factor of 1 to 4.
    if (factor < 1 || factor > 4) {
        return Decoded::Damaged;
    }
    return Unreducer(in, out, size, factor).Run();
}

}  // namespace unzip
