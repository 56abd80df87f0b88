// LZW as the shrink decoder reads it: codes of the current size, 256 1 to
// grow it, 256 2 to drop the table's leaves once it is full, and each new
// string in the lowest free code.
#include <memory>
#include <unordered_map>

#include "bitwriter.h"
#include "encoders.h"

namespace encoders {

namespace {

constexpr unsigned kCodes = 8192;
constexpr uint16_t kFree = 0xffff;
constexpr uint16_t kRoot = 256;

class Shrinker {
  public:
    explicit Shrinker(unsigned maxCode) : maxCode_(maxCode) {
        for (unsigned code = 0; code < kCodes; ++code) {
            parent_[code] = code < 256 ? kRoot : kFree;
        }
    }

    Bytes Run(const Bytes& data) {
        if (data.empty()) {
            return {};
        }
        uint32_t current = data[0];
        for (size_t i = 1; i < data.size(); ++i) {
            auto child = children_.find(Key(current, data[i]));
            if (child != children_.end()) {
                current = child->second;
                continue;
            }
            Emit(current);
            Define(current, data[i]);
            current = data[i];
        }
        Emit(current);
        return out_.Take();
    }

  private:
    static uint32_t Key(uint32_t parent, uint8_t byte) { return (parent << 8) | byte; }

    void Emit(uint32_t code) {
        while (code >= (1u << size_)) {
            out_.Put(256, size_);
            out_.Put(1, size_);
            ++size_;
        }
        out_.Put(code, size_);
    }

    // What the decoder adds when it reads the code after the one just
    // emitted: that code's string and the byte that follows it.
    void Define(uint32_t code, uint8_t byte) {
        if (NextFree() >= maxCode_) {
            out_.Put(256, size_);
            out_.Put(2, size_);
            DropLeaves();
        }
        uint32_t slot = NextFree();
        if (slot >= maxCode_) {
            return;
        }
        parent_[slot] = static_cast<uint16_t>(code);
        byte_[slot] = byte;
        children_[Key(code, byte)] = static_cast<uint16_t>(slot);
        search_ = slot + 1;
    }

    uint32_t NextFree() {
        while (search_ < kCodes && parent_[search_] != kFree) {
            ++search_;
        }
        return search_;
    }

    void DropLeaves() {
        std::vector<bool> parent(kCodes);
        for (unsigned code = 257; code < kCodes; ++code) {
            if (parent_[code] < kCodes) {
                parent[parent_[code]] = true;
            }
        }
        for (unsigned code = 257; code < kCodes; ++code) {
            if (!parent[code] && parent_[code] != kFree) {
                children_.erase(Key(parent_[code], byte_[code]));
                parent_[code] = kFree;
            }
        }
        search_ = 257;
    }

    unsigned maxCode_;
    unsigned size_ = 9;
    uint32_t search_ = 257;
    uint16_t parent_[kCodes];
    uint8_t byte_[kCodes] = {};
    std::unordered_map<uint32_t, uint16_t> children_;
    BitWriter out_;
};

}  // namespace

Bytes Shrink(const Bytes& data, unsigned maxCode) {
    auto shrinker = std::make_unique<Shrinker>(maxCode);
    return shrinker->Run(data);
}

}  // namespace encoders
