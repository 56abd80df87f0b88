// The decoders of the compression methods that unzip.exe reads itself. Each
// one is a bounded stream function: it pulls an entry's compressed bytes
// from a source that ends where the entry's data ends, pushes exactly the
// bytes it decodes to a sink, and never reads past its source nor writes
// more than the entry's stated size.
#pragma once

#include <cstddef>
#include <cstdint>

namespace unzip {

// The compressed bytes of one entry, and nothing after them.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Up to size bytes into data; 0 only at the end of the entry's data.
    // A failed read throws the reader's Failure.
    virtual size_t Read(uint8_t* data, size_t size) = 0;
};

// Where the decoded bytes go (the file being written, its CRC).
class ByteSink {
  public:
    virtual ~ByteSink() = default;
    // A failed write throws the writer's Failure.
    virtual void Write(const uint8_t* data, size_t size) = 0;
};

enum class Decoded {
    Done,       // exactly `size` bytes were decoded and written
    Damaged,    // the stream breaks the method's rules
    Truncated,  // the source ended before `size` bytes were decoded
};

// size is the entry's uncompressed size from the central directory.
Decoded Unshrink(ByteSource& in, ByteSink& out, uint64_t size);                 // method 1
Decoded Unreduce(ByteSource& in, ByteSink& out, uint64_t size, int factor);     // 2-5: factor 1-4
Decoded Explode(ByteSource& in, ByteSink& out, uint64_t size, uint16_t flags);  // 6: bits 1, 2
Decoded Inflate64(ByteSource& in, ByteSink& out, uint64_t size);                // 9

}  // namespace unzip
