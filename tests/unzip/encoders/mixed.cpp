/*
 * Builds test data by appending parts of random kind and length until the wanted size is reached.
 * One generator is passed through all the parts, so the order and number of draws decide the
 * bytes: an extra draw anywhere changes what follows it for the same seed. Each part writer
 * appends exactly the size it is given.
 */
#include <string>

#include "encoders.h"

namespace encoders {

namespace {

class Random {
  public:
    // A xorshift state of zero would stay zero for good; the 1 added here lets seed 0 start from
    // 1.
    explicit Random(uint32_t seed) : state_(seed * 2654435761u + 1) {}
    uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    uint32_t Below(uint32_t n) { return Next() % n; }

  private:
    uint32_t state_;
};

void Text(Bytes& out, Random& random, size_t size) {
    static const char* const kSyllables[] = {"in",  "stal", "con", "fig", "dri", "ver", "li",
                                             "bra", "ry",   "sys", "tem", "pa",  "th",  "set",
                                             "de",  "vice", "ker", "nel", "ex",  "e",   "dll"};
    std::string line;
    while (size > 0) {
        std::string word;
        for (uint32_t n = 1 + random.Below(3); n > 0; --n) {
            word += kSyllables[random.Below(sizeof kSyllables / sizeof *kSyllables)];
        }
        line += word;
        line += random.Below(8) == 0 ? ", " : " ";
        // The limit is drawn anew after each word, so line lengths vary. The line ends in a space
        // at this point, which becomes the newline, and the last line is cut to the size left.
        if (line.size() > 60 + random.Below(20)) {
            line.back() = '\n';
            size_t take = std::min(size, line.size());
            out.insert(out.end(), line.begin(), line.begin() + take);
            size -= take;
            line.clear();
        }
    }
}

void Table(Bytes& out, Random& random, size_t size) {
    uint32_t value = random.Next() & 0xffff;
    for (size_t i = 0; i < size; ++i) {
        // A new 32-bit number starts every four bytes, 0 to 63 above the one before, and is
        // written low byte first: 0x1234 gives 34 12 00 00.
        if (i % 4 == 0) {
            value += random.Below(64);
        }
        out.push_back(static_cast<uint8_t>(value >> (8 * (i % 4))));
    }
}

void Run(Bytes& out, Random& random, size_t size) {
    uint8_t byte = random.Below(2) ? 0 : 0xff;
    out.insert(out.end(), size, byte);
}

void Noise(Bytes& out, Random& random, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        out.push_back(static_cast<uint8_t>(random.Next() >> 24));
    }
}

// Code-like bytes: a few instruction patterns with varying operands.
void Code(Bytes& out, Random& random, size_t size) {
    static const uint8_t kOps[][3] = {{0x48, 0x89, 0xc7},
                                      {0xe8, 0, 0},
                                      {0x8b, 0x45, 0xf8},
                                      {0x0f, 0xb6, 0x00},
                                      {0xc3, 0x90, 0x90}};
    for (size_t i = 0; i < size;) {
        const uint8_t* op = kOps[random.Below(5)];
        for (int k = 0; k < 3 && i < size; ++k, ++i) {
            // A zero in a pattern marks an operand, filled with a random value from 0 to 15; the
            // other bytes are copied as they are.
            out.push_back(op[k] ? op[k] : static_cast<uint8_t>(random.Below(16)));
        }
    }
}

}  // namespace

Bytes MixedData(size_t size, uint32_t seed) {
    Random random(seed);
    Bytes out;
    out.reserve(size);
    while (out.size() < size) {
        // A part is 512 to 8703 bytes long, or whatever is still missing if that is less.
        size_t part = std::min<size_t>(size - out.size(), 512 + random.Below(8192));
        switch (random.Below(10)) {
            case 0:
                // Noise takes a quarter of the part and a run half of it, which can round down to
                // nothing near the end; the loop then draws again.
                Noise(out, random, part / 4);
                break;
            case 1:
                Run(out, random, part / 2);
                break;
            case 2:
            case 3:
                Table(out, random, part);
                break;
            case 4:
            case 5:
                Code(out, random, part);
                break;
            default:
                Text(out, random, part);
                break;
        }
    }
    out.resize(size);
    return out;
}

}  // namespace encoders
