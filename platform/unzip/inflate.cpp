// Deflate, by zlib's raw inflate. One stream serves every entry, reset in
// between, so that a kit of small files allocates its state once.
#include <zlib.h>

#include "decode.h"

namespace unzip {
namespace {

z_stream* Stream() {
    static z_stream stream{};
    static bool ready = inflateInit2(&stream, -MAX_WBITS) == Z_OK;
    if (!ready) {
        return nullptr;
    }
    inflateReset(&stream);
    return &stream;
}

}  // namespace

Decoded Inflate(EntrySource& in, ByteSink& out, uint64_t size) {
    z_stream* stream = Stream();
    if (!stream) {
        return Decoded::Damaged;
    }
    uint8_t* buffer = OutputBuffer::Get();
    uint64_t done = 0;
    stream->avail_in = 0;
    bool full = false;  // what is decoded may not all have been handed out
    for (;;) {
        if (stream->avail_in == 0 && !full) {
            ArchiveFile::View view = in.Next();
            if (view.size == 0) {
                return Decoded::Truncated;
            }
            stream->next_in = const_cast<Bytef*>(view.data);
            stream->avail_in = static_cast<uInt>(view.size);
        }
        stream->next_out = buffer;
        stream->avail_out = OutputBuffer::kSize;
        int result = inflate(stream, Z_NO_FLUSH);
        size_t produced = OutputBuffer::kSize - stream->avail_out;
        full = stream->avail_out == 0;
        if ((result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) ||
            produced > size - done) {
            return Decoded::Damaged;
        }
        out.Write(buffer, produced);
        done += produced;
        if (result == Z_STREAM_END) {
            return done == size ? Decoded::Done : Decoded::Damaged;
        }
    }
}

}  // namespace unzip
