// The built-in setup script, checked byte for byte and as the loader sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "catalogue.h"
#include "config/cfg.h"
#include "files.h"
#include "resources/setup_script.h"

namespace {

using Lines = std::vector<std::string>;

const int kRequired = 7;
const int kOptional = 21;
// Fifteen N= lines followed by four P= lines; the tests below rely on that split at index 15.
const int kDirectives = 19;

std::string Script() {
    // The size is passed explicitly, so the copy does not depend on a terminating zero.
    return std::string(reinterpret_cast<const char*>(kSetupScript), kSetupScriptSize);
}

// Splits at CR LF; every CR must start a CR LF and every LF end one.
Lines SplitCrLf(const std::string& bytes) {
    Lines lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t cr = bytes.find('\r', start);
        EXPECT_NE(cr, std::string::npos) << "no CR LF after byte " << start;
        // ASSERT macros cannot be used in a function that returns a value, so the loop is left by
        // hand. Text after the last CR is reported and not returned.
        if (cr == std::string::npos) {
            break;
        }
        // If the CR is the last byte, the index equals the size, where std::string yields a zero
        // character, so this fails as a check and does not read out of range.
        EXPECT_EQ(bytes[cr + 1], '\n') << "CR without LF at byte " << cr;
        lines.push_back(bytes.substr(start, cr - start));
        start = cr + 2;
    }
    return lines;
}

// Returns the count lines after the header at that index. The range must lie inside lines; SetUp
// makes sure of it by asserting the total first.
Lines Section(const Lines& lines, int header, int count) {
    return Lines(lines.begin() + header + 1, lines.begin() + header + 1 + count);
}

// Dividing by 1024.0 keeps the fraction: 1572864 bytes give "1.50 Mb".
std::string Megabytes(ulong32 bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f Mb", bytes / 1024.0 / 1024.0);
    return text;
}

// The search resumes one character after each hit, so overlapping matches count separately.
int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class BuiltInScript : public testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests may index lines
        // without checks of their own.
        ASSERT_EQ(Script().size(), 2506u);
        lines = SplitCrLf(Script());
        // 1 + 7 + 1 + 21 + 1 + 19 = 50 lines.
        ASSERT_EQ(lines.size(), 1u + kRequired + 1 + kOptional + 1 + kDirectives);
    }
    // This name hides the catalogue class inside the fixture, which is why the tests write
    // ::Packages for the class.
    Lines Packages(int header, int count) { return Section(lines, header, count); }

    Lines lines;
    // Index 8, after header 0 and seven required lines. The directive header follows at 8 + 1 + 21
    // = 30 and is initialised from this member, so the two must stay in this order.
    const int optionalHeader = 1 + kRequired;
    const int directiveHeader = optionalHeader + 1 + kOptional;
};

TEST_F(BuiltInScript, HasItsShape) {
    std::size_t longest = 0;
    for (const std::string& line : lines) {
        EXPECT_FALSE(line.empty());
        // SplitCrLf looks only for CR, so a lone LF would end up inside a line and is caught here.
        EXPECT_EQ(line.find('\n'), std::string::npos);
        longest = std::max(longest, line.size());
    }
    EXPECT_EQ(longest, 116u);
    EXPECT_EQ(lines[0], "[required=7]");
    EXPECT_EQ(lines[optionalHeader], "[optional=21]");
    EXPECT_EQ(lines[directiveHeader], "[config.sys=19]");
    int headers = std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) { return line[0] == '['; });
    EXPECT_EQ(headers, 3);
}

TEST_F(BuiltInScript, PackageLinesStayWithinTheirFields) {
    // The file name may hold neither separator, while the description may contain an equals sign
    // but no semicolon.
    const std::regex form("([0-9]+)=([^=;]+)=([^;]+);([yn])");
    std::vector<std::size_t> names, descriptions;
    int longRequired = 0, longOptional = 0, selected = 0;
    // Called once for each package section; the vectors and counters outside collect over both
    // calls. An ASSERT in here leaves only the lambda, not the test.
    auto check = [&](const Lines& section, bool required) {
        for (const std::string& line : section) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(line, m, form)) << line;
            EXPECT_LE(line.size(), 199u);
            // Sizes stay below 2^31, so each one would also fit a signed 32-bit number.
            EXPECT_LT(std::stoull(m[1]), 1ull << 31);
            EXPECT_EQ(m[2].str().substr(m[2].length() - 4), ".zip");
            names.push_back(m[2].length());
            descriptions.push_back(m[3].length());
            (required ? longRequired : longOptional) += m[3].length() > 79;
            if (required) {
                EXPECT_EQ(m[4], "y") << line;
            }
            selected += !required && m[4] == "y";
        }
    };
    check(Packages(0, kRequired), true);
    check(Packages(optionalHeader, kOptional), false);
    EXPECT_EQ(*std::min_element(names.begin(), names.end()), 9u);
    EXPECT_EQ(*std::max_element(names.begin(), names.end()), 12u);
    EXPECT_EQ(*std::min_element(descriptions.begin(), descriptions.end()), 15u);
    // The longest description exceeds the 79 characters a record keeps. Exactly one required line
    // does so and none of the optional ones, so no optional description loses characters that
    // selection by text would need.
    EXPECT_EQ(*std::max_element(descriptions.begin(), descriptions.end()), 92u);
    EXPECT_EQ(longRequired, 1);
    EXPECT_EQ(longOptional, 0);
    EXPECT_EQ(selected, 5);
}

TEST_F(BuiltInScript, DirectivesHaveTheirShapes) {
    Lines directives = Section(lines, directiveHeader, kDirectives);
    std::size_t longest = 0;
    int withDirectory = 0, twoPaths = 0, longestOthers = 0, longestPlaceholders = 0;
    for (int i = 0; i < 15; ++i) {
        const std::string& line = directives[i];
        ASSERT_EQ(line.substr(0, 2), "N=") << line;
        std::string text = line.substr(2);
        EXPECT_EQ(text.substr(0, 4), i < 3 ? "REM " : "SET ") << line;
        int placeholders = Count(text, "%");
        // Equal counts mean that each percent sign starts a %I; a stray one or a lower-case %i
        // would make them differ.
        EXPECT_EQ(placeholders, Count(text, "%I")) << line;
        EXPECT_LE(placeholders, 2) << line;
        withDirectory += placeholders > 0;
        twoPaths += std::regex_search(text, std::regex("=%Ivok/[^;%]+;%Ivok/[^;%]+$"));
        if (text.size() > longest) {
            longest = text.size();
            longestPlaceholders = placeholders;
            // Length without the two-character placeholders. With two of them and 50 other
            // characters, the longest text has 54.
            longestOthers = static_cast<int>(text.size()) - 2 * placeholders;
        }
    }
    EXPECT_GT(withDirectory, 6);
    EXPECT_LT(withDirectory, 12);
    EXPECT_EQ(twoPaths, 1);
    EXPECT_EQ(longestPlaceholders, 2);
    EXPECT_EQ(longestOthers, 50);
    const char* keys[] = {"SET BOOKSHELF", "SET DPATH", "SET PATH", "LIBPATH"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(std::regex_match(directives[15 + i],
                                     std::regex("P=" + std::string(keys[i]) + "=%ivok\\\\[a-z]+")))
            << directives[15 + i];
    }
}

TEST_F(BuiltInScript, LoadsIntoTheCatalogueAndTheDirectiveLines) {
    // The start-up code hands over whole zero-filled pages.
    std::string paged = Script() + std::string(4096 - kSetupScriptSize, '\0');
    for (const std::string& script : {Script(), paged}) {
        ::Packages what;
        Lines directives = Load(what, script);
        EXPECT_EQ(directives, Section(lines, directiveHeader, kDirectives));
        std::vector<Record> required = Required(what);
        std::vector<Record> optional = Optional(what);
        ASSERT_EQ(required.size(), 7u);
        ASSERT_EQ(optional.size(), 21u);
        EXPECT_EQ(std::count_if(optional.begin(), optional.end(),
                                [](const Record& r) { return r.selected != 0; }),
                  5);
        for (const Record& r : required) {
            EXPECT_LE(r.description.size(), 79u);
            // One description is cut on loading, so it is looked up as the start of a field in the
            // script and not as a whole field.
            EXPECT_NE(Script().find("=" + r.description), std::string::npos) << r.description;
        }
        EXPECT_EQ(Megabytes(what.GetTotalSize()), "16.12 Mb");
        for (const Record& r : optional) {
            // Deselecting each optional record by its description leaves the required ones alone
            // in the second total.
            what.SetSelected(0, r.description.c_str());
        }
        EXPECT_EQ(Megabytes(what.GetTotalSize()), "14.18 Mb");
    }
}

// Merges the built-in directives into a CONFIG.SYS and returns its lines.
Lines MergeBuiltIn(const Lines& file) {
    ::Packages what;
    ConfigSys doc;
    // Iterates by value because LoadModifyLine takes a pointer to writable characters.
    for (std::string directive : Load(what, Script())) {
        doc.LoadModifyLine(&directive[0]);
    }
    TempDir folder;
    std::string name = folder / "config.sys";
    WriteBytes(name, CrLfText(file));
    EXPECT_EQ(doc.Load(&name[0]), 0);
    char dir[] = "D:\\";
    doc.Modify(dir);
    return FileLines(doc);
}

TEST_F(BuiltInScript, MergeWithoutTheKeysAppendsTheNewLinesOnly) {
    // None of these lines counts as one of the keys: one is a remark, one starts with a space and
    // one sets another variable. The P= directives therefore change nothing, and 4 + 15 lines
    // result.
    const Lines file = {"BUFFERS=30", "REM LIBPATH=C:\\", " SET PATH=C:\\", "SET HELP=C:\\HELP"};
    Lines merged = MergeBuiltIn(file);
    ASSERT_EQ(merged.size(), file.size() + 15);
    EXPECT_EQ(Lines(merged.begin(), merged.begin() + file.size()), file);
    Lines directives = Section(lines, directiveHeader, kDirectives);
    for (int i = 0; i < 15; ++i) {
        const std::string& added = merged[file.size() + i];
        std::string text = directives[i].substr(2);
        EXPECT_EQ(added.find('%'), std::string::npos) << added;
        // Compares the text before the first placeholder. Without a placeholder find gives npos,
        // and the whole lines are compared.
        EXPECT_EQ(added.substr(0, text.find('%')), text.substr(0, text.find('%')));
        EXPECT_EQ(Count(added, "D:/vok/"), Count(text, "%Ivok/")) << added;
    }
}

TEST_F(BuiltInScript, MergeExtendsEachKeyOnce) {
    const Lines file = {"LIBPATH=.;C:\\DLL;", "SET PATH=C:\\", "SET DPATH=C:\\",
                        "SET BOOKSHELF=C:\\BOOK"};
    Lines merged = MergeBuiltIn(file);
    ASSERT_EQ(merged.size(), file.size() + 15);
    Lines directives = Section(lines, directiveHeader, kDirectives);
    const int lineOfKey[] = {3, 2, 1, 0};
    for (int i = 0; i < 4; ++i) {
        std::string value = directives[15 + i].substr(directives[15 + i].rfind('=') + 1);
        std::string original = file[lineOfKey[i]];
        // LIBPATH already ends in a semicolon and must not get a second one; the other three need
        // it.
        std::string separator = original.back() == ';' ? "" : ";";
        EXPECT_EQ(merged[lineOfKey[i]], original + separator + "D:\\" + value.substr(2));
    }
}

}  // namespace
