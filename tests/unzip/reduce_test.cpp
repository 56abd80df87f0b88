// Reduce streams made by hand, at each factor: literals, the escape byte,
// matches short and long, near and far (before the start: zeros), and the
// follower sets.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "bitwriter.h"
#include "streams.h"

using namespace methodstest;
using unzip::Decoded;

namespace {

constexpr uint8_t kEscape = 144;

// Follower sets (those not given are empty), then the inner bytes, each
// as 8 bits when its predecessor's set is empty, else as 1 and 8 bits, or
// as 0 and its index when the set holds it.
Bytes Stream(const std::vector<uint8_t>& inner,
             const std::map<uint8_t, std::vector<uint8_t>>& sets = {}) {
    encoders::BitWriter out;
    for (unsigned byte = 256; byte-- > 0;) {
        auto set = sets.find(static_cast<uint8_t>(byte));
        size_t count = set == sets.end() ? 0 : set->second.size();
        out.Put(static_cast<uint32_t>(count), 6);
        for (size_t i = 0; i < count; ++i) {
            out.Put(set->second[i], 8);
        }
    }
    uint8_t last = 0;
    for (uint8_t byte : inner) {
        auto set = sets.find(last);
        if (set == sets.end() || set->second.empty()) {
            out.Put(byte, 8);
        } else {
            const std::vector<uint8_t>& followers = set->second;
            unsigned bits = 1;
            while ((1u << bits) < followers.size()) {
                ++bits;
            }
            auto at = std::find(followers.begin(), followers.end(), byte);
            if (at == followers.end()) {
                out.Put(1, 1);
                out.Put(byte, 8);
            } else {
                out.Put(0, 1);
                out.Put(static_cast<uint32_t>(at - followers.begin()), bits);
            }
        }
        last = byte;
    }
    return out.Take();
}

std::vector<uint8_t> Text(const std::string& text) {
    return {text.begin(), text.end()};
}

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A match as the escape and its bytes: length from 3 and distance from 1,
// at factor f.
std::vector<uint8_t> MatchAt(int factor, unsigned length, unsigned distance) {
    unsigned mask = (1u << (8 - factor)) - 1;
    unsigned code = length - 3;
    unsigned high = (distance - 1) >> 8;
    std::vector<uint8_t> bytes = {
        kEscape, static_cast<uint8_t>((high << (8 - factor)) | std::min(code, mask))};
    if (code >= mask) {
        bytes.push_back(static_cast<uint8_t>(code - mask));
    }
    bytes.push_back(static_cast<uint8_t>(distance - 1));
    return bytes;
}

class ReduceTest : public ::testing::TestWithParam<int> {
  protected:
    Method method() const {
        return static_cast<Method>(static_cast<int>(Method::Reduce1) + GetParam() - 1);
    }
    void Expect(const Bytes& stream, uint64_t size, Decoded result, const std::string& output) {
        Bytes out;
        EXPECT_EQ(Decode(method(), stream, size, out), result);
        EXPECT_EQ(std::string(out.begin(), out.end()), output);
    }
};

TEST_P(ReduceTest, LiteralsAndTheEscapeByte) {
    Expect(Stream(Text("abc")), 3, Decoded::Done, "abc");
    Expect(Stream({'a', kEscape, 0, 'b'}), 3, Decoded::Done,
           std::string("a\x90"
                       "b"));
    Expect({}, 0, Decoded::Done, "");
}

TEST_P(ReduceTest, Matches) {
    int factor = GetParam();
    unsigned mask = (1u << (8 - factor)) - 1;
    Expect(Stream(Text("abc") + MatchAt(factor, 5, 3)), 8, Decoded::Done, "abcabcab");
    // The longest length takes a byte more.
    unsigned longest = mask + 255 + 3;
    Expect(Stream(Text("x") + MatchAt(factor, longest, 1)), 1 + longest, Decoded::Done,
           std::string(1 + longest, 'x'));
    // The farthest distance of the factor, reaching before the start.
    unsigned farthest = 256u << factor;
    std::string far = std::string(farthest - 4, 'z') + "ab";
    Expect(Stream(Text(far) + MatchAt(factor, 4, farthest)), far.size() + 4, Decoded::Done,
           far + std::string(2, '\0') + "zz");
    Expect(Stream(Text("ab") + MatchAt(factor, 3, 300)), 5, Decoded::Done,
           std::string("ab\0\0\0", 5));
}

TEST_P(ReduceTest, FollowerSets) {
    // One follower takes an index of one bit too.
    std::map<uint8_t, std::vector<uint8_t>> sets = {
        {0, {'a', 'b'}}, {'a', {'b'}}, {'b', Text("abcdefghijklmnopqrstuvwxyz012345")}};
    Expect(Stream(Text("abcba5"), sets), 6, Decoded::Done, "abcba5");
    Expect(Stream(Text("xab"), sets), 3, Decoded::Done, "xab");
}

TEST_P(ReduceTest, DamagedAndTruncated) {
    int factor = GetParam();
    encoders::BitWriter tooMany;
    tooMany.Put(33, 6);
    Expect(tooMany.Take(), 1, Decoded::Damaged, "");
    // An index past a set of three.
    encoders::BitWriter pastSet;
    for (unsigned byte = 256; byte-- > 1;) {
        pastSet.Put(0, 6);
    }
    pastSet.Put(3, 6);
    pastSet.Put('a', 8);
    pastSet.Put('b', 8);
    pastSet.Put('c', 8);
    pastSet.Put(0, 1);
    pastSet.Put(3, 2);
    Expect(pastSet.Take(), 1, Decoded::Damaged, "");
    Bytes sets = Stream({});
    Expect(Bytes(sets.begin(), sets.end() - 1), 1, Decoded::Truncated, "");
    Expect(Stream(Text("ab")), 3, Decoded::Truncated, "ab");
    std::vector<uint8_t> match = MatchAt(factor, 5, 2);
    Expect(Stream(Text("ab") + std::vector<uint8_t>(match.begin(), match.end() - 1)), 7,
           Decoded::Truncated, "ab");
}

INSTANTIATE_TEST_SUITE_P(Factors, ReduceTest, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return "factor" + std::to_string(info.param); });

}  // namespace
