#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/cfg.h"
#include "files.h"

namespace {

using Lines = std::vector<std::string>;

// Builds a document from file lines and directives through its own file
// interface, merges, and returns the file lines.
Lines Merge(const Lines& file, const Lines& directives, std::string dir, int times = 1) {
    TempDir folder;
    std::string name = folder / "config.sys";
    WriteBytes(name, CrLfText(file));
    ConfigSys doc;
    // Copied, because LoadModifyLine takes a writable pointer and the originals are compared
    // below.
    for (std::string directive : directives) {
        doc.LoadModifyLine(&directive[0]);
    }
    EXPECT_EQ(doc.Load(&name[0]), 0);
    // Each further round works on the lines the round before it left behind.
    for (int i = 0; i < times; ++i) {
        EXPECT_EQ(doc.Modify(&dir[0]), 0);
    }
    // Merging must not use up or alter the directives; a second round needs them again.
    EXPECT_EQ(DirectiveLines(doc), directives);
    return FileLines(doc);
}

struct MergeCase {
    const char* name;
    Lines file;
    Lines directives;
    Lines merged;
};

void PrintTo(const MergeCase& c, std::ostream* out) {
    *out << c.name;
}

class MergeRules : public testing::TestWithParam<MergeCase> {};

TEST_P(MergeRules, ChangeTheFileLinesAsTheDirectivesSay) {
    EXPECT_EQ(Merge(GetParam().file, GetParam().directives, "D:\\"), GetParam().merged);
}

// The key is compared as a prefix without regard to case, so SET PATH also extends SET PATHS=1,
// but not SET DPATH or a line with a leading blank. A semicolon goes in unless the line already
// ends in one, so "; " becomes "; ;". Only the first letter of the kind counts: NEW works as N,
// while small n and p do nothing. Equals signs before the kind and line feeds before the text are
// skipped, and the text ends at the next line feed.
INSTANTIATE_TEST_SUITE_P(
    Examples, MergeRules,
    testing::Values(
        MergeCase{"NewLineAtTheEnd",
                  {"A", "B"},
                  {"N=SET LIBRARY_PATH=%Ivok/lib"},
                  {"A", "B", "SET LIBRARY_PATH=D:/vok/lib"}},
        MergeCase{"NewLineKeepsFurtherEquals", {}, {"N=SET A=B=C"}, {"SET A=B=C"}},
        MergeCase{"EqualLinesAreAddedAgain", {"REM X"}, {"N=REM X"}, {"REM X", "REM X"}},
        MergeCase{"PathGetsASeparator",
                  {"SET PATH=E:\\OS2"},
                  {"P=SET PATH=%ivok\\bin"},
                  {"SET PATH=E:\\OS2;D:\\vok\\bin"}},
        MergeCase{"PathEndingInSeparator",
                  {"SET PATH=E:\\OS2;"},
                  {"P=SET PATH=%ivok\\bin"},
                  {"SET PATH=E:\\OS2;D:\\vok\\bin"}},
        MergeCase{"PathEndingInBlank",
                  {"SET PATH=E:\\OS2; "},
                  {"P=SET PATH=%ivok\\bin"},
                  {"SET PATH=E:\\OS2; ;D:\\vok\\bin"}},
        MergeCase{"KeyIgnoresCaseAndLineKeepsIt",
                  {"set path=e:\\os2"},
                  {"P=SET PATH=%ivok\\bin"},
                  {"set path=e:\\os2;D:\\vok\\bin"}},
        MergeCase{"OnlyTheFirstMatchingLine",
                  {"SET PATH=A", "SET PATH=B"},
                  {"P=SET PATH=%ivok\\bin"},
                  {"SET PATH=A;D:\\vok\\bin", "SET PATH=B"}},
        MergeCase{"LeadingBlankPreventsAMatch",
                  {" SET PATH=E:\\OS2"},
                  {"P=SET PATH=%ivok\\bin"},
                  {" SET PATH=E:\\OS2"}},
        MergeCase{"EmptyLineIsPassedOver",
                  {"", "LIBPATH=."},
                  {"P=LIBPATH=%ivok\\dll"},
                  {"", "LIBPATH=.;D:\\vok\\dll"}},
        MergeCase{"KeyMatchesALongerName",
                  {"SET PATHS=1"},
                  {"P=SET PATH=%ivok\\bin"},
                  {"SET PATHS=1;D:\\vok\\bin"}},
        MergeCase{
            "KeyIsNoInfix", {"SET DPATH=E:\\"}, {"P=SET PATH=%ivok\\bin"}, {"SET DPATH=E:\\"}},
        MergeCase{"PathExtendsALineAddedBefore",
                  {},
                  {"N=LIBPATH=.", "P=LIBPATH=%ivok\\dll"},
                  {"LIBPATH=.;D:\\vok\\dll"}},
        MergeCase{"PathValueKeepsFurtherEquals", {"SET X=1"}, {"P=SET X=a=b"}, {"SET X=1;a=b"}},
        MergeCase{"OtherKindsDoNothing",
                  {"SET PATH=E:\\"},
                  {"X=SET PATH=1", "n=REM", "p=SET PATH=1", "NEW=REM kind is N"},
                  {"SET PATH=E:\\", "REM kind is N"}},
        MergeCase{"LeadingEqualsAreSkipped", {}, {"==N=REM A"}, {"REM A"}},
        MergeCase{"OutsideTheSyntaxDoNothing",
                  {"SET PATH=E:\\"},
                  {"", "N=", "N", "=", "P=", "P=SET PATH", "P=SET PATH=", "P===", "N=\n"},
                  {"SET PATH=E:\\"}},
        MergeCase{"TextEndsAtItsFirstLineFeed",
                  {"SET PATH=E:\\"},
                  {"N=\n\nREM A\nignored", "P=SET PATH=\nD:\\x\nignored"},
                  {"SET PATH=E:\\;D:\\x", "REM A"}}),
    [](const testing::TestParamInfo<MergeCase>& info) { return info.param.name; });

TEST(Merge, TwiceAddsEveryLineAndValueTwice) {
    // Nothing checks whether a value or line is already there: round one makes E:\;D:\vok\bin, and
    // round two appends the same value again.
    Lines merged = Merge({"SET PATH=E:\\"}, {"N=REM VOK", "P=SET PATH=%ivok\\bin"}, "D:\\", 2);
    EXPECT_EQ(merged, (Lines{"SET PATH=E:\\;D:\\vok\\bin;D:\\vok\\bin", "REM VOK", "REM VOK"}));
}

TEST(Merge, PlaceholdersExpandWithTheDirectory) {
    // A percent sign takes the next character with it, and an unknown pair vanishes: %%i loses %%
    // and leaves i, and the lone sign in 100% is dropped. The directory goes in without an added
    // separator, so D:\TOOLS and vok join as D:\TOOLSvok.
    struct {
        const char* text;
        const char* dir;
        const char* expanded;
    } cases[] = {
        {"%ivok\\bin", "D:\\", "D:\\vok\\bin"},
        {"%Ivok/lib", "D:\\", "D:/vok/lib"},
        {"%%", "D:\\", ""},
        {"%x", "D:\\", ""},
        {"%%i", "D:\\", "i"},
        {"100%", "D:\\", "100"},
        {"%ivok\\bin", "D:\\TOOLS", "D:\\TOOLSvok\\bin"},
        {"%I;%i", "E:\\A\\B\\", "E:/A/B/;E:\\A\\B\\"},
        {"a%ib", "", "ab"},
    };
    for (const auto& c : cases) {
        // A text that expands to nothing still counts: N=%% adds an empty line, whereas a bare N=
        // in the table above adds none.
        EXPECT_EQ(Merge({}, {std::string("N=") + c.text}, c.dir), Lines{c.expanded})
            << c.text << " with " << c.dir;
        // The same text as a value: the semicolon is added even when the expansion is empty, so %%
        // turns K=1 into K=1; with nothing after it.
        EXPECT_EQ(Merge({"K=1"}, {std::string("P=K=") + c.text}, c.dir),
                  Lines{std::string("K=1;") + c.expanded})
            << c.text << " with " << c.dir;
    }
}

TEST(Merge, LongExpansionsAreNeverCut) {
    // The directory is 399 characters long and goes in twice per directive, so the finished lines
    // reach 819 and 1032 characters and a short fixed buffer would show as a cut.
    std::string dir = std::string(398, 'd') + "\\";
    std::string text = "SET VOK_INCLUDE=" + std::string(200, 'i') + ";%Ivok/include";
    std::string slashed = std::string(398, 'd') + "/";
    Lines merged =
        Merge({"LIBPATH=."}, {"N=" + text + ";%Ivok/x", "P=LIBPATH=%ivok\\dll;%ivok"}, dir);
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0], "LIBPATH=.;" + dir + "vok\\dll;" + dir + "vok");
    EXPECT_EQ(merged[1], "SET VOK_INCLUDE=" + std::string(200, 'i') + ";" + slashed +
                             "vok/include;" + slashed + "vok/x");
}

TEST(BeginWith, ExtendsOnlyALineThatBeginsWithTheKey) {
    // The key needs no equals sign after it, so a bare LIBPATH is extended, but a line shorter
    // than the key is not. 0xE9 and 0xC9 differ by 0x20 just as a and A do, yet must not match:
    // case is ignored for ASCII letters only.
    struct {
        const char* line;
        const char* key;
        int result;
        const char* after;
    } cases[] = {
        {"LIBPATH=.", "libpath", 1, "LIBPATH=.;D:\\x"},
        {"libpath=.;", "LIBPATH", 1, "libpath=.;D:\\x"},
        {"LIBPATH", "LIBPATH", 1, "LIBPATH;D:\\x"},
        {"LIB", "LIBPATH", 0, "LIB"},
        {"", "", 0, ""},
        {"\xE9PATH=", "\xC9PATH", 0, "\xE9PATH="},
    };
    for (const auto& c : cases) {
        String line(c.line);
        // The value expands with the directory to D:\x before it is added.
        std::string key = c.key, value = "%ix", dir = "D:\\";
        EXPECT_EQ(BeginWith(&line, &key[0], &value[0], &dir[0]), c.result) << c.line;
        EXPECT_STREQ(line.GetChar(), c.after);
        // The key is passed as a writable pointer, so this makes sure the comparison did not
        // change its case in place.
        EXPECT_EQ(key, c.key);
    }
}

}  // namespace
