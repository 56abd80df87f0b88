// The test encoders' streams of mixed data decode to the data.
#include <gtest/gtest.h>

#include "encoders.h"
#include "streams.h"

using namespace methodstest;

namespace {

// The encoder is a plain function pointer that takes only the data; any other argument has to be
// fixed in a wrapper.
struct RoundTrip {
    const char* name;
    Method method;
    uint16_t flags;
    Bytes (*encode)(const Bytes&);
};

// The wrapper is needed because a function pointer doesn't carry default arguments.
Bytes ShrinkAll(const Bytes& data) {
    return encoders::Shrink(data);
}
Bytes ShrinkSmallTable(const Bytes& data) {
    return encoders::Shrink(data, 600);
}
// As a template argument the factor makes a separate function of each value, and its address fits
// the encode field.
template <int factor>
Bytes ReduceBy(const Bytes& data) {
    return encoders::Reduce(data, factor);
}
template <uint16_t flags>
Bytes ImplodeWith(const Bytes& data) {
    return encoders::Implode(data, flags);
}

class RoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(RoundTripTest, MixedDataComesBack) {
    const RoundTrip& trip = GetParam();
    // The sizes run from a single byte to 200000, which is more than implode's 8K and Deflate64's
    // 64K windows, so distances have to work after the window has wrapped.
    for (size_t size : {size_t{1}, size_t{300}, size_t{200000}}) {
        SCOPED_TRACE(size);
        Bytes data = encoders::MixedData(size, static_cast<uint32_t>(size));
        Bytes packed = trip.encode(data);
        Bytes out;
        ASSERT_EQ(Decode(trip.method, packed, data.size(), out, trip.flags), unzip::Decoded::Done);
        EXPECT_TRUE(out == data);
        // Decoding again in tiny reads makes codes and their extra bits fall across the ends of
        // the input buffer.
        ASSERT_EQ(Decode(trip.method, packed, data.size(), out, trip.flags, 3),
                  unzip::Decoded::Done);
        EXPECT_TRUE(out == data) << "read 3 bytes at a time";
        // The last byte still carries bits the decoder needs, so without it the result must be
        // Truncated and the output shorter than the data.
        Bytes cut(packed.begin(), packed.end() - 1);
        EXPECT_EQ(Decode(trip.method, cut, data.size(), out, trip.flags),
                  unzip::Decoded::Truncated);
        EXPECT_LT(out.size(), data.size());
    }
}

// An entry whose size is smaller than its stream: the methods without an
// end mark stop at the size, Deflate64 finds its stream too long.
TEST_P(RoundTripTest, StopsAtTheSize) {
    const RoundTrip& trip = GetParam();
    Bytes data = encoders::MixedData(20000, 5);
    Bytes out;
    unzip::Decoded result = Decode(trip.method, trip.encode(data), 12345, out, trip.flags);
    // Holds for both outcomes: even the stream found damaged must not write past the size it was
    // given.
    EXPECT_LE(out.size(), 12345u);
    if (trip.method == Method::Deflate64) {
        EXPECT_EQ(result, unzip::Decoded::Damaged);
    } else {
        EXPECT_EQ(result, unzip::Decoded::Done);
        // Stopping early must not change the bytes: they are exactly the first 12345 of the 20000.
        EXPECT_TRUE(out == Bytes(data.begin(), data.begin() + 12345));
    }
}

// The flags of an implode row must equal the argument of its ImplodeWith, because the decoder
// learns the window and the number of trees from them and not from the stream. The factor of
// ReduceBy must match its method in the same way.
INSTANTIATE_TEST_SUITE_P(
    Encoders, RoundTripTest,
    ::testing::Values(RoundTrip{"shrink", Method::Shrink, 0, ShrinkAll},
                      RoundTrip{"shrink_small_table", Method::Shrink, 0, ShrinkSmallTable},
                      RoundTrip{"reduce1", Method::Reduce1, 0, ReduceBy<1>},
                      RoundTrip{"reduce2", Method::Reduce2, 0, ReduceBy<2>},
                      RoundTrip{"reduce3", Method::Reduce3, 0, ReduceBy<3>},
                      RoundTrip{"reduce4", Method::Reduce4, 0, ReduceBy<4>},
                      RoundTrip{"implode_4k_2trees", Method::Implode, 0, ImplodeWith<0>},
                      RoundTrip{"implode_8k_2trees", Method::Implode, 2, ImplodeWith<2>},
                      RoundTrip{"implode_4k_3trees", Method::Implode, 4, ImplodeWith<4>},
                      RoundTrip{"implode_8k_3trees", Method::Implode, 6, ImplodeWith<6>},
                      RoundTrip{"deflate64_fixed", Method::Deflate64, 0, encoders::Deflate64Fixed}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
