// The decoders of the methods that libraries decode, on streams made here:
// whole, empty, cut short, damaged, and with a size that is not theirs.
#include <bzlib.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <lzma.h>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "archivefile.h"
#include "decode.h"
#include "tempdir.h"

namespace {

using Bytes = std::string;
using unzip::Decoded;

// Text and bytes of every value, as a kit holds them, over several of the
// decoders' buffers.
Bytes Mixed(size_t size) {
    Bytes data;
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    uint32_t state = 12345;
    while (data.size() < size) {
        state = state * 1103515245 + 12345;
        // About one step in three adds the 34-byte line, which gives the compressors repeats to
        // find; the others add a single byte that is hard to predict. The last step may overshoot
        // by up to 33 bytes, which the resize cuts off.
        if ((state >> 16) % 3 == 0) {
            data += "LIBPATH=.;C:\\VOK\\DLL;C:\\OS2\\DLL;\r\n";
        } else {
            data += static_cast<char>(state >> 24);
        }
    }
    data.resize(size);
    return data;
}

Bytes Deflated(const Bytes& data) {
    z_stream s{};
    // Negative window bits make zlib write a raw deflate stream without its own header and
    // checksum, which is the form a zip entry holds.
    deflateInit2(&s, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    // The bound depends on the settings just given to the stream, so it is asked for after
    // deflateInit2. With that much room a single call with Z_FINISH completes the stream.
    Bytes out(deflateBound(&s, data.size()), '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

Bytes Bzipped(const Bytes& data) {
    // Room for bzip2's worst case, one percent more than the input plus 600 bytes: 300000 bytes
    // get 303600. The size variable passes this capacity in and brings the compressed length back.
    Bytes out(data.size() + data.size() / 100 + 600, '\0');
    unsigned size = static_cast<unsigned>(out.size());
    BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char*>(data.data()),
                             static_cast<unsigned>(data.size()), 9, 0, 0);
    out.resize(size);
    return out;
}

// As a zip entry has it: the SDK's version, the properties' size and the
// properties, then the raw stream with its end marker.
Bytes Lzma(const Bytes& data) {
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    // A dictionary of 1 MiB spans even the largest input used here, 700000 bytes.
    options.dict_size = 1 << 20;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    uint8_t props[5];
    lzma_properties_encode(&filters[0], props);
    lzma_stream s = LZMA_STREAM_INIT;
    EXPECT_EQ(lzma_raw_encoder(&s, filters), LZMA_OK);
    Bytes out(data.size() + data.size() / 2 + 1024, '\0');
    s.next_in = reinterpret_cast<const uint8_t*>(data.data());
    s.avail_in = data.size();
    s.next_out = reinterpret_cast<uint8_t*>(out.data());
    s.avail_out = out.size();
    // LZMA_OK means there is more to do. The end of the stream is reported with another code,
    // which ends the loop, as an error would.
    while (lzma_code(&s, LZMA_FINISH) == LZMA_OK) {
    }
    out.resize(s.total_out);
    lzma_end(&s);
    // The explicit length 4 keeps the closing zero byte, at which a plain C string would stop.
    // With the 5 property bytes the header is 9 bytes long.
    return Bytes("\x09\x14\x05\x00", 4) + Bytes(reinterpret_cast<char*>(props), 5) + out;
}

Bytes Xz(const Bytes& data) {
    Bytes out(lzma_stream_buffer_bound(data.size()), '\0');
    // The encoder takes this as the position to write at and moves it on, so it must start at 0
    // and ends as the stream's length.
    size_t size = 0;
    lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr,
                            reinterpret_cast<const uint8_t*>(data.data()), data.size(),
                            reinterpret_cast<uint8_t*>(out.data()), &size, out.size());
    out.resize(size);
    return out;
}

Bytes Zstd(const Bytes& data) {
    Bytes out(ZSTD_compressBound(data.size()), '\0');
    out.resize(ZSTD_compress(out.data(), out.size(), data.data(), data.size(), 19));
    return out;
}

// Takes what a decoder writes and fails the test past the stated size.
class Collected : public unzip::ByteSink {
  public:
    explicit Collected(uint64_t limit) : limit_(limit) {}
    void Write(const uint8_t* data, size_t size) override {
        // A failed ASSERT leaves only this method: the excess bytes are dropped and the test is
        // marked as failed, but the decoder carries on and Run still returns its result.
        ASSERT_LE(bytes.size() + size, limit_) << "written past the entry's size";
        bytes.append(reinterpret_cast<const char*>(data), size);
    }
    Bytes bytes;

  private:
    uint64_t limit_;
};

// The number goes into the entry as its method, and compress builds a matching stream, so a new
// row in the table is picked up by the tests that loop over it.
struct Method {
    const char* name;
    uint16_t number;
    std::function<Bytes(const Bytes&)> compress;
};

const Method kMethods[] = {
    {"stored", 0, [](const Bytes& d) { return d; }},
    {"deflate", 8, Deflated},
    {"bzip2", 12, Bzipped},
    {"LZMA", 14, Lzma},
    {"Zstandard", 93, Zstd},
    {"XZ", 95, Xz},
};

class Decoders : public ::testing::Test {
  protected:
    // Decodes stream as the entry's data, the archive holding nothing else.
    Decoded Run(uint16_t method, const Bytes& stream, uint64_t size, Bytes* out = nullptr) {
        std::string path = folder_ / "entry";
        // The same file is used for each call. Opening it with "wb" empties it first, so a short
        // stream is not followed by the tail of a longer one.
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(stream.data(), 1, stream.size(), file);
        std::fclose(file);
        int fd = open(path.c_str(), O_RDONLY);
        unzip::ArchiveFile archive(fd);
        unzip::EntrySource source(archive, 0, stream.size());
        unzip::Entry entry;
        entry.method = method;
        // The stated size need not be the true one: tests pass a wrong size on purpose, and the
        // sink holds the decoder to the same number.
        entry.size = size;
        entry.packed = stream.size();
        Collected sink(size);
        Decoded decoded = unzip::Decode(entry, source, sink);
        close(fd);
        if (out) {
            *out = sink.bytes;
        }
        return decoded;
    }

    TempDir folder_;
};

TEST_F(Decoders, EachMethodDecodesWholeStreamsOfAnySize) {
    for (const Method& m : kMethods) {
        for (size_t size : {size_t{0}, size_t{1}, size_t{1000}, size_t{700000}}) {
            SCOPED_TRACE(std::string(m.name) + ", " + std::to_string(size) + " bytes");
            Bytes data = Mixed(size);
            Bytes decoded;
            EXPECT_EQ(Run(m.number, m.compress(data), size, &decoded), Decoded::Done);
            // Comparing to a bool keeps a failure from printing up to 700000 bytes of binary data.
            EXPECT_EQ(decoded == data, true);
        }
    }
}

// Broken streams end in Damaged or Truncated, never with more bytes than
// the entry's size.
TEST_F(Decoders, BrokenStreamsAreDamagedOrTruncated) {
    const Bytes data = Mixed(300000);
    for (const Method& m : kMethods) {
        SCOPED_TRACE(m.name);
        Bytes stream = m.compress(data);
        Bytes garbled = stream;
        for (size_t i = 0; i < 16 && i < garbled.size(); ++i) {
            // Inverting changes every one of these bytes whatever its value, so the start of the
            // stream is certain to differ.
            garbled[i] = static_cast<char>(~garbled[i]);
        }
        // Stored data has no structure that changed bytes could violate, so this check leaves it
        // out.
        if (m.number != 0) {
            EXPECT_EQ(Run(m.number, garbled, data.size()), Decoded::Damaged);
        }
        Decoded cut = Run(m.number, stream.substr(0, stream.size() / 2), data.size());
        EXPECT_TRUE(cut == Decoded::Truncated || cut == Decoded::Damaged);
        // The stream holds 300000 bytes but the entry states 299999. The decoder has to report the
        // surplus, and the sink fails the test if the extra byte is written.
        EXPECT_EQ(Run(m.number, stream, data.size() - 1), Decoded::Damaged);
        // Here the stream ends one byte before the stated 300001, which may count as missing input
        // or as a wrong size.
        Decoded longer = Run(m.number, stream, data.size() + 1);
        EXPECT_TRUE(longer == Decoded::Truncated || longer == Decoded::Damaged);
    }
}

TEST_F(Decoders, ConcatenatedStreamsAreOneEntry) {
    const Bytes first = Mixed(5000), second = Mixed(7000);
    for (const Method& m : kMethods) {
        // The bzip2, Zstandard and XZ formats allow streams to follow one another. The entry
        // states the sum, 12000 bytes, so a decoder that stops after the first stream falls short.
        if (m.number == 12 || m.number == 93 || m.number == 95) {
            SCOPED_TRACE(m.name);
            Bytes decoded;
            EXPECT_EQ(Run(m.number, m.compress(first) + m.compress(second),
                          first.size() + second.size(), &decoded),
                      Decoded::Done);
            EXPECT_EQ(decoded == first + second, true);
        }
    }
}

TEST_F(Decoders, LzmaEntriesNeedTheirHeader) {
    Bytes stream = Lzma(Mixed(100));
    // Six bytes end inside the 9-byte header, before the properties are complete.
    EXPECT_EQ(Run(14, stream.substr(0, 6), 100), Decoded::Truncated);
    Bytes otherProperties = stream;
    // Byte 2 is the low byte of the properties' size. It says 4 instead of 5 while the rest stays
    // intact, so the header alone must lead to Damaged.
    otherProperties[2] = 4;
    EXPECT_EQ(Run(14, otherProperties, 100), Decoded::Damaged);
}

TEST_F(Decoders, UnknownMethodsAreNotDecodable) {
    // The numbers lie between and beyond the methods in the table, up to the largest that 16 bits
    // hold.
    for (uint16_t method : {7, 10, 19, 97, 99, 65535}) {
        EXPECT_FALSE(unzip::CanDecode(method)) << method;
    }
}

}  // namespace
