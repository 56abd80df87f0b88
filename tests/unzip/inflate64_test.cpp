// Deflate64 streams made by hand: the smallest ones, stored blocks, the
// long lengths of code 285, the far distances of codes 30 and 31, and
// streams that break the format or end early.
#include <gtest/gtest.h>

#include "encoders.h"
#include "streams.h"

using namespace methodstest;
using encoders::Deflate64Writer;
using unzip::Decoded;

namespace {

// A linear congruential generator in 32-bit unsigned arithmetic, which wraps by definition. The
// seed is fixed, so two calls with the same size give the same bytes; FarOutput and FarMatches
// each call it and rely on that.
Bytes Noise(size_t size) {
    Bytes bytes(size);
    uint32_t state = 12345;
    for (uint8_t& byte : bytes) {
        state = state * 1103515245 + 12345;
        // The top byte is taken because the low bits of such a generator repeat after very short
        // periods.
        byte = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

// One stream and what decoding it must give. When the result is not Done, only the size of the
// output counts, not its bytes.
struct Inflate64Case {
    const char* name;
    Bytes (*stream)();
    Bytes (*output)();  // what must come out, and its size is the entry's
    Decoded result;
};

Bytes Nothing() {
    return {};
}

// The smallest complete stream: a last block that holds nothing but its end code.
Bytes EmptyFixedBlock() {
    Deflate64Writer out;
    out.FixedBlock(true);
    out.EndBlock();
    return out.Take();
}

Bytes Hello() {
    return ToBytes("hello");
}
// Split as "he" and "llo", so the decoder has to go on after a block that is not the last and join
// the output of both.
Bytes StoredHello() {
    Deflate64Writer out;
    Bytes text = Hello();
    out.StoredBlock(text.data(), 2, false);
    out.StoredBlock(text.data() + 2, 3, true);
    return out.Take();
}

// 285 with all 16 bits set: the longest match, 65538 bytes.
Bytes LongRun() {
    return Bytes(1 + 65538, 'a');
}
// At distance 1 each copied byte is the one just written, so a single literal grows to 65539
// bytes. The match is longer than the 65536-byte window, so its copy overlaps itself and wraps.
Bytes LongestMatch() {
    Deflate64Writer out;
    out.FixedBlock(true);
    out.Literal('a');
    out.Match(65538, 1);
    out.EndBlock();
    return out.Take();
}

// Matches reaching back through codes 29, 30 and 31 to the whole window.
constexpr size_t kFar[] = {30000, 40000, 60000, 65536};
// Distance 30000 falls under code 29 (24577 to 32768), 40000 under code 30 (32769 to 49152), 60000
// and 65536 under code 31 (49153 to 65536).
Bytes FarOutput() {
    Bytes out = Noise(65536);
    for (size_t distance : kFar) {
        // Copied out first: inserting a vector's own range into itself is not allowed, as growing
        // may move the bytes being read.
        Bytes copy(out.end() - distance, out.end() - distance + 100);
        out.insert(out.end(), copy.begin(), copy.end());
    }
    return out;
}
Bytes FarMatches() {
    Bytes noise = Noise(65536);
    Deflate64Writer out;
    // A stored block's length has 16 bits, so it holds at most 65535 bytes. The last byte of noise
    // follows as a literal, which fills the window before the first match.
    out.StoredBlock(noise.data(), 65535, false);
    out.FixedBlock(true);
    out.Literal(noise.back());
    for (size_t distance : kFar) {
        out.Match(100, distance);
    }
    out.EndBlock();
    return out.Take();
}

Bytes Abc() {
    return ToBytes("abc");
}
Bytes AbcFixed() {
    Deflate64Writer out;
    out.FixedBlock(true);
    for (char c : std::string("abc")) {
        out.Literal(static_cast<uint8_t>(c));
    }
    out.EndBlock();
    return out.Take();
}
Bytes Ab() {
    return ToBytes("ab");
}
Bytes Abcd() {
    return ToBytes("abcd");
}
// The whole stream has 3 + 3 * 8 + 7 = 34 bits in 5 bytes. Without the fifth, the three literals
// can still be read but the end code lacks 2 bits.
Bytes AbcCut() {
    Bytes stream = AbcFixed();
    stream.pop_back();
    return stream;
}
// The three bits are all set: the last block, of type 3, which the format reserves.
Bytes ReservedBlockType() {
    Deflate64Writer out;
    out.Bits().Put(1 | (3 << 1), 3);
    return out.Take();
}
// The second length has to be the complement of the first, 0xfffa for 5; here it repeats the 5.
Bytes StoredLengthsDisagree() {
    Deflate64Writer out;
    out.Bits().Put(1, 3);
    out.Bits().Align();
    out.Bits().Put(5, 16);
    out.Bits().Put(5, 16);
    return out.Take();
}
Bytes StoredCut() {
    Bytes stream = StoredHello();
    stream.pop_back();
    return stream;
}
// Distance 2 with one byte written. Aaaa has the 1 + 3 bytes the match would lead to, so the size
// gives no cause for the refusal.
Bytes TooFarBack() {
    Deflate64Writer out;
    out.FixedBlock(true);
    out.Literal('a');
    out.Match(3, 2);
    out.EndBlock();
    return out.Take();
}
Bytes Aaaa() {
    return ToBytes("aaaa");
}
// The fixed code has bit patterns for 286 and 287, so the symbol can be read, but no length
// belongs to it.
Bytes LiteralCode286() {
    Deflate64Writer out;
    out.FixedBlock(true);
    out.Literal('a');
    out.Literal(286);
    out.EndBlock();
    return out.Take();
}
// The output is complete after "a", but the block is not marked as the last, so the decoder has to
// look for another and runs out of input.
Bytes NoLastBlock() {
    Deflate64Writer out;
    out.FixedBlock(false);
    out.Literal('a');
    out.EndBlock();
    return out.Take();
}
Bytes A() {
    return ToBytes("a");
}

class Inflate64Test : public ::testing::TestWithParam<Inflate64Case> {};

TEST_P(Inflate64Test, Decodes) {
    const Inflate64Case& c = GetParam();
    Bytes expected = c.output();
    Bytes out;
    // The decoder is told the size of the expected output. That is how AbcFixed yields two
    // failures: paired with Ab it gives a byte too many, with Abcd a byte too few.
    EXPECT_EQ(Decode(Method::Deflate64, c.stream(), expected.size(), out), c.result);
    if (c.result == Decoded::Done) {
        EXPECT_TRUE(out == expected);
    }
    // Holds for failures too: a damaged stream must not put out more than the entry's size.
    EXPECT_LE(out.size(), expected.size());
}

// An empty input is Truncated even at size 0, as a Deflate64 stream needs at least one block.
INSTANTIATE_TEST_SUITE_P(
    Streams, Inflate64Test,
    ::testing::Values(Inflate64Case{"empty_fixed_block", EmptyFixedBlock, Nothing, Decoded::Done},
                      Inflate64Case{"stored_blocks", StoredHello, Hello, Decoded::Done},
                      Inflate64Case{"longest_match", LongestMatch, LongRun, Decoded::Done},
                      Inflate64Case{"far_distances", FarMatches, FarOutput, Decoded::Done},
                      Inflate64Case{"more_than_the_size", AbcFixed, Ab, Decoded::Damaged},
                      Inflate64Case{"less_than_the_size", AbcFixed, Abcd, Decoded::Damaged},
                      Inflate64Case{"reserved_block_type", ReservedBlockType, A, Decoded::Damaged},
                      Inflate64Case{"stored_lengths_disagree", StoredLengthsDisagree, Hello,
                                    Decoded::Damaged},
                      Inflate64Case{"before_the_start", TooFarBack, Aaaa, Decoded::Damaged},
                      Inflate64Case{"literal_code_286", LiteralCode286, Ab, Decoded::Damaged},
                      Inflate64Case{"fixed_block_cut", AbcCut, Abc, Decoded::Truncated},
                      Inflate64Case{"stored_block_cut", StoredCut, Hello, Decoded::Truncated},
                      Inflate64Case{"no_last_block", NoLastBlock, A, Decoded::Truncated},
                      Inflate64Case{"no_stream", Nothing, Nothing, Decoded::Truncated}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
