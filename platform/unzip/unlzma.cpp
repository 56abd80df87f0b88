// LZMA and XZ, by liblzma. An LZMA entry starts with the version of the
// writer's SDK and the coder's properties; the stream that follows may or
// may not end with an end marker, and is read to the entry's size either way.
#include <lzma.h>

#include <algorithm>

#include "codecs.h"
#include "decode.h"

namespace unzip {
namespace {

// Runs the decoder over the rest of the entry's data.
Decoded Run(lzma_stream& stream, EntrySource& in, ByteSink& out, uint64_t size) {
    uint8_t* buffer = OutputBuffer::Get();
    uint64_t done = 0;
    for (;;) {
        lzma_action action = LZMA_RUN;
        if (stream.avail_in == 0) {
            ArchiveFile::View view = in.Next();
            stream.next_in = view.data;
            stream.avail_in = view.size;
            action = view.size == 0 ? LZMA_FINISH : LZMA_RUN;
        }
        stream.next_out = buffer;
        stream.avail_out = OutputBuffer::kSize;
        lzma_ret result = UNZIP_CODEC(kLibLzma, lzma_code)(&stream, action);
        size_t produced = OutputBuffer::kSize - stream.avail_out;
        if (produced > size - done) {
            return Decoded::Damaged;
        }
        out.Write(buffer, produced);
        done += produced;
        if (result == LZMA_STREAM_END) {
            return done == size ? Decoded::Done : Decoded::Damaged;
        }
        if (result == LZMA_BUF_ERROR && action == LZMA_FINISH) {
            return Decoded::Truncated;
        }
        if (result != LZMA_OK) {
            return Decoded::Damaged;
        }
    }
}

class Stream {
  public:
    ~Stream() { UNZIP_CODEC(kLibLzma, lzma_end)(&stream); }
    lzma_stream stream = LZMA_STREAM_INIT;
};

}  // namespace

Decoded UnLzma(EntrySource& in, ByteSink& out, uint64_t size) {
    uint8_t header[9];
    for (size_t got = 0; got < sizeof header;) {
        size_t read = in.Read(header + got, sizeof header - got);
        if (read == 0) {
            return Decoded::Truncated;
        }
        got += read;
    }
    if (header[2] != 5 || header[3] != 0) {
        return Decoded::Damaged;
    }
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (UNZIP_CODEC(kLibLzma, lzma_properties_decode)(&filters[0], nullptr, header + 4, 5) !=
        LZMA_OK) {
        return Decoded::Damaged;
    }
    auto* options = static_cast<lzma_options_lzma*>(filters[0].options);
    // References never reach past the entry's start, so a dictionary larger
    // than the entry would only cost memory.
    options->dict_size =
        static_cast<uint32_t>(std::clamp<uint64_t>(size, LZMA_DICT_SIZE_MIN, options->dict_size));
    options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    options->ext_size_low = static_cast<uint32_t>(size);
    options->ext_size_high = static_cast<uint32_t>(size >> 32);
    filters[0].id = LZMA_FILTER_LZMA1EXT;
    Stream coder;
    lzma_ret ready = UNZIP_CODEC(kLibLzma, lzma_raw_decoder)(&coder.stream, filters);
    free(options);
    if (ready != LZMA_OK) {
        return Decoded::Damaged;
    }
    return Run(coder.stream, in, out, size);
}

Decoded UnXz(EntrySource& in, ByteSink& out, uint64_t size) {
    Stream coder;
    if (UNZIP_CODEC(kLibLzma, lzma_stream_decoder)(&coder.stream, UINT64_MAX, LZMA_CONCATENATED) !=
        LZMA_OK) {
        return Decoded::Damaged;
    }
    return Run(coder.stream, in, out, size);
}

}  // namespace unzip
