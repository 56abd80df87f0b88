/*
 * Exercises the multi-line text field: how it breaks text into lines, scrolls, edits or refuses
 * edits, shows the focus and keeps a selection. MakeField creates a field and sets its text, then
 * a test sends messages or injects input and compares the answers with the text, the drawn lines
 * or the pixels. Lines reads back the field's own line breaks, and TextWidth measures them
 * independently, so wrapping can be judged without knowing the font. Injected input is followed by
 * Pump before the checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.h"

namespace {

using Strings = std::vector<std::string>;

constexpr ULONG kMleId = 100;
// The style of a scrolling text that can only be read; most of the wrapping and scrolling tests
// use it, and it leaves room for a vertical bar inside the width.
constexpr ULONG kReadOnlyField = MLS_READONLY | MLS_WORDWRAP | MLS_BORDER | MLS_VSCROLL;

class MleTest : public ControlTest {
  protected:
    HWND MakeField(ULONG style, LONG cx, LONG cy, const std::string& text) {
        HWND mle = Create(WC_MLE, style, 10, 10, cx, cy, kMleId);
        WinSetWindowText(mle, text.c_str());
        Pump();
        return mle;
    }

    // The focus has to be set first, because injected keys go to the window that has it. The flags
    // carry modifiers such as KC_CTRL.
    void Key(HWND mle, USHORT vk, USHORT flags = 0) {
        WinSetFocus(HWND_DESKTOP, mle);
        pm::InjectKey(vk, flags);
        Pump();
    }

    LONG First(HWND mle) { return Send(mle, MLM_QUERYFIRSTLINE); }
};

// The lines come back as the field broke them, without the line feed or the space at which a line
// ended. Each must fit into 512 bytes with its terminator.
Strings Lines(HWND mle) {
    Strings lines;
    LONG n = Send(mle, MLM_QUERYLINECOUNT);
    for (LONG i = 0; i < n; ++i) {
        char buffer[512];
        Send(mle, MLM_QUERYLINETEXT, MPFROM2SHORT(i, sizeof buffer), MPFROMP(buffer));
        lines.push_back(buffer);
    }
    return lines;
}

// The width is measured in a presentation space of the window itself, which must be released again
// before returning.
LONG TextWidth(HWND hwnd, const std::string& text) {
    HPS hps = WinGetPS(hwnd);
    LONG width = GpiQueryTextWidth(hps, LONG(text.size()), text.c_str());
    WinReleasePS(hps);
    return width;
}

// The words repeat after ten and are separated by single spaces, with none at either end. Wrapped
// lines joined with one space can therefore be compared with the whole text.
std::string Words(int n) {
    static const char* const words[] = {"install",  "a",    "kit", "from",   "zip",
                                        "archives", "onto", "the", "chosen", "drive"};
    std::string text;
    for (int i = 0; i < n; ++i) {
        text += (i ? " " : "") + std::string(words[i % 10]);
    }
    return text;
}

std::string Join(const Strings& lines, const char* between) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        text += (i ? between : "") + lines[i];
    }
    return text;
}

struct FeedCase {
    const char* name;
    std::string text;
    Strings lines;
};

class LineFeeds : public MleTest, public ::testing::WithParamInterface<FeedCase> {};

TEST_P(LineFeeds, StartNewLines) {
    const FeedCase& c = GetParam();
    // Each text is tried with and without wrapping. The lines are far shorter than the field, so
    // wrapping adds no breaks and the expected lines are the same. A line feed at the end starts
    // one more, empty line, and an empty text still has one line.
    for (ULONG wrap : {ULONG(0), ULONG(MLS_WORDWRAP)}) {
        HWND mle = MakeField(wrap | MLS_READONLY, 400, 100, c.text);
        EXPECT_EQ(Lines(mle), c.lines) << (wrap ? "wrapping" : "not wrapping");
        WinDestroyWindow(mle);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Mle, LineFeeds,
    ::testing::Values(FeedCase{"Empty", "", {""}}, FeedCase{"OneLine", "one", {"one"}},
                      FeedCase{"Three", "- Bind\n- Add\n- Clean", {"- Bind", "- Add", "- Clean"}},
                      FeedCase{"EmptyLineBetween", "a\n\nb", {"a", "", "b"}},
                      FeedCase{"TrailingFeed", "a\n", {"a", ""}}),
    [](const auto& info) { return info.param.name; });

TEST_F(MleTest, WrapsAtSpacesToFitTheWidth) {
    const LONG width = 200;
    std::string text = Words(40);
    HWND mle = MakeField(kReadOnlyField, width, 100, text);
    Strings lines = Lines(mle);
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(Join(lines, " "), text) << "every word kept, broken only at spaces";
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(TextWidth(mle, lines[i]), width) << lines[i];
        if (i + 1 < lines.size()) {
            std::string nextWord = lines[i + 1].substr(0, lines[i + 1].find(' '));
            // Border, bar and margins together take less than 30 pixels.
            EXPECT_GT(TextWidth(mle, lines[i] + " " + nextWord), width - 30)
                << "line " << i << " broke early";
        }
    }
    HWND wider = MakeField(kReadOnlyField, 2 * width, 100, text);
    EXPECT_LT(Lines(wider).size(), lines.size());
}

TEST_F(MleTest, BreaksAWordLongerThanTheWidth) {
    std::string word(200, 'm');
    HWND mle = MakeField(kReadOnlyField, 150, 100, "go " + word + " end");
    Strings lines = Lines(mle);
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "go");
    EXPECT_EQ(lines.back().substr(lines.back().size() - 3), "end");
    // The space after "go" disappears at the line break, but the one before "end" lies within the
    // last line and is kept. That is why the lines are joined with nothing between them.
    EXPECT_EQ(Join(lines, ""), "go" + word + " end") << "the word's last piece shares its line";
    for (const std::string& line : lines) {
        EXPECT_LE(TextWidth(mle, line), 150);
    }
}

TEST_F(MleTest, RewrapsWhenResized) {
    HWND mle = MakeField(kReadOnlyField, 400, 100, Words(30));
    size_t wide = Lines(mle).size();
    // The lines are queried without a Pump in between, so the new breaks must be in place as soon
    // as the resize returns.
    WinSetWindowPos(mle, NULLHANDLE, 0, 0, 150, 100, SWP_SIZE);
    EXPECT_GT(Lines(mle).size(), wide);
}

TEST_F(MleTest, ShowsTheLinesFromTheFirstVisibleOne) {
    std::string text = "l0\nl1\nl2\nl3\nl4\nl5\nl6\nl7";
    HWND mle = MakeField(kReadOnlyField, 300, 60, text);
    Strings shown = DrawnTexts(mle);
    ASSERT_FALSE(shown.empty());
    ASSERT_LT(shown.size(), 8u);
    EXPECT_EQ(shown.front(), "l0");
    Key(mle, VK_DOWN);
    EXPECT_EQ(DrawnTexts(mle).front(), "l1");
}

// Any height: the lines drawn are the ones that fit whole, no part of the
// next, so the last line shown never looks cut.
TEST_F(MleTest, ShowsWholeLinesOnly) {
    std::string text = "l0\nl1\nl2\nl3\nl4\nl5\nl6\nl7";
    FONTMETRICS fm{};
    HPS hps = WinGetPS(parent);
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    WinReleasePS(hps);
    LONG line = fm.lMaxBaselineExt;
    for (LONG extra : {LONG(0), LONG(1), line / 2, line - 1}) {
        HWND mle = MakeField(MLS_READONLY | MLS_BORDER, 300, 3 * line + 4 + extra, text);
        EXPECT_EQ(DrawnTexts(mle), (Strings{"l0", "l1", "l2"})) << extra << " pixels more";
        WinDestroyWindow(mle);
    }
}

class ReadOnly : public MleTest, public ::testing::WithParamInterface<USHORT> {};

TEST_P(ReadOnly, RefusesEveryEdit) {
    const std::string text = "first\nsecond";
    HWND mle = MakeField(kReadOnlyField, 300, 100, text);
    WinSetFocus(HWND_DESKTOP, mle);
    // A parameter of 0 stands for typed text; the others are virtual keys that would change an
    // editable field.
    USHORT vk = GetParam();
    if (vk) {
        pm::InjectKey(vk);
    } else {
        pm::InjectText("typed");
    }
    Pump();
    EXPECT_EQ(pm::WindowText(mle), text);
    EXPECT_EQ(Lines(mle), (Strings{"first", "second"}));
}

INSTANTIATE_TEST_SUITE_P(Mle, ReadOnly,
                         ::testing::Values(0, VK_BACKSPACE, VK_DELETE, VK_NEWLINE, VK_SPACE));

TEST_F(MleTest, EditableFieldTakesTypingBackspaceAndEnter) {
    HWND mle = MakeField(MLS_WORDWRAP | MLS_BORDER, 300, 100, "ab");
    WinSetFocus(HWND_DESKTOP, mle);
    // The typing goes behind "ab" and gives "abcd"; Backspace leaves "abc", and Enter stores a
    // single line feed before the "x". The same field, made read-only by a message, must then
    // ignore the "y".
    pm::InjectText("cd");
    pm::InjectKey(VK_BACKSPACE);
    pm::InjectKey(VK_NEWLINE);
    pm::InjectText("x");
    Pump();
    EXPECT_EQ(pm::WindowText(mle), "abc\nx");
    EXPECT_EQ(Lines(mle), (Strings{"abc", "x"}));
    Send(mle, MLM_SETREADONLY, MPFROMSHORT(TRUE));
    pm::InjectText("y");
    Pump();
    EXPECT_EQ(pm::WindowText(mle), "abc\nx");
}

TEST_F(MleTest, KeysScrollWithinTheLines) {
    std::string text;
    for (int i = 0; i < 20; ++i) {
        text += (i ? "\n" : "") + std::string("line ") + std::to_string(i);
    }
    HWND mle = MakeField(kReadOnlyField, 300, 80, text);
    Key(mle, VK_END, KC_CTRL);
    LONG last = First(mle);
    ASSERT_GT(last, 0);
    // The page size is derived from the last first line: if that is 16, then 4 lines fit. Page
    // Down goes to 4, Up to 3, and Page Up stops at 0 instead of going to -1. The std::min covers
    // a field that shows more than half of the text.
    LONG page = 20 - last;  // the lines that fit
    ASSERT_GT(page, 1);
    EXPECT_EQ(DrawnTexts(mle).back(), "line 19");
    Key(mle, VK_DOWN);
    EXPECT_EQ(First(mle), last) << "no scrolling past the end";
    Key(mle, VK_HOME, KC_CTRL);
    EXPECT_EQ(First(mle), 0);
    Key(mle, VK_PAGEDOWN);
    EXPECT_EQ(First(mle), std::min(page, last));
    Key(mle, VK_UP);
    EXPECT_EQ(First(mle), std::min(page, last) - 1);
    Key(mle, VK_PAGEUP);
    EXPECT_EQ(First(mle), 0);
    Key(mle, VK_END);
    EXPECT_EQ(First(mle), last);
}

TEST_F(MleTest, WheelAndBarScroll) {
    std::string text;
    for (int i = 0; i < 20; ++i) {
        text += std::to_string(i) + "\n";
    }
    HWND mle = MakeField(kReadOnlyField, 300, 80, text);
    pm::InjectWheel(mle, 50, 40, -1);
    Pump();
    LONG afterWheel = First(mle);
    EXPECT_GT(afterWheel, 0);
    pm::InjectWheel(mle, 50, 40, 1);
    Pump();
    EXPECT_EQ(First(mle), 0);

    HWND bar = FindChild(mle, WC_SCROLLBAR, SBS_VERT);
    ASSERT_TRUE(bar);
    ClickDownArrow(bar);
    EXPECT_EQ(First(mle), 1);
    EXPECT_EQ(Send(bar, SBM_QUERYPOS), 1);
}

TEST_F(MleTest, EnterOfAReadOnlyFieldGoesToItsOwner) {
    HWND mle = MakeField(kReadOnlyField, 300, 80, "text");
    // The result tells whether the key was used. Enter is passed on and comes back unused, while a
    // typed character counts as used even though a read-only field does not insert it.
    MRESULT enter =
        WinSendMsg(mle, WM_CHAR, MPFROM2SHORT(KC_VIRTUALKEY, 1), MPFROM2SHORT(0, VK_NEWLINE));
    MRESULT typed = WinSendMsg(mle, WM_CHAR, MPFROM2SHORT(KC_CHAR, 1), MPFROM2SHORT('x', 0));
    EXPECT_FALSE(enter) << "the parent has no owner to press a default button";
    EXPECT_TRUE(typed);
}

struct MleFocusCase {
    const char* name;
    ULONG style;
};

// With the focus an editable field shows its caret, a read-only one a
// dotted mark inside its border, so that after a Tab the focus shows.
TEST_F(MleTest, TheFocusShowsOnEditableAndReadOnlyFields) {
    const MleFocusCase cases[] = {{"editable", MLS_BORDER | MLS_VSCROLL},
                                  {"read-only", kReadOnlyField}};
    for (const MleFocusCase& c : cases) {
        HWND mle = MakeField(c.style, 300, 80, "- Bind with dll");
        // The second field takes the focus first, so that the two captures of the tested field
        // differ only by its focus mark.
        HWND other = Create(WC_MLE, 0, 10, 200, 50, 50, kMleId + 1);
        WinSetFocus(HWND_DESKTOP, other);
        std::vector<ULONG> unfocused = PixelsOf(mle);
        WinSetFocus(HWND_DESKTOP, mle);
        EXPECT_NE(PixelsOf(mle), unfocused) << c.name;
        WinDestroyWindow(mle);
        WinDestroyWindow(other);
    }
}

struct SelCase {
    const char* name;
    const char* from;  // the drag starts at this text's start, ends at that one's
    const char* to;
    LONG anchor, cursor;
};

// What a screen reader reads as the caret and the selection: the ends a
// drag left, the caret where the button came up, whichever way it went.
TEST_F(MleTest, TellsTheSelectionADragLeaves) {
    const std::string text = "- Bind with dll\n- Clean up";
    // The offsets count characters from the start of the text: the first line has 15 and its line
    // feed is one more, so the second line starts at 16. The anchor is where the button went down
    // and the cursor where it came up, so dragging upward gives 16 and 0, not a sorted pair.
    const SelCase cases[] = {{"down", "- Bind with dll", "- Clean up", 0, 16},
                             {"up", "- Clean up", "- Bind with dll", 16, 0},
                             {"a click", "- Clean up", "- Clean up", 16, 16}};
    for (const SelCase& c : cases) {
        HWND mle = MakeField(kReadOnlyField, 300, 80, text);
        Drawn a = WhereDrawn(mle, c.from), b = WhereDrawn(mle, c.to);
        ASSERT_TRUE(a.found && b.found) << c.name;
        pm::InjectButton(mle, a.x, a.y + 2, true);
        pm::InjectMouseMove(mle, b.x, b.y + 2);
        pm::InjectButton(mle, b.x, b.y + 2, false);
        Pump();
        EXPECT_EQ(Send(mle, MLM_QUERYSEL, MPFROMSHORT(MLFQS_ANCHORSEL)), c.anchor) << c.name;
        EXPECT_EQ(Send(mle, MLM_QUERYSEL, MPFROMSHORT(MLFQS_CURSORSEL)), c.cursor) << c.name;
        WinDestroyWindow(mle);
    }
}

TEST_F(MleTest, SetsTheSelectionWithinItsText) {
    HWND mle = MakeField(kReadOnlyField, 300, 80, "- Bind with dll");
    // An anchor behind the cursor is kept in that order. An end past the text is clamped to its
    // length of 15, and setting a new text moves both ends to 0, since old offsets could lie
    // outside it.
    Send(mle, MLM_SETSEL, MPFROMLONG(7), MPFROMLONG(2));
    EXPECT_EQ(Send(mle, MLM_QUERYSEL, MPFROMSHORT(MLFQS_ANCHORSEL)), 7);
    EXPECT_EQ(Send(mle, MLM_QUERYSEL, MPFROMSHORT(MLFQS_CURSORSEL)), 2);
    Send(mle, MLM_SETSEL, MPFROMLONG(3), MPFROMLONG(1000));
    EXPECT_EQ(Send(mle, MLM_QUERYSEL, MPFROMSHORT(MLFQS_CURSORSEL)), 15) << "past the end";
    WinSetWindowText(mle, "new");
    EXPECT_EQ(Send(mle, MLM_QUERYSEL, MPFROMSHORT(MLFQS_ANCHORSEL)), 0) << "a new text";
    EXPECT_EQ(Send(mle, MLM_QUERYSEL, MPFROMSHORT(MLFQS_CURSORSEL)), 0);
}

}  // namespace
