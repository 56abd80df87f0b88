// Implode streams made by hand, for each window size and number of trees:
// literals, matches at the minimum length and the longest, distances that
// need the window's low bits and reach before the start, a tree of mixed
// bit lengths, and damaged trees.
#include <gtest/gtest.h>

#include "bitwriter.h"
#include "streams.h"

using namespace methodstest;
using unzip::Decoded;

namespace {

constexpr uint16_t kLargeWindow = 2;
constexpr uint16_t kLiteralTree = 4;

// Trees whose codes all have one length: symbol s gets code count-1-s,
// the later symbol taking the lower code among equals.
void PutFlatTree(encoders::BitWriter& out, unsigned symbols) {
    unsigned runs = symbols / 16;
    unsigned length = symbols == 256 ? 8 : 6;
    out.Put(runs - 1, 8);
    for (unsigned i = 0; i < runs; ++i) {
        out.Put(0xf0 | (length - 1), 8);
    }
}

class Stream {
  public:
    explicit Stream(uint16_t flags) : flags_(flags) {
        if (flags & kLiteralTree) {
            PutFlatTree(out_, 256);
        }
        PutFlatTree(out_, 64);
        PutFlatTree(out_, 64);
    }
    unsigned minimum() const { return flags_ & kLiteralTree ? 3 : 2; }
    unsigned lowBits() const { return flags_ & kLargeWindow ? 7 : 6; }

    Stream& Literals(const std::string& text) {
        for (char c : text) {
            uint8_t byte = static_cast<uint8_t>(c);
            out_.Put(1, 1);
            if (flags_ & kLiteralTree) {
                out_.PutCode(255 - byte, 8);
            } else {
                out_.Put(byte, 8);
            }
        }
        return *this;
    }
    Stream& Match(unsigned length, unsigned distance) {
        unsigned code = length - minimum();
        out_.Put(0, 1);
        out_.Put((distance - 1) & ((1u << lowBits()) - 1), lowBits());
        out_.PutCode(63 - ((distance - 1) >> lowBits()), 6);
        out_.PutCode(63 - std::min(code, 63u), 6);
        if (code >= 63) {
            out_.Put(code - 63, 8);
        }
        return *this;
    }
    Bytes Take() { return out_.Take(); }

  private:
    uint16_t flags_;
    encoders::BitWriter out_;
};

class ImplodeTest : public ::testing::TestWithParam<uint16_t> {
  protected:
    void Expect(const Bytes& stream, uint64_t size, Decoded result, const std::string& output) {
        Bytes out;
        EXPECT_EQ(Decode(Method::Implode, stream, size, out, GetParam()), result);
        EXPECT_EQ(std::string(out.begin(), out.end()), output);
    }
};

TEST_P(ImplodeTest, LiteralsAndMatches) {
    Stream plain(GetParam());
    Expect(plain.Literals("hi").Take(), 2, Decoded::Done, "hi");
    Stream shortest(GetParam());
    unsigned minimum = shortest.minimum();
    Expect(shortest.Literals("ab").Match(minimum, 2).Take(), 2 + minimum, Decoded::Done,
           std::string("ababa").substr(0, 2 + minimum));
    Stream longest(GetParam());
    unsigned most = minimum + 63 + 255;
    Expect(longest.Literals("x").Match(most, 1).Take(), 1 + most, Decoded::Done,
           std::string(1 + most, 'x'));
    Expect({}, 0, Decoded::Done, "");
}

TEST_P(ImplodeTest, DistancesOfTheWindow) {
    Stream stream(GetParam());
    unsigned window = GetParam() & kLargeWindow ? 8192 : 4096;
    std::string text = std::string(200, 'q') + "ab";
    // The low bits and the tree's high bits, then the whole window back,
    // before the start: zeros.
    Expect(
        stream.Literals(text).Match(stream.minimum(), 201).Match(stream.minimum(), window).Take(),
        text.size() + 2 * stream.minimum(), Decoded::Done,
        text + std::string(stream.minimum(), 'q') + std::string(stream.minimum(), '\0'));
}

TEST_P(ImplodeTest, TruncatedAndDamaged) {
    Bytes whole = Stream(GetParam()).Literals("abc").Take();
    Expect(Bytes(whole.begin(), whole.begin() + 3), 3, Decoded::Truncated, "");
    Expect(Bytes(whole.begin(), whole.end() - 1), 3, Decoded::Truncated, "ab");
    // A length tree of 65 codes, and one of 64 codes of 5 bits.
    encoders::BitWriter tooMany;
    if (GetParam() & kLiteralTree) {
        PutFlatTree(tooMany, 256);
    }
    tooMany.Put(4, 8);
    for (int i = 0; i < 4; ++i) {
        tooMany.Put(0xf5, 8);
    }
    tooMany.Put(0x05, 8);
    Expect(tooMany.Take(), 1, Decoded::Damaged, "");
    encoders::BitWriter crowded;
    if (GetParam() & kLiteralTree) {
        PutFlatTree(crowded, 256);
    }
    crowded.Put(3, 8);
    for (int i = 0; i < 4; ++i) {
        crowded.Put(0xf4, 8);
    }
    Expect(crowded.Take(), 1, Decoded::Damaged, "");
}

INSTANTIATE_TEST_SUITE_P(Flags, ImplodeTest, ::testing::Values(0, 2, 4, 6), [](const auto& info) {
    return std::string(info.param & kLargeWindow ? "window8k" : "window4k") +
           (info.param & kLiteralTree ? "_3trees" : "_2trees");
});

// Lengths 1, 2, 3, three of 8 and 58 of 9 bits: codes from the longest up,
// so 1, 01, 001, and 000000000 for the last symbol.
TEST(ImplodeTree, CodesOfMixedLengths) {
    encoders::BitWriter out;
    const uint8_t lengthTree[] = {7, 0x00, 0x01, 0x02, 0x27, 0xf8, 0xf8, 0xf8, 0x98};
    for (uint8_t byte : lengthTree) {
        out.Put(byte, 8);
    }
    PutFlatTree(out, 64);
    out.Put(1, 1);
    out.Put('a', 8);
    const struct {
        const char* code;
        unsigned length;
    } matches[] = {{"1", 2}, {"01", 3}, {"001", 4}, {"000000000", 65}, {"00011111", 5}};
    std::string expected = "a";
    for (const auto& match : matches) {
        out.Put(0, 1 + 6);   // a match, distance 1
        out.PutCode(63, 6);  // high bits 0
        for (const char* bit = match.code; *bit; ++bit) {
            out.Put(*bit - '0', 1);
        }
        if (match.length == 65) {
            out.Put(0, 8);  // the longest code's byte more
        }
        expected += std::string(match.length, 'a');
    }
    Bytes decoded;
    EXPECT_EQ(Decode(Method::Implode, out.Take(), expected.size(), decoded, 0), Decoded::Done);
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), expected);
}

}  // namespace
