// Greedy matching over a hash chain of 3-byte prefixes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace encoders {

struct Match {
    size_t length = 0;  // 0: none found
    size_t distance = 0;
};

class MatchFinder {
  public:
    MatchFinder(const std::vector<uint8_t>& data, size_t window, size_t minimum, size_t maximum);
    // The longest match at position at that ends by end, then at is
    // entered in the chains.
    Match Find(size_t at, size_t end = SIZE_MAX);
    // Enters positions without looking for a match there.
    void Skip(size_t at);

  private:
    uint32_t Hash(size_t at) const;

    const std::vector<uint8_t>& data_;
    size_t window_, minimum_, maximum_;
    std::vector<int64_t> head_;
    std::vector<int64_t> previous_;
};

}  // namespace encoders
