/*
 * Picks a decoder by the entry's method number and supplies it with the entry's packed bytes.
 * EntrySource walks those bytes through the archive's window, so a view must be used up before the
 * next is taken. Stored data goes from that window to the sink with no buffer between.
 */
#include "decode.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "status.h"

namespace unzip {

ArchiveFile::View EntrySource::Next(size_t most) {
    if (left_ == 0) {
        return {nullptr, 0};
    }
    // most must be above zero while bytes are left, since an empty view is taken to mean that the
    // file has ended.
    ArchiveFile::View view =
        file_.Bytes(offset_, static_cast<size_t>(std::min<uint64_t>(left_, most)));
    if (view.size == 0) {
        throw Failure{kTruncated, "damaged: it ends early"};
    }
    // A view may be shorter than asked, so both move by what came, and offset_ + left_ stays the
    // end of the entry's data.
    offset_ += view.size;
    left_ -= view.size;
    return view;
}

size_t EntrySource::Read(uint8_t* data, size_t size) {
    ArchiveFile::View view = Next(size);
    if (view.size > 0) {
        std::memcpy(data, view.data, view.size);
    }
    return view.size;
}

uint8_t* OutputBuffer::Get() {
    static std::unique_ptr<uint8_t[]> buffer(new uint8_t[kSize]);
    return buffer.get();
}

namespace {

Decoded Copy(EntrySource& in, ByteSink& out, uint64_t size) {
    // Stored data is as long packed as unpacked, so a mismatch is refused before a byte is
    // written.
    if (in.left() != size) {
        return Decoded::Damaged;
    }
    for (ArchiveFile::View view = in.Next(); view.size > 0; view = in.Next()) {
        out.Write(view.data, view.size);
    }
    return Decoded::Done;
}

}  // namespace

// Keep this list equal to the cases in Decode, which answers Damaged for a method it has no case
// for.
bool CanDecode(uint16_t method) {
    switch (method) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 8:
        case 9:
        case 12:
        case 14:
        case 20:
        case 93:
        case 95:
        case 98:
            return true;
        default:
            return false;
    }
}

Decoded Decode(const Entry& entry, EntrySource& in, ByteSink& out) {
    switch (entry.method) {
        case 0:
            return Copy(in, out, entry.size);
        case 1:
            return Unshrink(in, out, entry.size);
        case 2:
        case 3:
        case 4:
        case 5:
            // Methods 2 to 5 become 1 to 4 here.
            return Unreduce(in, out, entry.size, entry.method - 1);
        case 6:
            return Explode(in, out, entry.size, entry.flags);
        case 8:
            return Inflate(in, out, entry.size);
        case 9:
            return Inflate64(in, out, entry.size);
        case 12:
            return Bunzip2(in, out, entry.size);
        case 14:
            return UnLzma(in, out, entry.size);
        case 20:  // Zstandard's number before 93 was given to it
        case 93:
            return UnZstd(in, out, entry.size);
        case 95:
            return UnXz(in, out, entry.size);
        case 98:
            return UnPpmd(entry, in, out);
        default:
            return Decoded::Damaged;
    }
}

}  // namespace unzip
