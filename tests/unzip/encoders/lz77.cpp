/*
 * Finds earlier copies of the bytes at a position by walking back through the positions whose
 * first three bytes share its hash, newest first. The head table holds the newest position of each
 * hash, and each position links to the one before it, with -1 as the end. Callers enter positions
 * in rising order and once each, through Find or Skip, since a position entered twice in a row
 * would link to itself.
 */
#include "lz77.h"

#include <algorithm>

namespace encoders {

namespace {
constexpr unsigned kHashBits = 15;
constexpr int kChain = 64;
}  // namespace

MatchFinder::MatchFinder(const std::vector<uint8_t>& data, size_t window, size_t minimum,
                         size_t maximum)
    : data_(data),
      window_(window),
      minimum_(minimum),
      maximum_(maximum),
      head_(1u << kHashBits, -1),
      previous_(data.size(), -1) {}

uint32_t MatchFinder::Hash(size_t at) const {
    uint32_t key = data_[at] | (data_[at + 1] << 8) | (data_[at + 2] << 16);
    return (key * 2654435761u) >> (32 - kHashBits);
}

void MatchFinder::Skip(size_t at) {
    if (at + 3 <= data_.size()) {
        uint32_t hash = Hash(at);
        previous_[at] = head_[hash];
        head_[hash] = static_cast<int64_t>(at);
    }
}

Match MatchFinder::Find(size_t at, size_t end) {
    Match best;
    end = std::min(end, data_.size());
    if (at + 3 > end) {
        Skip(at);
        return best;
    }
    size_t limit = std::min(maximum_, end - at);
    int64_t candidate = head_[Hash(at)];
    for (int tries = 0; candidate >= 0 && tries < kChain; ++tries) {
        size_t distance = at - static_cast<size_t>(candidate);
        // Candidates only get farther away along the chain, so the rest are outside the window
        // too.
        if (distance > window_) {
            break;
        }
        size_t length = 0;
        while (length < limit && data_[candidate + length] == data_[at + length]) {
            ++length;
        }
        if (length > best.length) {
            best = {length, distance};
            if (length == limit) {
                break;
            }
        }
        candidate = previous_[candidate];
    }
    // Entered only after the search, or the first candidate would be the position itself at
    // distance 0.
    Skip(at);
    if (best.length < minimum_) {
        best = {};
    }
    return best;
}

}  // namespace encoders
