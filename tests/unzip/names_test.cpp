/*
 * Tests how entry names are split and refused, converted from code page 437, checked as UTF-8 and
 * made printable. Most checks run over tables or pairs of input and expected output, with the
 * bytes written as escapes. The functions also meet each other here: converted names must pass the
 * UTF-8 check, and Shown labels the failures of the other tests, so that names with control bytes
 * stay readable.
 */
#include "names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using unzip::CheckName;

TEST(EntryNames, UnsafeNamesAreRefusedForTheirReason) {
    // Empty components and "." drop out of an accepted name, while ".." is refused only as a whole
    // component: "a..b" stays. The name is a std::string so that one case can hold a zero byte.
    const struct {
        std::string name;
        const char* reason;  // a part of the reason, or "" for a name that may be written
        std::vector<std::string> components;
    } cases[] = {
        {"vok/bin/tool.exe", "", {"vok", "bin", "tool.exe"}},
        {"./vok//bin/./x", "", {"vok", "bin", "x"}},
        {"folder/", "", {"folder"}},
        {"a..b/..c", "", {"a..b", "..c"}},
        {"", "empty", {}},
        {"./", "empty", {}},
        {"../x", "\"..\"", {}},
        {"a/../../x", "\"..\"", {}},
        {"..", "\"..\"", {}},
        {"/etc/passwd", "absolute", {}},
        {"c:x", "drive", {}},
        {"a\\b", "backslash", {}},
        {std::string("a\0b", 3), "control", {}},
        {"tab\there", "control", {}},
        {"del\x7f", "control", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(unzip::Shown(c.name));
        unzip::NameCheck check = CheckName(c.name);
        if (*c.reason) {
            // ASSERT, not EXPECT, because the next line builds a string from the pointer, which
            // must not be null.
            ASSERT_NE(check.problem, nullptr);
            EXPECT_NE(std::string(check.problem).find(c.reason), std::string::npos)
                << check.problem;
        } else {
            EXPECT_EQ(check.problem, nullptr) << check.problem;
            EXPECT_EQ(check.components, c.components);
        }
    }
}

// Bytes below 0x80 in these names stay as they are; the higher ones grow to two or three bytes, as
// 0xe1 to c3 9f and 0xb0 to e2 96 91.
TEST(EntryNames, CodePage437BecomesUtf8) {
    EXPECT_EQ(unzip::Cp437ToUtf8("plain.txt"), "plain.txt");
    EXPECT_EQ(unzip::Cp437ToUtf8("\x80\x9b\xe1\xff"),
              "\xc3\x87\xc2\xa2\xc3\x9f\xc2\xa0");  // Ç¢ß, no-break space
    EXPECT_EQ(unzip::Cp437ToUtf8("\xb0\xdb"), "\xe2\x96\x91\xe2\x96\x88");  // ░█
    EXPECT_TRUE(unzip::IsUtf8(unzip::Cp437ToUtf8(std::string(1, '\x80') + "\xfe")));
}

TEST(EntryNames, OnlyWellFormedUtf8IsUtf8) {
    const struct {
        const char* bytes;
        bool utf8;
    } cases[] = {
        {"ascii", true},
        {"caf\xc3\xa9", true},
        {"\xe2\x82\xac \xf0\x9f\x98\x80", true},
        {"\xf4\x8f\xbf\xbf", true},   // U+10FFFF
        {"caf\xe9", false},           // Latin-1
        {"\xc0\xaf", false},          // an overlong "/"
        {"\xe0\x80\xaf", false},      // another
        {"\xed\xa0\x80", false},      // a surrogate
        {"\xf4\x90\x80\x80", false},  // past U+10FFFF
        {"\xe2\x82", false},          // cut short
        {"\x80", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unzip::IsUtf8(c.bytes), c.utf8) << unzip::Shown(c.bytes);
    }
}

TEST(EntryNames, ShownNamesEscapeWhatIsNoText) {
    EXPECT_EQ(unzip::Shown("vok/bin"), "vok/bin");
    EXPECT_EQ(unzip::Shown("t\xc3\xa9st"), "t\xc3\xa9st");
    // The length 5 is given because the literal would otherwise end at its zero byte.
    EXPECT_EQ(unzip::Shown(std::string("a\0b\x1b\x7f", 5)), "a\\x00b\\x1b\\x7f");
    // 0xc3 could begin a two-byte character, but nothing follows it, so it is escaped like the
    // stray 0xe9.
    EXPECT_EQ(unzip::Shown("caf\xe9\xc3"), "caf\\xe9\\xc3");
    // Counts characters, not bytes: 8 bytes make 5 characters here.
    EXPECT_EQ(unzip::Characters("t\xc3\xa9st\xe2\x82\xac"), 5u);
}

}  // namespace
