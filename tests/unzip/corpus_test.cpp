// The entries of other archivers' archives in the methods decoded here,
// checked against the CRC their archive gives.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "streams.h"
#include "zipwalk.h"

using namespace methodstest;
using encoders::ReadZip;
using encoders::ZipEntry;

namespace {

// The test fails when the archive yields a different number of decodable entries, so this count
// also catches entries that are silently passed over.
struct CorpusCase {
    const char* archive;
    int entries;  // of the methods below
};

bool Decoded(uint16_t method) {
    return (method >= 1 && method <= 6) || method == 9;
}

Method MethodOf(uint16_t method) {
    switch (method) {
        case 1:
            return Method::Shrink;
        case 6:
            return Method::Implode;
        case 9:
            return Method::Deflate64;
        default:
            // Methods 2 to 5 count up from Reduce1, so 4 gives the enumerator two after it. This
            // relies on the Reduce enumerators being consecutive and on Decoded having filtered
            // out other numbers.
            return static_cast<Method>(static_cast<int>(Method::Reduce1) + method - 2);
    }
}

class CorpusTest : public ::testing::TestWithParam<CorpusCase> {};

TEST_P(CorpusTest, EveryEntryHasItsCrc) {
    std::string path = std::string(CORPUS_DIR) + "/" + GetParam().archive;
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        GTEST_SKIP() << "no " << path << ": the archives of other zip writers are not here";
    }
    int decoded = 0;
    for (const ZipEntry& entry : ReadZip(path)) {
        if (!Decoded(entry.method)) {
            continue;
        }
        SCOPED_TRACE(entry.name);
        ++decoded;
        // Each entry is decoded with unlimited reads, then 1 and 7 bytes at a time, so that codes
        // get split across reads.
        for (size_t piece : {SIZE_MAX, size_t{1}, size_t{7}}) {
            Bytes out;
            ASSERT_EQ(
                Decode(MethodOf(entry.method), entry.data, entry.size, out, entry.flags, piece),
                unzip::Decoded::Done)
                << "read " << piece << " bytes at a time";
            ASSERT_EQ(out.size(), entry.size);
            EXPECT_EQ(Crc32(out), entry.crc);
        }
    }
    // Without this, an archive with no entry in these methods would pass untested.
    EXPECT_EQ(decoded, GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(
    Archives, CorpusTest,
    ::testing::Values(CorpusCase{"Zip.shrink.zip", 2}, CorpusCase{"Zip.reduce1.zip", 3},
                      CorpusCase{"Zip.reduce2.zip", 3}, CorpusCase{"Zip.reduce3.zip", 3},
                      CorpusCase{"Zip.reduce4.zip", 3}, CorpusCase{"Zip.implode.zip", 2},
                      CorpusCase{"Zip.deflate64.zip", 3}),
    [](const auto& info) {
        std::string name = info.param.archive;
        // Drops "Zip." and ".zip", 8 characters together: "Zip.shrink.zip" becomes "shrink". A
        // test name may not contain dots.
        name = name.substr(4, name.size() - 8);
        return name;
    });

}  // namespace
