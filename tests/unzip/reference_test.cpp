// The table-driven decoders of Deflate64 and implode against the plain
// ones, on the same streams: 7-Zip's, the test encoders', the corpus's,
// whole and cut short.
#include "reference.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "encoders.h"
#include "process.h"
#include "streams.h"
#include "tempdir.h"
#include "zipwalk.h"

using namespace methodstest;
using unzip::Decoded;

namespace {

// A packed entry, with the size it unpacks to. The flags matter only to implode, which takes its
// window and number of trees from them.
struct Stream {
    std::string name;
    Method method;
    uint16_t flags;
    Bytes data;
    uint64_t size;
};

// Any method but Deflate64 goes to Explode, so a Stream must be one of the two.
Decoded ReferenceDecode(const Stream& stream, const Bytes& data, uint64_t size, Bytes& out) {
    return stream.method == Method::Deflate64 ? reference::Inflate64(data, size, out)
                                              : reference::Explode(data, size, stream.flags, out);
}

// Both decoders must finish the whole stream with equal output, and both must call the cut ones
// Truncated. The data must not be empty, as its size less one is used as a length.
void ExpectSame(const Stream& stream) {
    SCOPED_TRACE(stream.name);
    Bytes fast, plain;
    Decoded result = Decode(stream.method, stream.data, stream.size, fast, stream.flags);
    EXPECT_EQ(result, Decoded::Done);
    EXPECT_EQ(ReferenceDecode(stream, stream.data, stream.size, plain), result);
    EXPECT_TRUE(fast == plain);
    for (size_t keep : {stream.data.size() / 3, stream.data.size() - 1}) {
        Bytes cut(stream.data.begin(), stream.data.begin() + keep);
        EXPECT_EQ(Decode(stream.method, cut, stream.size, fast, stream.flags), Decoded::Truncated)
            << "cut to " << keep;
        EXPECT_EQ(ReferenceDecode(stream, cut, stream.size, plain), Decoded::Truncated);
        // The decoders may stop at different points of a cut stream. The fast one may have put out
        // less, but what it has must be the start of the plain one's output; if it has more, the
        // lengths differ and the check fails.
        EXPECT_TRUE(std::equal(fast.begin(), fast.end(), plain.begin(),
                               plain.begin() + std::min(fast.size(), plain.size())));
    }
}

// The name goes into a shell command as it is, so it must be a plain word.
bool HaveProgram(const std::string& name) {
    return RunProgram({"sh", "-c", "command -v " + name}, {}).status == 0;
}

TEST(ReferenceTest, DeflateOf7Zip) {
    if (!HaveProgram("7z")) {
        GTEST_SKIP() << "no 7z (Debian's p7zip-full) to make Deflate64 streams with";
    }
    TempDir folder("deflate64");
    std::vector<std::string> command = {"7z", "a", "-tzip", "-mm=Deflate64", "-mx=9", "d64.zip"};
    // One size is tiny, one just over the 64K window and one several windows long. The size is
    // also the seed, so each run packs the same data.
    for (size_t size : {size_t{10}, size_t{70000}, size_t{300000}}) {
        Bytes data = encoders::MixedData(size, static_cast<uint32_t>(size));
        std::string name = "mixed" + std::to_string(size);
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before 7z reads it.
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(size));
        command.push_back(name);
    }
    ASSERT_EQ(RunProgram(command, {}, folder.path()).status, 0);
    for (const encoders::ZipEntry& entry : encoders::ReadZip(folder / "d64.zip")) {
        // 9 is the zip number of Deflate64. An entry that was packed any other way would test
        // nothing here.
        ASSERT_EQ(entry.method, 9);
        ExpectSame({entry.name, Method::Deflate64, 0, entry.data, entry.size});
        Bytes out;
        Decode(Method::Deflate64, entry.data, entry.size, out);
        // Two decoders could agree on a wrong output, so it is also held against the checksum from
        // the archive.
        EXPECT_EQ(Crc32(out), entry.crc);
    }
}

TEST(ReferenceTest, StreamsOfTheEncoders) {
    Bytes data = encoders::MixedData(150000, 99);
    ExpectSame({"deflate64", Method::Deflate64, 0, encoders::Deflate64Fixed(data), data.size()});
    // The four ways to combine the two implode flags: 2 for the larger window, 4 for the literal
    // tree.
    for (uint16_t flags : {0, 2, 4, 6}) {
        ExpectSame({"implode " + std::to_string(flags), Method::Implode, flags,
                    encoders::Implode(data, flags), data.size()});
    }
}

TEST(ReferenceTest, CorpusArchives) {
    int compared = 0;
    for (const char* archive : {"Zip.deflate64.zip", "Zip.implode.zip"}) {
        std::string path = std::string(CORPUS_DIR) + "/" + archive;
        // One missing archive skips the whole test, since the count at the end needs both.
        if (access(path.c_str(), R_OK) != 0) {
            GTEST_SKIP() << "no " << path << ": the archives of other zip writers are not here";
        }
        for (const encoders::ZipEntry& entry : encoders::ReadZip(path)) {
            if (entry.method == 9 || entry.method == 6) {
                ExpectSame({entry.name, entry.method == 9 ? Method::Deflate64 : Method::Implode,
                            entry.flags, entry.data, entry.size});
                ++compared;
            }
        }
    }
    // Guards against a pass in which few or no entries were compared.
    EXPECT_EQ(compared, 5);
}

}  // namespace
