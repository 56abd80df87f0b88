// Reduce: matches behind the escape byte 144, then each byte coded by
// its predecessor's follower set, chosen from the counts of what follows
// each byte.
#include <algorithm>
#include <array>

#include "bitwriter.h"
#include "encoders.h"
#include "lz77.h"

namespace encoders {

namespace {

constexpr uint8_t kEscape = 144;

// The bits needed to index a set of n followers, at least 1 even for a single one: 2 gives 1, 3
// gives 2, 32 gives 5.
unsigned IndexBits(unsigned n) {
    unsigned bits = 1;
    while ((1u << bits) < n) {
        ++bits;
    }
    return bits;
}

// The inner stream: literals, 144 0 for a literal 144, and matches as 144,
// the length and the distance's high bits, a length byte more for long
// ones, the distance's low byte.
Bytes Runs(const Bytes& data, int factor) {
    // The byte after the escape is shared: the factor's number of bits for the distance, the rest
    // for the length. Factor 1 leaves 7 length bits and a window of 512, factor 4 leaves 4 and a
    // window of 4096.
    const unsigned lengthBits = 8 - factor;
    const unsigned mask = (1u << lengthBits) - 1;
    const size_t window = size_t{256} << factor;
    MatchFinder finder(data, window, 3, mask + 255 + 3);
    Bytes out;
    for (size_t at = 0; at < data.size();) {
        Match match = finder.Find(at);
        size_t length = match.length;
        // Without a match the distance is 0 and this wraps to a huge value, so the length has to
        // be tested first below.
        size_t high = (match.distance - 1) >> 8;
        // Length 3 with no high distance bits would give 144 0, which stands for a literal 144, so
        // such a match is written as literals.
        if (length >= 3 && (length > 3 || high > 0)) {
            size_t code = length - 3;
            out.push_back(kEscape);
            out.push_back(
                static_cast<uint8_t>((high << lengthBits) | std::min<size_t>(code, mask)));
            // A length field with all bits set announces the extra byte, so it is written even
            // when it is 0.
            if (code >= mask) {
                out.push_back(static_cast<uint8_t>(code - mask));
            }
            // With factor 1, length 10 at distance 300 gives 144, 135 and 43: 299 is 256 + 43, and
            // 135 is 128 + 7.
            out.push_back(static_cast<uint8_t>(match.distance - 1));
            for (size_t i = 1; i < length; ++i) {
                finder.Skip(at + i);
            }
            at += length;
            continue;
        }
        out.push_back(data[at]);
        if (data[at] == kEscape) {
            out.push_back(0);
        }
        ++at;
    }
    return out;
}

// Per byte, the followers by count and the set size that costs least.
struct Followers {
    std::array<std::array<uint8_t, 32>, 256> set{};
    std::array<unsigned, 256> count{};
};

Followers ChooseFollowers(const Bytes& inner) {
    std::vector<std::array<uint32_t, 256>> seen(256);
    // The first byte counts as following a 0, and Reduce starts its coding loop the same way; the
    // two must agree.
    uint8_t last = 0;
    for (uint8_t byte : inner) {
        ++seen[last][byte];
        last = byte;
    }
    Followers followers;
    for (unsigned byte = 0; byte < 256; ++byte) {
        std::array<uint8_t, 256> order;
        for (unsigned i = 0; i < 256; ++i) {
            order[i] = static_cast<uint8_t>(i);
        }
        std::stable_sort(order.begin(), order.end(),
                         [&](uint8_t a, uint8_t b) { return seen[byte][a] > seen[byte][b]; });
        uint64_t total = 0;
        for (uint32_t times : seen[byte]) {
            total += times;
        }
        uint64_t bestCost = total * 8;
        unsigned best = 0;
        uint64_t inSet = 0;
        for (unsigned n = 1; n <= 32 && seen[byte][order[n - 1]] > 0; ++n) {
            inSet += seen[byte][order[n - 1]];
            // A follower in the set costs a flag bit and its index, another byte 9 bits, and each
            // set entry 8 bits in the header. Ten repeats of one follower cost 10 * 2 + 8 = 28
            // bits instead of 80.
            uint64_t cost = inSet * (1 + IndexBits(n)) + (total - inSet) * 9 + n * 8;
            if (cost < bestCost) {
                bestCost = cost;
                best = n;
            }
        }
        followers.count[byte] = best;
        std::copy(order.begin(), order.begin() + best, followers.set[byte].begin());
    }
    return followers;
}

}  // namespace

Bytes Reduce(const Bytes& data, int factor) {
    Bytes inner = Runs(data, factor);
    Followers followers = ChooseFollowers(inner);
    BitWriter out;
    // The sets are written from byte 255 down to 0, each as a 6-bit count and its members.
    for (unsigned byte = 256; byte-- > 0;) {
        out.Put(followers.count[byte], 6);
        for (unsigned i = 0; i < followers.count[byte]; ++i) {
            out.Put(followers.set[byte][i], 8);
        }
    }
    uint8_t last = 0;
    for (uint8_t byte : inner) {
        unsigned count = followers.count[last];
        const auto& set = followers.set[last];
        auto found = std::find(set.begin(), set.begin() + count, byte);
        if (count > 0 && found != set.begin() + count) {
            out.Put(0, 1);
            out.Put(static_cast<uint32_t>(found - set.begin()), IndexBits(count));
        } else {
            // After a byte with an empty set there is no flag bit, only the 8 plain bits.
            if (count > 0) {
                out.Put(1, 1);
            }
            out.Put(byte, 8);
        }
        last = byte;
    }
    return out.Take();
}

}  // namespace encoders
