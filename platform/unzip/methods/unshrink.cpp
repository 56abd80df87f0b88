// Shrunk data: LZW with codes of 9 to 13 bits, where the compressor says
// when the code size grows (256, 1) and when the table drops its leaves
// (256, 2); freed codes are used again from the lowest up.
#include <algorithm>
#include <cstring>
#include <memory>

#include "bitreader.h"
#include "methods.h"
#include "window.h"

namespace unzip {

namespace {

constexpr unsigned kFirstSize = 9;
constexpr unsigned kLastSize = 13;
constexpr unsigned kCodes = 1u << kLastSize;
constexpr uint16_t kControl = 256;
constexpr uint16_t kFirstFree = 257;
constexpr uint16_t kFree = 0xffff;  // a parent that marks a code unused
constexpr uint16_t kRoot = kControl;

class Unshrinker {
  public:
    Unshrinker(ByteSource& source, ByteSink& sink, uint64_t size)
        : in_(source), out_(sink, 1, size) {
        for (unsigned code = 0; code < 256; ++code) {
            parent_[code] = kRoot;
            byte_[code] = static_cast<uint8_t>(code);
        }
        for (unsigned code = 256; code < kCodes; ++code) {
            parent_[code] = kFree;
        }
    }

    Decoded Run() {
        Decoded result = Codes();
        out_.Flush();
        return result;
    }

  private:
    Decoded Codes() {
        if (out_.Left() == 0) {
            return Decoded::Done;
        }
        uint32_t previous;
        if (!in_.Read(size_, previous)) {
            return Decoded::Truncated;
        }
        if (previous >= 256) {
            return Decoded::Damaged;
        }
        out_.Put(static_cast<uint8_t>(previous));
        while (out_.Left() > 0) {
            uint32_t code;
            if (!in_.Read(size_, code)) {
                return Decoded::Truncated;
            }
            if (code == kControl) {
                Decoded control = Control();
                if (control != Decoded::Done) {
                    return control;
                }
                continue;
            }
            uint16_t added = NextFree();
            size_t length;
            const uint8_t* string;
            if (parent_[code] != kFree) {
                string = String(code, length);
            } else if (code == added) {
                // The code being defined now: the previous string and its
                // own first byte.
                string = String(previous, length);
                if (string) {
                    stack_[kCodes] = string[0];
                    ++length;
                }
            } else {
                return Decoded::Damaged;
            }
            if (!string) {
                return Decoded::Damaged;
            }
            Emit(string, length);
            if (added < kCodes) {
                // A code dropped since still names its slot, as the
                // compressor sees it.
                parent_[added] = static_cast<uint16_t>(previous);
                byte_[added] = string[0];
                search_ = added + 1;
            }
            previous = code;
        }
        return Decoded::Done;
    }

    Decoded Control() {
        uint32_t what;
        if (!in_.Read(size_, what)) {
            return Decoded::Truncated;
        }
        if (what == 1 && size_ < kLastSize) {
            ++size_;
        } else if (what == 2) {
            DropLeaves();
        } else {
            return Decoded::Damaged;
        }
        return Decoded::Done;
    }

    void DropLeaves() {
        bool parent[kCodes] = {};
        for (unsigned code = kFirstFree; code < kCodes; ++code) {
            if (parent_[code] < kCodes) {
                parent[parent_[code]] = true;
            }
        }
        for (unsigned code = kFirstFree; code < kCodes; ++code) {
            if (!parent[code]) {
                parent_[code] = kFree;
            }
        }
        search_ = kFirstFree;
    }

    uint16_t NextFree() {
        while (search_ < kCodes && parent_[search_] != kFree) {
            ++search_;
        }
        return static_cast<uint16_t>(search_);
    }

    // The string of a code, built back from its last byte along its
    // parents at the end of the stack; null when it runs into a dropped
    // code, or loops.
    const uint8_t* String(uint32_t code, size_t& length) {
        uint8_t* end = stack_.get() + kCodes;
        uint8_t* at = end;
        while (code != kRoot) {
            if (at == stack_.get() || parent_[code] == kFree) {
                return nullptr;
            }
            *--at = byte_[code];
            code = parent_[code];
        }
        length = static_cast<size_t>(end - at);
        return at;
    }

    void Emit(const uint8_t* string, size_t length) {
        length = static_cast<size_t>(std::min<uint64_t>(length, out_.Left()));
        while (length > 0) {
            size_t room;
            uint8_t* to = out_.Room(length, room);
            std::memcpy(to, string, room);
            out_.Wrote(room);
            string += room;
            length -= room;
        }
    }

    BitReader in_;
    Window out_;
    unsigned size_ = kFirstSize;
    unsigned search_ = kFirstFree;
    uint16_t parent_[kCodes];
    uint8_t byte_[kCodes];
    // A string, and one byte more after it.
    std::unique_ptr<uint8_t[]> stack_{new uint8_t[kCodes + 1]};
};

}  // namespace

Decoded Unshrink(ByteSource& in, ByteSink& out, uint64_t size) {
    auto shrunk = std::make_unique<Unshrinker>(in, out, size);
    return shrunk->Run();
}

}  // namespace unzip
