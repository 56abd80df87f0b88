// Copy, cut and paste in entry fields and multi-line fields, by the keys
// of both conventions.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support.h"

namespace {

constexpr ULONG kFieldId = 104;

// One key press, either a virtual key or a character. A nonzero vk decides, and ch is then
// ignored.
struct Keystroke {
    USHORT vk;  // or 0 for a character
    char ch;
    USHORT flags;
};
const Keystroke kCtrlC{0, 'c', KC_CTRL};
const Keystroke kCtrlInsert{VK_INSERT, 0, KC_CTRL};
const Keystroke kShiftDelete{VK_DELETE, 0, KC_SHIFT};
const Keystroke kShiftInsert{VK_INSERT, 0, KC_SHIFT};
const Keystroke kCtrlV{0, 'v', KC_CTRL};

class ClipboardTest : public ControlTest {
  protected:
    // Gives the window the focus first, since injected keys carry no window of their own, and
    // pumps afterwards so the results can be read as soon as this returns.
    void Press(HWND hwnd, const Keystroke& k) {
        WinSetFocus(HWND_DESKTOP, hwnd);
        if (k.vk) {
            pm::InjectKey(k.vk, k.flags);
        } else {
            pm::InjectChar(k.ch, k.flags);
        }
        Pump();
    }
};

// One key pressed in an entry field that holds "c:\vok", six characters. Equal from and to mean a
// caret without a selection.
struct EntryCase {
    const char* name;
    ULONG style;
    LONG limit;
    SHORT from, to;  // the selection before the key
    Keystroke key;
    const char* text;       // the field's text after it
    const char* clipboard;  // and the clipboard's
};

class EntryClipboard : public ClipboardTest, public ::testing::WithParamInterface<EntryCase> {};

// The clipboard gets two lines, so a paste shows whether the field stops at the line break. The
// selection is set last, just before the key, so that neither the limit nor the focus set-up
// precedes it unnoticed in the expected result.
TEST_P(EntryClipboard, CopiesCutsAndPastesTheSelection) {
    const EntryCase& c = GetParam();
    HWND field = Create(WC_ENTRYFIELD, c.style | ES_MARGIN, 10, 10, 200, 20, kFieldId, "c:\\vok");
    Send(field, EM_SETTEXTLIMIT, MPFROMSHORT(c.limit));
    pm::SetClipboardText("d:\\x\nsecond line");
    Send(field, EM_SETSEL, MPFROM2SHORT(c.from, c.to));
    Press(field, c.key);
    EXPECT_EQ(pm::WindowText(field), c.text);
    EXPECT_EQ(pm::ClipboardText(), c.clipboard);
}

// Must stay the same text as the test puts on the clipboard: cases that copy nothing expect to
// find it untouched.
const char* const kBefore = "d:\\x\nsecond line";

// A paste replaces the selection: with 0 to 3 selected, "c:\" gives way to "d:\x" and leaves
// "d:\xvok". With a limit of 8, the six characters present leave room for two, so "d:" is all that
// goes in. The clipboard keeps both lines whatever part of them was pasted.
INSTANTIATE_TEST_SUITE_P(
    Keys, EntryClipboard,
    ::testing::Values(
        EntryCase{"CtrlCCopies", 0, 32, 0, 3, kCtrlC, "c:\\vok", "c:\\"},
        EntryCase{"CtrlInsertCopies", 0, 32, 3, 6, kCtrlInsert, "c:\\vok", "vok"},
        EntryCase{"ReadOnlyCopies", ES_READONLY, 32, 0, 6, kCtrlC, "c:\\vok", "c:\\vok"},
        EntryCase{"NothingSelectedCopiesNothing", 0, 32, 2, 2, kCtrlC, "c:\\vok", kBefore},
        EntryCase{"ShiftDeleteCuts", 0, 32, 0, 3, kShiftDelete, "vok", "c:\\"},
        EntryCase{"ReadOnlyDoesNotCut", ES_READONLY, 32, 0, 3, kShiftDelete, "c:\\vok", kBefore},
        EntryCase{"ShiftInsertPastesTheFirstLine", 0, 32, 0, 3, kShiftInsert, "d:\\xvok", kBefore},
        EntryCase{"CtrlVPastesAtTheCaret", 0, 32, 6, 6, kCtrlV, "c:\\vokd:\\x", kBefore},
        EntryCase{"PasteKeepsToTheLimit", 0, 8, 6, 6, kCtrlV, "c:\\vokd:", kBefore},
        EntryCase{"ReadOnlyDoesNotPaste", ES_READONLY, 32, 0, 3, kCtrlV, "c:\\vok", kBefore}),
    [](const auto& info) { return info.param.name; });

constexpr ULONG kReadOnlyField = MLS_READONLY | MLS_WORDWRAP | MLS_BORDER | MLS_VSCROLL;
// Three lines, with the address in the middle one, so that a drag can cover part of the text and a
// double click can take a word with punctuation in it.
const char* const kTodo = "- Bind with dll\n- Web: https://vok.example.org/\n- Clean up";

// A multi-line field copies what the mouse selected, or all of its text
// when nothing is; only an editable one cuts and pastes.
struct MleCase {
    // Names the case in failure messages, since the cases share one test.
    const char* name;
    ULONG style;
    // Makes the selection with the mouse once the field exists; an empty function leaves nothing
    // selected.
    std::function<void(HWND)> select;
    Keystroke key;
    const char* text;
    const char* clipboard;
};

TEST_F(ClipboardTest, AMultiLineFieldCopiesItsSelectionOrAllOfIt) {
    // Presses at the start of one text and releases at x 380, near the right edge of the 400 wide
    // field and beyond the text, so the selection runs to the end of the last line. Positions come
    // from where the text was drawn, not from assumed line heights. The assertion leaves just the
    // lambda.
    auto drag = [this](HWND mle, const char* from, const char* to) {
        Drawn a = WhereDrawn(mle, from), b = WhereDrawn(mle, to);
        ASSERT_TRUE(a.found && b.found);
        pm::InjectButton(mle, a.x, a.y + 2, true);
        pm::InjectMouseMove(mle, 380, b.y + 2);
        pm::InjectButton(mle, 380, b.y + 2, false);
        Pump();
    };
    auto word = [this](HWND mle) {
        Drawn at = WhereDrawn(mle, "- Web: https://vok.example.org/");
        ASSERT_TRUE(at.found);
        // Sixty to the right of the line's start is past "- Web: " and inside the address. The
        // word is bounded by white space, so the whole address is selected despite its colon,
        // slashes and dots.
        LONG x = at.x + 60;
        WinSendMsg(mle, WM_BUTTON1DBLCLK, MPFROM2SHORT(x, at.y + 2), MPVOID);
    };
    // The cut takes the address but not the space before it, hence "- Web: " in the remaining
    // text. The paste lands after "Clean up" because a new field has its caret at the end. Where
    // nothing may be cut, the clipboard still holds "before".
    const MleCase cases[] = {
        {"nothing selected", kReadOnlyField, [](HWND) {}, kCtrlC, kTodo, kTodo},
        {"dragged over two lines", kReadOnlyField,
         [&](HWND mle) { drag(mle, "- Bind with dll", "- Web: https://vok.example.org/"); },
         kCtrlInsert, kTodo, "- Bind with dll\n- Web: https://vok.example.org/"},
        {"a word by double click", kReadOnlyField, word, kCtrlC, kTodo, "https://vok.example.org/"},
        {"read-only does not cut", kReadOnlyField, [](HWND) {}, kShiftDelete, kTodo, "before"},
        {"editable cuts the selection", MLS_BORDER, word, kShiftDelete,
         "- Bind with dll\n- Web: \n- Clean up", "https://vok.example.org/"},
        {"editable pastes at the end", MLS_BORDER, [](HWND) {}, kShiftInsert,
         "- Bind with dll\n- Web: https://vok.example.org/\n- Clean upbefore", "before"},
    };
    // Each case gets a new field and a refilled clipboard, because the one before may have changed
    // both. The field is destroyed at the end, as the next takes the same place and id.
    for (const MleCase& c : cases) {
        HWND mle = Create(WC_MLE, c.style, 10, 10, 400, 100, kFieldId, kTodo);
        pm::SetClipboardText("before");
        c.select(mle);
        Press(mle, c.key);
        EXPECT_EQ(pm::WindowText(mle), c.text) << c.name;
        EXPECT_EQ(pm::ClipboardText(), c.clipboard) << c.name;
        WinDestroyWindow(mle);
    }
}

}  // namespace
