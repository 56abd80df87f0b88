/*
 * Exercises the String class and the EXCEPTION check behind its index operator. A table of assign
 * and append steps pins down when a string keeps its character array and when it moves to a new
 * one; single tests then cover copying, aliasing, indexing, searching and stream input and output.
 * Index errors end the process, so those are run as death tests in a child.
 */
#include "config/string.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <string>
#include <vector>

#include "config/exceptio.h"

namespace {

// Each step changes one string; the array must be kept exactly when the
// capacity is greater than the new length.
struct Step {
    enum Kind { kAssignText, kAssignString, kAppend } kind;
    const char* text;
    // Whether GetChar must return the same address after the step as before it.
    bool keepsArray;
    const char* result;
};

struct CapacityCase {
    const char* name;
    // May be null, which constructs a string with no text and no capacity.
    const char* initial;
    // The steps run in order on one string, so each row also depends on the capacity its earlier
    // steps left.
    std::vector<Step> steps;
};

void PrintTo(const CapacityCase& c, std::ostream* out) {
    *out << c.name;
}

class StringCapacity : public testing::TestWithParam<CapacityCase> {};

TEST_P(StringCapacity, ReusesTheArrayOnlyWhenTheTextFitsBelowTheCapacity) {
    String s(GetParam().initial);
    for (const Step& step : GetParam().steps) {
        // Comparing addresses shows a new array reliably only if it is allocated while the old one
        // still exists, since a freed address may be handed out again.
        char* before = s.GetChar();
        if (step.kind == Step::kAssignText) {
            s = step.text;
        } else if (step.kind == Step::kAssignString) {
            // This string is gone before the result is checked, so the target must hold its own
            // copy of the text.
            String other(step.text);
            s = other;
        } else {
            s += step.text;
        }
        EXPECT_EQ(s.GetChar() == before, step.keepsArray) << "after " << step.text;
        EXPECT_STREQ(s.GetChar(), step.result);
        EXPECT_EQ(s.Length(), static_cast<int>(std::string(step.result).size()));
    }
}

// A new array gets a capacity equal to its text's length. Ten characters give capacity 10: nine
// fit in place, ten do not. Appending 7 to "ab" makes 9 and keeps the array, one more makes 10 and
// moves it. After such a move length and capacity are equal, so even appending nothing moves it
// again, as it does for a string built from null.
INSTANTIATE_TEST_SUITE_P(
    Rules, StringCapacity,
    testing::Values(CapacityCase{"ShorterTextKeepsCapacity",
                                 "0123456789",
                                 {{Step::kAssignText, "abcde", true, "abcde"},
                                  {Step::kAssignText, "012345678", true, "012345678"},
                                  {Step::kAssignText, "0123456789", false, "0123456789"}}},
                    CapacityCase{"AssigningAStringFollowsTheSameRule",
                                 "0123456789",
                                 {{Step::kAssignString, "abcde", true, "abcde"},
                                  {Step::kAssignString, "abcdefghij", false, "abcdefghij"}}},
                    CapacityCase{"EmptyTextFitsAnyNonZeroCapacity",
                                 "abc",
                                 {{Step::kAssignText, "", true, ""},
                                  {Step::kAssignText, "xy", true, "xy"},
                                  {Step::kAssignText, "xyz", false, "xyz"}}},
                    CapacityCase{"AppendWithinCapacity",
                                 "0123456789",
                                 {{Step::kAssignText, "ab", true, "ab"},
                                  {Step::kAppend, "cdefghi", true, "abcdefghi"},
                                  {Step::kAppend, "j", false, "abcdefghij"}}},
                    CapacityCase{"AppendAfterReallocationAlwaysReallocates",
                                 "abc",
                                 {{Step::kAppend, "", false, "abc"},
                                  {Step::kAppend, "d", false, "abcd"},
                                  {Step::kAppend, "", false, "abcd"}}},
                    CapacityCase{
                        "EmptyStringHasNoRoom", nullptr, {{Step::kAppend, "", false, ""}}}),
    [](const testing::TestParamInfo<CapacityCase>& info) { return info.param.name; });

TEST(String, NullTextIsEmpty) {
    String s(nullptr);
    EXPECT_EQ(s.Length(), 0);
    EXPECT_EQ(s[0], '\0');
    s = static_cast<const char*>(nullptr);
    EXPECT_STREQ(s.GetChar(), "");
}

// The original holds 3 characters in an array of capacity 10, but the copy gets capacity 3. So
// "ab" reuses the copy's array and "abc" does not.
TEST(String, CopyGetsCapacityOfTheLengthAndItsOwnArray) {
    String original("0123456789");
    original = "abc";
    String copy(original);
    EXPECT_NE(copy.GetChar(), original.GetChar());
    EXPECT_STREQ(copy.GetChar(), "abc");
    char* array = copy.GetChar();
    copy = "ab";
    EXPECT_EQ(copy.GetChar(), array);
    copy = "abc";
    EXPECT_NE(copy.GetChar(), array);
}

TEST(String, SelfAssignmentChangesNothing) {
    String s("same");
    // By the general rule four characters would not fit below capacity 4 and the array would
    // change; assigning a string to itself is the exception and keeps it.
    char* array = s.GetChar();
    String& alias = s;
    s = alias;
    EXPECT_EQ(s.GetChar(), array);
    EXPECT_STREQ(s.GetChar(), "same");
}

TEST(String, OwnTextMayBeAssignedAndAppended) {
    String s("abc");
    // The source lies in the array being replaced, so it has to be read before that array is
    // released.
    s += s.GetChar();
    EXPECT_STREQ(s.GetChar(), "abcabc");
    // Three characters fit below capacity 6, so the text moves within one array. Source positions
    // 3 to 6 and target positions 0 to 3 share position 3, so the copy has to cope with overlap.
    s = s.GetChar() + 3;
    EXPECT_STREQ(s.GetChar(), "abc");
}

// Valid indexes run from 0 to the length inclusive, the last one giving the terminator.
TEST(String, IndexReachesEveryCharacterAndTheTerminator) {
    String s("abc");
    s[0] = 'X';
    EXPECT_STREQ(s.GetChar(), "Xbc");
    EXPECT_EQ(s[3], '\0');
    const String& constant = s;
    EXPECT_EQ(constant[2], 'c');
    EXPECT_EQ(constant[3], '\0');
    // A byte above 127 must come back as the same char through the const operator too.
    String high("\xE9");
    const String& constHigh = high;
    EXPECT_EQ(constHigh[0], static_cast<char>(0xE9));
}

using StringDeathTest = testing::Test;

TEST_F(StringDeathTest, IndexOutsideTheTextIsFatal) {
    String s("abc");
    const String& constant = s;
    // One step outside either end, -1 and 4 for a length of 3, is tried on both the const and the
    // non-const operator. The anchored pattern allows no other output.
    EXPECT_DEATH(s[-1], "^Exception: Index out of range\n$");
    EXPECT_DEATH(s[4], "^Exception: Index out of range\n$");
    EXPECT_DEATH(constant[4], "^Exception: Index out of range\n$");
    EXPECT_DEATH(constant[-1], "^Exception: Index out of range\n$");
}

TEST_F(StringDeathTest, ExceptionWritesItsMessageAndAborts) {
    // A non-zero condition is the failing case: the message goes to stderr, then the process dies
    // by SIGABRT.
    EXPECT_EXIT(EXCEPTION(1, "Disk gone"), testing::KilledBySignal(SIGABRT),
                "^Exception: Disk gone\n$");
}

TEST(Exception, FalseConditionReturnsSilently) {
    testing::internal::CaptureStderr();
    EXCEPTION(0, "not shown");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The characters next to the letter ranges, such as ` and { around a to z, must stay, and so must
// bytes above 127.
TEST(String, UpperChangesOnlyAsciiLowerCase) {
    struct {
        const char* text;
        const char* upper;
    } cases[] = {
        {"set path=d:\\os2", "SET PATH=D:\\OS2"},
        {"caf\xE9 \xE0 z", "CAF\xE9 \xE0 Z"},
        {"`az{@AZ[09", "`AZ{@AZ[09"},
        {"", ""},
    };
    for (const auto& c : cases) {
        String s(c.text);
        s.upper();
        EXPECT_STREQ(s.GetChar(), c.upper) << c.text;
    }
}

// The result follows strcmp: 0 means that the text starts with the prefix, 1 that it does not. A
// prefix longer than the text gives 1, and case matters.
TEST(String, StartsStringGivesZeroForAPrefix) {
    struct {
        const char* text;
        const char* prefix;
        int result;
    } cases[] = {
        {"SET PATH=D:\\OS2", "SET PATH", 0},
        {"SET PATH=D:\\OS2", "SET PATHS", 1},
        {"SET", "SET PATH", 1},
        {"SET PATH", "SET PATH", 0},
        {"anything", "", 0},
        {"", "", 0},
        {"set path=x", "SET PATH", 1},
        {"", "S", 1},
    };
    for (const auto& c : cases) {
        String text(c.text);
        String prefix(c.prefix);
        EXPECT_EQ(text.StartsString(prefix), c.result) << c.text << " / " << c.prefix;
    }
}

// The object is the text searched for and the argument the text searched in. The result points
// into the argument's own array, at the first match, and is null if there is none.
TEST(String, IsInStringPointsIntoTheOtherText) {
    struct {
        const char* needle;
        const char* haystack;
        int offset;  // -1: not found
    } cases[] = {
        {"PATH", "SET PATH=X", 4}, {"", "SET PATH=X", 0}, {"X=Y", "X", -1},
        {"A", "BANANA", 1},        {"path", "PATH", -1},
    };
    for (const auto& c : cases) {
        String needle(c.needle);
        String haystack(c.haystack);
        char* found = needle.IsInString(haystack);
        if (c.offset < 0) {
            EXPECT_EQ(found, nullptr) << c.needle;
        } else {
            EXPECT_EQ(found, haystack.GetChar() + c.offset) << c.needle;
        }
    }
}

TEST(String, WritesItsTextWithoutLineEnd) {
    std::ostringstream out;
    String s("LIBPATH=.");
    out << s << '|';
    EXPECT_EQ(out.str(), "LIBPATH=.|");
}

TEST(String, ReadsOneWordAtATime) {
    std::istringstream in("  alpha\tbeta\n");
    String s("old");
    in >> s;
    EXPECT_STREQ(s.GetChar(), "alpha");
    in >> s;
    EXPECT_STREQ(s.GetChar(), "beta");
    in >> s;
    // With no word left the stream fails and the old text is cleared, not kept.
    EXPECT_TRUE(in.fail());
    EXPECT_STREQ(s.GetChar(), "");
}

TEST(String, LongWordKeepsItsFirst1023CharactersAndLeavesTheRest) {
    std::string word(1500, 'w');
    // Marks the cut: index 1022 is the last character of the first read, index 1023 opens the
    // second, which returns the remaining 477.
    word[1022] = 'L';
    word[1023] = 'R';
    std::istringstream in(word + " next");
    String s(nullptr);
    in >> s;
    EXPECT_EQ(std::string(s.GetChar()), word.substr(0, 1023));
    in >> s;
    EXPECT_EQ(std::string(s.GetChar()), word.substr(1023));
    in >> s;
    EXPECT_STREQ(s.GetChar(), "next");
}

}  // namespace
