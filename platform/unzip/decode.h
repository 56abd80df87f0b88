// Decoding one entry's data with the decoder of its method.
#pragma once

#include <cstdint>

#include "archivefile.h"
#include "entry.h"
#include "methods/methods.h"

namespace unzip {

// The compressed bytes of one entry, handed on from the archive's window
// without a copy where the decoder can take them so.
class EntrySource : public ByteSource {
  public:
    EntrySource(ArchiveFile& file, uint64_t offset, uint64_t size)
        : file_(file), offset_(offset), left_(size) {}
    // The next bytes, valid until the next call; none at the end of the
    // entry's data. Throws Failure (51) when the file ends first.
    ArchiveFile::View Next(size_t most = ArchiveFile::kWindow);
    size_t Read(uint8_t* data, size_t size) override;
    uint64_t left() const { return left_; }

  private:
    ArchiveFile& file_;
    uint64_t offset_;
    uint64_t left_;
};

bool CanDecode(uint16_t method);
// Exactly entry.size bytes to out, or Damaged or Truncated.
Decoded Decode(const Entry& entry, EntrySource& in, ByteSink& out);

// The decoders of the methods a library is made for, one file each.
Decoded Inflate(EntrySource& in, ByteSink& out, uint64_t size);      // 8
Decoded Bunzip2(EntrySource& in, ByteSink& out, uint64_t size);      // 12
Decoded UnLzma(EntrySource& in, ByteSink& out, uint64_t size);       // 14
Decoded UnXz(EntrySource& in, ByteSink& out, uint64_t size);         // 95
Decoded UnZstd(EntrySource& in, ByteSink& out, uint64_t size);       // 93
Decoded UnPpmd(const Entry& entry, EntrySource& in, ByteSink& out);  // 98

// A buffer for decoded bytes, shared by the decoders of this process.
struct OutputBuffer {
    static constexpr size_t kSize = 256 * 1024;
    static uint8_t* Get();
};

}  // namespace unzip
