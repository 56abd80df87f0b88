/*
 * Loads and saves real files in a temporary folder and checks the two lists that a ConfigSys keeps
 * apart: the lines read from a file and the directives handed in one by one. A load that succeeds
 * replaces the first list and leaves the second as it was; a load that fails leaves the first list
 * empty. Saving writes the file lines, with CR LF after each, and no directives. Byte tables drive
 * the round trips, and the later tests cover refused paths, the size bound and copying of the
 * caller's buffer.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/cfg.h"
#include "files.h"
#include "pm/dos.h"

namespace {

struct RoundTrip {
    const char* name;
    std::string file;
    std::vector<std::string> lines;
    // The exact bytes expected on disk, which differ from the input wherever a line end was
    // missing or was a bare LF.
    std::string saved;
};

// googletest finds this by argument type and prints the case's name instead of dumping its bytes,
// which run to thousands for the long lines.
void PrintTo(const RoundTrip& c, std::ostream* out) {
    *out << c.name;
}

class ConfigRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(ConfigRoundTrip, LoadsTheLinesAndSavesThemWithCrLf) {
    TempDir folder;
    std::string in = folder / "config.sys";
    std::string out = folder / "config.vok";
    WriteBytes(in, GetParam().file);
    ConfigSys doc;
    // Handed in before the load, so the checks below show both that loading keeps it and that
    // saving does not write it.
    char directive[] = "N=SET NEVER=WRITTEN";
    doc.LoadModifyLine(directive);

    EXPECT_EQ(doc.Load(&in[0]), 0);
    EXPECT_EQ(FileLines(doc), GetParam().lines);
    EXPECT_EQ(doc.Save(&out[0]), 0);
    EXPECT_EQ(ReadBytes(out), GetParam().saved);
    EXPECT_EQ(DirectiveLines(doc), std::vector<std::string>{directive});
}

// Repeats the alphabet, so a piece lost or doubled at a buffer's edge shifts the letters after it:
// Long(28) ends in "zab".
std::string Long(std::size_t length) {
    std::string line;
    for (std::size_t i = 0; i < length; ++i) {
        line += static_cast<char>('a' + i % 26);
    }
    return line;
}

// CR belongs to the line end just when LF follows it, so "A\r" stays a line of two characters and
// is saved as "A\r\r\n". The byte 0x1A is dropped as the very last byte of the file and kept
// anywhere else, even alone on a line.
INSTANTIATE_TEST_SUITE_P(
    TextFiles, ConfigRoundTrip,
    testing::Values(
        RoundTrip{"CrLf", "A\r\nB\r\n", {"A", "B"}, "A\r\nB\r\n"},
        RoundTrip{"NoFinalLineEnd", "A\r\nB", {"A", "B"}, "A\r\nB\r\n"},
        RoundTrip{"LfOnly", "A\nB\n", {"A", "B"}, "A\r\nB\r\n"},
        RoundTrip{"LoneCrInsideALine", "A\rB\r\nC\r\n", {"A\rB", "C"}, "A\rB\r\nC\r\n"},
        RoundTrip{"CrAtTheVeryEnd", "A\r", {"A\r"}, "A\r\r\n"},
        RoundTrip{"FinalEndOfFileMark", "A\r\nB\r\n\x1a", {"A", "B"}, "A\r\nB\r\n"},
        RoundTrip{"InnerEndOfFileMark",
                  "A\x1a\r\n\x1a\r\nB\x1a",
                  {"A\x1a", "\x1a", "B"},
                  "A\x1a\r\n\x1a\r\nB\r\n"},
        RoundTrip{"OnlyTheEndOfFileMark", "\x1a", {}, ""},
        RoundTrip{"EmptyLinesStay",
                  "\r\nA\r\n\r\n\nB\r\n\r\n",
                  {"", "A", "", "", "B", ""},
                  "\r\nA\r\n\r\n\r\nB\r\n\r\n"},
        RoundTrip{"NoBytes", "", {}, ""},
        RoundTrip{
            "HighBytes", "REM \xE9\xFF\x80\r\n", {"REM \xE9\xFF\x80"}, "REM \xE9\xFF\x80\r\n"},
        RoundTrip{
            "LineOf1999", Long(1999) + "\r\nB\r\n", {Long(1999), "B"}, Long(1999) + "\r\nB\r\n"},
        RoundTrip{"LineOf5000",
                  "A\r\n" + Long(5000) + "\r\n",
                  {"A", Long(5000)},
                  "A\r\n" + Long(5000) + "\r\n"}),
    [](const testing::TestParamInfo<RoundTrip>& info) { return info.param.name; });

TEST(ConfigLoad, ReplacesTheFileLinesOfTheLastLoadOnly) {
    TempDir folder;
    std::string first = folder / "first";
    std::string second = folder / "second";
    WriteBytes(first, "ONE\r\nTWO\r\n");
    WriteBytes(second, "THREE\r\n");
    ConfigSys doc;
    char directive[] = "P=LIBPATH=%ivok\\dll";
    doc.LoadModifyLine(directive);
    doc.Load(&first[0]);
    doc.Load(&second[0]);
    // ONE and TWO are gone, while the directive, older than both loads, is still there.
    EXPECT_EQ(FileLines(doc), std::vector<std::string>{"THREE"});
    EXPECT_EQ(DirectiveLines(doc), std::vector<std::string>{directive});
}

TEST(ConfigLoad, FailureLeavesNoFileLines) {
    TempDir folder;
    std::string good = folder / "good";
    std::string zero = folder / "zero";
    WriteBytes(good, "KEEP\r\n");
    // The length 8 is spelled out because building the string from the literal alone would stop at
    // the zero byte after B.
    WriteBytes(zero, std::string("A\r\nB\0C\r\n", 8));
    const std::pair<std::string, int> unreadable[] = {
        {folder / "missing", ERROR_FILE_NOT_FOUND},
        {folder / "missing/below", ERROR_FILE_NOT_FOUND},
        {folder / "", ERROR_NOT_A_FILE},
        {zero, ERROR_INVALID_DATA}};
    // Each pair is copied, which makes name a mutable string, so &name[0] is no pointer to const.
    for (auto [name, why] : unreadable) {
        ConfigSys doc;
        // Fills the document first, so that an empty list afterwards proves that the failed load
        // dropped the old lines.
        ASSERT_EQ(doc.Load(&good[0]), 0);
        EXPECT_EQ(doc.Load(&name[0]), why) << name;
        EXPECT_TRUE(FileLines(doc).empty()) << name;
    }
}

// Only a regular file of a sensible size is read, and the open never waits
// on a FIFO or follows a link into a device.
TEST(ConfigLoad, ReadsOnlyARegularFileWithinTheBound) {
    TempDir folder;
    std::string good = (folder / "good");
    WriteBytes(good, "KEEP\r\n");
    std::string fifo = (folder / "fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::string zeroLink = (folder / "zero-link");
    ASSERT_EQ(symlink("/dev/zero", zeroLink.c_str()), 0);
    std::string goodLink = (folder / "good-link");
    ASSERT_EQ(symlink("good", goodLink.c_str()), 0);
    std::string tooLarge = (folder / "too-large");
    // One byte over the bound; the end of the test loads a file of exactly the bound.
    WriteBytes(tooLarge, std::string(ConfigSys::kMaxFileBytes + 1, 'x'));
    const std::pair<std::string, int> refused[] = {
        {fifo, ERROR_NOT_A_FILE},        {zeroLink, ERROR_NOT_A_FILE},
        {"/dev/zero", ERROR_NOT_A_FILE}, {goodLink, ERROR_NOT_A_FILE},
        {folder / "", ERROR_NOT_A_FILE}, {tooLarge, ERROR_FILE_TOO_LARGE}};
    for (auto [name, why] : refused) {
        // Each path is tried in a child process: if the load blocks, alarm kills the child after
        // ten seconds and the test fails instead of hanging. Exit code 0 needs both the expected
        // error and an empty list.
        EXPECT_EXIT(
            {
                alarm(10);
                ConfigSys doc;
                doc.Load(&good[0]);
                std::_Exit(doc.Load(&name[0]) == why && FileLines(doc).empty() ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << name;
    }
    std::string largest = (folder / "largest");
    WriteBytes(largest, std::string(ConfigSys::kMaxFileBytes, 'x'));
    ConfigSys doc;
    ASSERT_EQ(doc.Load(&largest[0]), 0);
    ASSERT_EQ(FileLines(doc).size(), 1u);
    EXPECT_EQ(FileLines(doc)[0].size(), static_cast<std::size_t>(ConfigSys::kMaxFileBytes));
}

TEST(ConfigDirectives, AreCopiedInTheOrderHandedIn) {
    ConfigSys doc;
    // One buffer serves three calls and is overwritten after each, so the document must hold its
    // own copies. An empty directive counts as a line too. "changed" with its terminator fills the
    // eight bytes exactly.
    char buffer[8] = "X";
    doc.LoadModifyLine(buffer);
    buffer[0] = '\0';
    doc.LoadModifyLine(buffer);
    std::strcpy(buffer, "Y");
    doc.LoadModifyLine(buffer);
    std::strcpy(buffer, "changed");
    EXPECT_EQ(DirectiveLines(doc), (std::vector<std::string>{"X", "", "Y"}));
    EXPECT_TRUE(FileLines(doc).empty());
}

TEST(ConfigSave, EmptyDocumentWritesNoBytes) {
    TempDir folder;
    std::string out = folder / "config.vok";
    // Old content makes sure that the empty result comes from the save and not from a file that
    // was never there.
    WriteBytes(out, "OLD\r\n");
    ConfigSys doc;
    EXPECT_EQ(doc.Save(&out[0]), 0);
    EXPECT_EQ(ReadBytes(out), "");
}

}  // namespace
