// unzip.exe on archives that other archivers wrote: every file written with
// the size and CRC its archive gives, as Python's zipfile lists them.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "decode.h"
#include "process.h"
#include "unzipexe.h"

using namespace kerneltest;

namespace {

// What an archive should yield, without names, so that differences in their encoding or letter
// case do not matter. Equal files stay as repeated pairs.
struct Listed {
    std::vector<std::pair<uint64_t, uint32_t>> files;  // size and CRC, sorted
    bool encrypted = false;
    bool decodable = true;
};

// Python prints one line per file, so "5 907060870 8 0" is a file of 5 bytes with that CRC, method
// 8 and no flags. Folders are left out, as WrittenFiles counts none either.
Listed ListWithPython(const std::string& archive) {
    ProgramRun run = RunProgram(
        {"python3", "-c",
         "import sys, zipfile\n"
         "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
         "    if not i.is_dir(): print(i.file_size, i.CRC, i.compress_type, i.flag_bits)\n",
         archive},
        {});
    // An ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(run.status, 0) << run.output;
    Listed listed;
    std::istringstream lines(run.output);
    uint64_t size;
    uint32_t crc;
    unsigned method, flags;
    while (lines >> size >> crc >> method >> flags) {
        listed.files.emplace_back(size, crc);
        // Bit 0 of the flags marks an encrypted entry. One such entry, or one method this build
        // cannot decode, settles the matter for the whole archive.
        listed.encrypted = listed.encrypted || (flags & 1);
        listed.decodable = listed.decodable && unzip::CanDecode(static_cast<uint16_t>(method));
    }
    std::sort(listed.files.begin(), listed.files.end());
    return listed;
}

// The CRC is computed afresh from the bytes on disk, so it can be compared with the one the
// archive gives. Sorting makes the order of the folder walk irrelevant.
std::vector<std::pair<uint64_t, uint32_t>> WrittenFiles(const std::string& folder) {
    std::vector<std::pair<uint64_t, uint32_t>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            std::string bytes = ReadFile(entry.path());
            files.emplace_back(bytes.size(), crc32(0, reinterpret_cast<const Bytef*>(bytes.data()),
                                                   static_cast<uInt>(bytes.size())));
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Refused whatever this build decodes: the last parts of split archives,
// and one whose names climb out with backslashes.
const std::map<std::string, int> kRefused = {
    {"Infozip.nocomp.multi.zip", 81},
    {"WinZip26.nocomp.multi.zip", 81},
    {"Zip.Evil.zip", 11},
};

TEST_F(UnzipExeTest, ArchivesOfOtherArchiversExtractWithEveryCrcRight) {
    const std::string corpus = ZIP_CORPUS;
    if (!fs::is_directory(corpus)) {
        GTEST_SKIP() << "no archives of other archivers in " << corpus;
    }
    env.Set("PM_DRIVES", "d=" + corpus + ";e=" + target);
    std::vector<std::string> archives;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        if (entry.path().extension() == ".zip") {
            archives.push_back(entry.path().filename());
        }
    }
    std::sort(archives.begin(), archives.end());
    // A missing corpus skips the test, but one without archives fails it, as nothing would have
    // been checked.
    ASSERT_FALSE(archives.empty());
    for (const std::string& archive : archives) {
        SCOPED_TRACE(archive);
        // Files left from the previous archive would be counted as this one's.
        fs::remove_all(target);
        MakeFolders(target);
        Listed listed = ListWithPython(corpus + "/" + archive);
        auto refused = kRefused.find(archive);
        // The fixed refusals go first: Zip.Evil.zip must give 11 whatever its methods. Otherwise
        // one encrypted or undecodable file makes it 81.
        int expected = refused != kRefused.end()               ? refused->second
                       : listed.encrypted || !listed.decodable ? 81
                                                               : 0;
        RunResult result = UnzipExe("d:\\" + archive);
        EXPECT_EQ(result.status, expected) << result.errors;
        if (expected == 0) {
            EXPECT_EQ(WrittenFiles(target), listed.files);
        } else {
            // A refusal comes before any writing, so even the files that could be decoded must be
            // absent.
            EXPECT_TRUE(TreeBelow(target).empty());
        }
    }
}

}  // namespace
