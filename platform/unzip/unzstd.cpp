// Zstandard, by libzstd: frames one after another make one entry.
#include <zstd.h>

#include "codecs.h"
#include "decode.h"

namespace unzip {

Decoded UnZstd(EntrySource& in, ByteSink& out, uint64_t size) {
    auto isError = UNZIP_CODEC(kLibZstd, ZSTD_isError);
    auto decompress = UNZIP_CODEC(kLibZstd, ZSTD_decompressStream);
    static ZSTD_DCtx* context = UNZIP_CODEC(kLibZstd, ZSTD_createDCtx)();
    if (!context ||
        isError(UNZIP_CODEC(kLibZstd, ZSTD_DCtx_reset)(context, ZSTD_reset_session_only))) {
        return Decoded::Damaged;
    }
    uint8_t* buffer = OutputBuffer::Get();
    uint64_t done = 0;
    size_t pending = 1;  // 0 once a frame has ended and nothing follows yet
    ZSTD_inBuffer input{nullptr, 0, 0};
    bool full = false;  // what is decoded may not all have been handed out
    for (;;) {
        if (input.pos == input.size && !full) {
            ArchiveFile::View view = in.Next();
            if (view.size == 0) {
                return pending != 0 ? Decoded::Truncated
                                    : (done == size ? Decoded::Done : Decoded::Damaged);
            }
            input = ZSTD_inBuffer{view.data, view.size, 0};
        }
        ZSTD_outBuffer output{buffer, OutputBuffer::kSize, 0};
        pending = decompress(context, &output, &input);
        full = output.pos == output.size;
        if (isError(pending) || output.pos > size - done) {
            return Decoded::Damaged;
        }
        out.Write(buffer, output.pos);
        done += output.pos;
    }
}

}  // namespace unzip
