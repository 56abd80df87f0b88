// bzip2, by libbz2; streams one after another make one entry, as parallel
// compressors write them.
#include <bzlib.h>

#include "codecs.h"
#include "decode.h"

namespace unzip {

Decoded Bunzip2(EntrySource& in, ByteSink& out, uint64_t size) {
    bz_stream stream{};
    auto init = UNZIP_CODEC(kLibBz2, BZ2_bzDecompressInit);
    auto decompress = UNZIP_CODEC(kLibBz2, BZ2_bzDecompress);
    auto end = UNZIP_CODEC(kLibBz2, BZ2_bzDecompressEnd);
    if (init(&stream, 0, 0) != BZ_OK) {
        return Decoded::Damaged;
    }
    uint8_t* buffer = OutputBuffer::Get();
    uint64_t done = 0;
    Decoded outcome = Decoded::Truncated;
    bool full = false;  // what is decoded may not all have been handed out
    for (;;) {
        // A full output buffer may leave decoded bytes inside libbz2, so it is called again before
        // new input is sought. Otherwise the entry's data could be found used up and the loop left
        // as Truncated with output still pending.
        if (stream.avail_in == 0 && !full) {
            ArchiveFile::View view = in.Next();
            if (view.size == 0) {
                break;
            }
            stream.next_in = const_cast<char*>(reinterpret_cast<const char*>(view.data));
            stream.avail_in = static_cast<unsigned>(view.size);
        }
        stream.next_out = reinterpret_cast<char*>(buffer);
        stream.avail_out = OutputBuffer::kSize;
        int result = decompress(&stream);
        size_t produced = OutputBuffer::kSize - stream.avail_out;
        full = stream.avail_out == 0;
        // done never passes size, so the subtraction cannot wrap, and output beyond the stated
        // size is refused before it is written.
        if ((result != BZ_OK && result != BZ_STREAM_END) || produced > size - done) {
            outcome = Decoded::Damaged;
            break;
        }
        out.Write(buffer, produced);
        done += produced;
        if (result == BZ_STREAM_END) {
            // Reaching the stated size ends the entry, whatever input is left. A stream that ends
            // short of it is Damaged when no input remains; otherwise the rest must be a further
            // stream.
            if (done == size || (stream.avail_in == 0 && in.left() == 0)) {
                outcome = done == size ? Decoded::Done : Decoded::Damaged;
                break;
            }
            end(&stream);
            // The unread input belongs to the next stream, so its place and length are carried
            // across the reset of the structure.
            unsigned left = stream.avail_in;
            char* next = stream.next_in;
            stream = bz_stream{};
            if (init(&stream, 0, 0) != BZ_OK) {
                return Decoded::Damaged;
            }
            stream.next_in = next;
            stream.avail_in = left;
        }
    }
    end(&stream);
    return outcome;
}

}  // namespace unzip
