// Shrink streams made by hand: literals, defined codes, the code being
// defined (KwKwK), the code size's growth and the dropping of leaves.
#include <gtest/gtest.h>

#include "bitwriter.h"
#include "streams.h"

using namespace methodstest;
using unzip::Decoded;

namespace {

constexpr uint32_t kControl = 256;

// Codes of 9 bits, and of one bit more after each 256 1.
Bytes Codes(std::initializer_list<uint32_t> codes) {
    encoders::BitWriter out;
    unsigned size = 9;
    bool control = false;
    for (uint32_t code : codes) {
        out.Put(code, size);
        if (control && code == 1) {
            ++size;
        }
        control = !control && code == kControl;
    }
    return out.Take();
}

struct ShrinkCase {
    const char* name;
    Bytes stream;
    uint64_t size;
    Decoded result;
    std::string output;  // what was written, also when the result is not Done
};

class ShrinkTest : public ::testing::TestWithParam<ShrinkCase> {};

TEST_P(ShrinkTest, Decodes) {
    const ShrinkCase& c = GetParam();
    Bytes out;
    EXPECT_EQ(Decode(Method::Shrink, c.stream, c.size, out), c.result);
    EXPECT_EQ(std::string(out.begin(), out.end()), c.output);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, ShrinkTest,
    ::testing::Values(
        ShrinkCase{"one_literal", Codes({'A'}), 1, Decoded::Done, "A"},
        ShrinkCase{"defined_code", Codes({'A', 'B', 257}), 4, Decoded::Done, "ABAB"},
        ShrinkCase{"code_being_defined", Codes({'A', 257}), 3, Decoded::Done, "AAA"},
        ShrinkCase{"cut_at_the_size", Codes({'A', 257}), 2, Decoded::Done, "AA"},
        ShrinkCase{"nothing_to_decode", {}, 0, Decoded::Done, ""},
        ShrinkCase{"code_size_grows", Codes({'A', kControl, 1, 'B', kControl, 1, 257}), 4,
                   Decoded::Done, "ABAB"},
        // 257 AB and 258 BA keep their children 259 ABB and 260 BAA, which
        // are dropped: 259 is then the code being defined, A and A.
        ShrinkCase{"leaves_dropped", Codes({'A', 'B', 257, 258, 'A', kControl, 2, 259, 259}), 11,
                   Decoded::Done, "ABABBAAAAAA"},
        // 259 ABC is dropped just after it was read; the next string, 258,
        // is defined on its slot, which D E then takes: 258 is D E D.
        ShrinkCase{"code_on_a_dropped_code",
                   Codes({'A', 'B', 257, 'C', 259, kControl, 2, 'D', 'E', 258}), 13, Decoded::Done,
                   "ABABCABCDEDED"},
        // 257 is dropped while it is the last code read, and then defined
        // on itself: a string without end.
        ShrinkCase{"code_on_itself", Codes({'A', 'B', 257, kControl, 2, 'C', 257}), 9,
                   Decoded::Damaged, "ABABC"},
        ShrinkCase{"first_code_not_a_byte", Codes({257}), 1, Decoded::Damaged, ""},
        ShrinkCase{"unused_code", Codes({'A', 300}), 2, Decoded::Damaged, "A"},
        ShrinkCase{"unknown_control", Codes({'A', kControl, 3}), 2, Decoded::Damaged, "A"},
        ShrinkCase{"code_size_past_13",
                   Codes({'A', kControl, 1, kControl, 1, kControl, 1, kControl, 1, kControl, 1}), 2,
                   Decoded::Damaged, "A"},
        ShrinkCase{"source_ends_early", Codes({'A', 'B'}), 3, Decoded::Truncated, "AB"},
        ShrinkCase{"source_empty", {}, 1, Decoded::Truncated, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
