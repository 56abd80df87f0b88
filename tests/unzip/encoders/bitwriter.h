// Bits packed from the lowest bit of each byte up.
#pragma once

#include <cstdint>
#include <vector>

namespace encoders {

class BitWriter {
  public:
    void Put(uint32_t value, unsigned bits) {
        for (unsigned i = 0; i < bits; ++i) {
            if (count_ == 0) {
                bytes_.push_back(0);
            }
            bytes_.back() |= static_cast<uint8_t>(((value >> i) & 1) << count_);
            count_ = (count_ + 1) & 7;
        }
    }
    // A code whose first bit is its highest.
    void PutCode(uint32_t code, unsigned bits) {
        for (unsigned i = bits; i-- > 0;) {
            Put((code >> i) & 1, 1);
        }
    }
    void Align() { count_ = 0; }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

  private:
    std::vector<uint8_t> bytes_;
    unsigned count_ = 0;
};

}  // namespace encoders
