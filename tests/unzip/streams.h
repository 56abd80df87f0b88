// Sources and sinks in memory for the decoders' tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "methods.h"

namespace methodstest {

using Bytes = std::vector<uint8_t>;

Bytes ToBytes(const std::string& text);

// Hands the bytes out at most `piece` at a time, so that a decoder meets
// the ends of the source's reads everywhere; counts what it handed out.
class MemorySource : public unzip::ByteSource {
  public:
    explicit MemorySource(const Bytes& bytes, size_t piece = SIZE_MAX)
        : bytes_(bytes), piece_(piece) {}
    size_t Read(uint8_t* data, size_t size) override;
    size_t Taken() const { return next_; }

  private:
    const Bytes& bytes_;
    size_t piece_;
    size_t next_ = 0;
};

class MemorySink : public unzip::ByteSink {
  public:
    void Write(const uint8_t* data, size_t size) override {
        bytes.insert(bytes.end(), data, data + size);
    }
    Bytes bytes;
};

enum class Method { Shrink, Reduce1, Reduce2, Reduce3, Reduce4, Implode, Deflate64 };

// Runs the decoder of a method (implode with its flags).
unzip::Decoded Decode(Method method, const Bytes& in, uint64_t size, Bytes& out, uint16_t flags = 0,
                      size_t piece = SIZE_MAX);

uint32_t Crc32(const Bytes& bytes);

}  // namespace methodstest
