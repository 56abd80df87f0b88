/*
 * Runs a decoder over bytes in memory: Decode feeds it from a source that may read in pieces,
 * gathers its output in a sink and hands back both bytes and result.
 */
#include "streams.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace methodstest {

Bytes ToBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

size_t MemorySource::Read(uint8_t* data, size_t size) {
    // Ten bytes with a piece of 4 come as 4, 4, 2, then 0.
    size_t part = std::min({size, piece_, bytes_.size() - next_});
    if (part > 0) {
        std::memcpy(data, bytes_.data() + next_, part);
    }
    next_ += part;
    return part;
}

unzip::Decoded Decode(Method method, const Bytes& in, uint64_t size, Bytes& out, uint16_t flags,
                      size_t piece) {
    MemorySource source(in, piece);
    MemorySink sink;
    unzip::Decoded result;
    switch (method) {
        case Method::Shrink:
            result = unzip::Unshrink(source, sink, size);
            break;
        case Method::Implode:
            result = unzip::Explode(source, sink, size, flags);
            break;
        case Method::Deflate64:
            result = unzip::Inflate64(source, sink, size);
            break;
        default:
            // Relies on Reduce1 to Reduce4 being consecutive: Reduce3 gives 3 - 1 + 1 = 3.
            result =
                unzip::Unreduce(source, sink, size,
                                static_cast<int>(method) - static_cast<int>(Method::Reduce1) + 1);
            break;
    }
    // Handed over whatever the result, so that a test can check what a failed decoder wrote.
    out = std::move(sink.bytes);
    return result;
}

uint32_t Crc32(const Bytes& bytes) {
    return static_cast<uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}

}  // namespace methodstest
