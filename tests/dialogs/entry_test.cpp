// Entry fields: editing keys, read-only fields, the text limit, the
// selection, scrolling, and their change notices.
#include <algorithm>

#include "harness.h"
#include "pixels.h"

namespace {

// kOk shares the value of DID_OK, so pressing the button would end the dialog with that result.
// The other ids tell the fields apart in lookups and in the notice log.
enum : ULONG { kField = 40, kReadOnly = 41, kNarrow = 42, kFixed = 43, kOk = DID_OK };

const char* const kTitle = "Entry";

// kNarrow and kFixed have the same size and differ only in ES_AUTOSCROLL, which lets the scroll
// test blame any difference on that style. No item sets a text limit, so each field starts with
// the default one.
ULONG EntryTemplate() {
    const ULONG field = WS_TABSTOP | ES_MARGIN;
    return AddTemplate({
        Frame(kTitle, 240, 120),
        Item(WC_ENTRYFIELD, "", kField, 10, 90, 150, 8, field | ES_AUTOSCROLL),
        Item(WC_ENTRYFIELD, "c:\\", kReadOnly, 10, 70, 150, 8, field | ES_READONLY),
        Item(WC_ENTRYFIELD, "", kNarrow, 10, 50, 30, 8, field | ES_AUTOSCROLL),
        Item(WC_ENTRYFIELD, "", kFixed, 60, 50, 30, 8, field),
        Item(WC_BUTTON, "OK", kOk, 10, 10, 40, 14, WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT),
    });
}

// Steps queued with Then run while this dialog is up, so queue them before calling it. A dialog
// left open under the same title is dismissed first, because Field finds its window by that title.
ULONG RunEntry() {
    DismissIfOpen(kTitle);
    return RunDialog(EntryTemplate());
}

// Call this inside a step: the dialog is created anew for each run, so a handle from an earlier
// run is of no use.
HWND Field(ULONG id) {
    return Control(kTitle, id);
}

// A key: a virtual key with flags, or a typed text.
struct Key {
    USHORT vk = 0;
    USHORT flags = 0;
    // When set, this wins and vk and flags are ignored.
    const char* text = nullptr;
};
Key Type(const char* text) {
    // Only the pointer is kept, so the text must outlive the key; string literals do.
    return {0, 0, text};
}
Key Press(USHORT vk, USHORT flags = 0) {
    return {vk, flags, nullptr};
}

void Inject(const Key& k) {
    if (k.text) {
        pm::InjectText(k.text);
    } else {
        pm::InjectKey(k.vk, k.flags);
    }
}

struct Selection {
    USHORT min, max;
    bool operator==(const Selection& o) const { return min == o.min && max == o.max; }
};
// Lets a failed EXPECT_EQ print the two ends in readable form.
std::ostream& operator<<(std::ostream& os, const Selection& s) {
    return os << "(" << s.min << ", " << s.max << ")";
}

// The reply packs the lower end in its first short and the upper end in its second. Equal ends
// mean an empty selection at the caret, such as (3, 3) after typing "abc".
Selection QuerySel(HWND hwnd) {
    MRESULT mr = WinSendMsg(hwnd, EM_QUERYSEL, 0, 0);
    return {SHORT1FROMMR(mr), SHORT2FROMMR(mr)};
}

// Counts the whole log, including notices from before the keys, so callers subtract a baseline.
size_t Changes(ULONG id) {
    return std::count_if(Notices().begin(), Notices().end(), [id](const Notice& n) {
        return n.msg == WM_CONTROL && n.id == id && n.code == EN_CHANGE;
    });
}

struct EditCase {
    const char* name;
    ULONG id;
    const char* initial;
    std::vector<Key> keys;
    const char* text;
    Selection sel;
    // Each edit that alters the text counts once: typing "abc" gives 3, Backspace at offset 0
    // gives 0, and typing "Z" over two selected characters gives 1.
    size_t changes;  // EN_CHANGE notices from the keys
};

using Entry = DialogTest;

TEST_F(Entry, KeysEditUnlessReadOnly) {
    const EditCase cases[] = {
        {"typing", kField, "", {Type("abc")}, "abc", {3, 3}, 3},
        {"Backspace at the end",
         kField,
         "abc",
         {Press(VK_END), Press(VK_BACKSPACE)},
         "ab",
         {2, 2},
         1},
        {"Delete at the start", kField, "abc", {Press(VK_DELETE)}, "bc", {0, 0}, 1},
        {"insert after Right", kField, "abc", {Press(VK_RIGHT), Type("X")}, "aXbc", {2, 2}, 1},
        {"Backspace at the start", kField, "abc", {Press(VK_BACKSPACE)}, "abc", {0, 0}, 0},
        {"Delete at the end", kField, "abc", {Press(VK_END), Press(VK_DELETE)}, "abc", {3, 3}, 0},
        {"Left stops at the start", kField, "ab", {Press(VK_LEFT)}, "ab", {0, 0}, 0},
        {"Home after End", kField, "abc", {Press(VK_END), Press(VK_HOME)}, "abc", {0, 0}, 0},
        {"typing replaces a selection",
         kField,
         "abcd",
         {Press(VK_RIGHT, KC_SHIFT), Press(VK_RIGHT, KC_SHIFT), Type("Z")},
         "Zcd",
         {1, 1},
         1},
        {"read-only refuses typing", kReadOnly, "c:\\", {Type("xy")}, "c:\\", {0, 0}, 0},
        {"read-only refuses erasing",
         kReadOnly,
         "c:\\",
         {Press(VK_END), Press(VK_BACKSPACE), Press(VK_HOME), Press(VK_DELETE)},
         "c:\\",
         {0, 0},
         0},
    };
    for (const EditCase& c : cases) {
        Notices().clear();
        std::string text;
        Selection sel{};
        size_t changesBefore = 0;
        Then([&c, &changesBefore] {
            WinSetWindowText(Field(c.id), c.initial);
            WinSetFocus(HWND_DESKTOP, Field(c.id));
            // Taken after the initial text is set, so that a notice caused by setting it is not
            // charged to the keys.
            changesBefore = Changes(c.id);
        });
        for (const Key& k : c.keys) {
            Then([k] { Inject(k); });
        }
        // The results must be read while the dialog still exists, hence a last step instead of
        // code after RunEntry. The locals captured by reference outlive the run.
        Then([&] {
            text = pm::WindowText(Field(c.id));
            sel = QuerySel(Field(c.id));
        });
        // Any result other than DID_ERROR means that something closed the dialog during the steps.
        EXPECT_EQ(RunEntry(), static_cast<ULONG>(DID_ERROR)) << c.name << ": dialog ended";
        EXPECT_EQ(text, c.text) << c.name;
        EXPECT_EQ(sel, c.sel) << c.name;
        // The log must not be cleared after the baseline is taken, or this unsigned difference
        // would wrap.
        EXPECT_EQ(Changes(c.id) - changesBefore, c.changes) << c.name;
    }
}

struct LimitCase {
    const char* name;
    LONG limit;  // 0: the default
    const char* typed;
    const char* text;
};

TEST_F(Entry, TypingStopsAtTheTextLimit) {
    // The cases hold bare pointers into these two strings, so both must live as long as the table.
    // Forty typed characters against thirty-two kept pins the default limit at 32.
    const std::string forty(40, 'k');
    const std::string thirtyTwo(32, 'k');
    const LimitCase cases[] = {
        {"default limit", 0, forty.c_str(), thirtyTwo.c_str()},
        {"one character", 1, "de", "d"},
        {"three characters", 3, "abcd", "abc"},
    };
    for (const LimitCase& c : cases) {
        std::string text;
        Then([&c] {
            if (c.limit) {
                WinSendMsg(Field(kField), EM_SETTEXTLIMIT, MPFROMSHORT(c.limit), 0);
            }
            WinSetFocus(HWND_DESKTOP, Field(kField));
        });
        Then([&c] { pm::InjectText(c.typed); });
        Then([&] { text = pm::WindowText(Field(kField)); });
        RunEntry();
        EXPECT_EQ(text, c.text) << c.name;
    }
}

// A text set from outside is kept whole, even past the limit; typing then
// adds nothing to it.
TEST_F(Entry, SetTextIsKeptWholePastTheLimit) {
    std::string text;
    Then([] {
        // The limit comes before the text, so the six characters are set while a limit of 3 is
        // already in force.
        WinSendMsg(Field(kField), EM_SETTEXTLIMIT, MPFROMSHORT(3), 0);
        WinSetWindowText(Field(kField), "abcdef");
        WinSetFocus(HWND_DESKTOP, Field(kField));
    });
    Then([] {
        // End puts the caret after the "f" with nothing selected, so the "g" could only be an
        // insertion, not a replacement.
        pm::InjectKey(VK_END);
        pm::InjectText("g");
    });
    Then([&] { text = pm::WindowText(Field(kField)); });
    RunEntry();
    EXPECT_EQ(text, "abcdef");
}

struct SelCase {
    USHORT from, to;
    Selection expected;
};

TEST_F(Entry, SetSelOrdersAndClampsItsEnds) {
    // The text is "abc", so offsets run from 0 to 3: 3..1 comes back as (1, 3), and 99 is cut to
    // 3.
    const SelCase cases[] = {{1, 3, {1, 3}}, {3, 1, {1, 3}}, {0, 99, {0, 3}}, {2, 2, {2, 2}}};
    // No steps are needed here, because WinSendMsg returns only once the field has handled the
    // message. The dialog must then be destroyed by hand.
    HWND dlg =
        WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, NULLHANDLE, EntryTemplate(), nullptr);
    ASSERT_NE(dlg, NULLHANDLE);
    HWND field = WinWindowFromID(dlg, kField);
    WinSetWindowText(field, "abc");
    for (const SelCase& c : cases) {
        WinSendMsg(field, EM_SETSEL, MPFROM2SHORT(c.from, c.to), 0);
        // EXPECT rather than ASSERT, so a failing case still reaches WinDestroyWindow.
        EXPECT_EQ(QuerySel(field), c.expected) << c.from << ".." << c.to;
    }
    WinDestroyWindow(dlg);
}

// Where the field last drew its text, in its own coordinates.
LONG TextX(HWND hwnd) {
    // Starts far beyond any field's width, so a field that drew nothing fails the "text not drawn"
    // check. With several draws the last one wins.
    LONG x = 1 << 20;
    for (const pm::TextDraw& d : pm::TakeTextLog()) {
        if (d.hwnd == hwnd) {
            x = d.x;
        }
    }
    return x;
}

struct ScrollCase {
    const char* name;
    ULONG id;
    bool scrolls;
};

TEST_F(Entry, AutoScrollKeepsTheCaretInView) {
    const ScrollCase cases[] = {{"ES_AUTOSCROLL", kNarrow, true}, {"fixed", kFixed, false}};
    for (const ScrollCase& c : cases) {
        LONG home = 0, end = 0, back = 0;
        LONG width = 0;
        // Builds a step that forces a repaint and stores where the text landed. The step keeps the
        // pointer, so its target must live until RunEntry returns.
        auto drawnAt = [&c](LONG* x) {
            return [&c, x] {
                // Drops draws logged earlier, leaving only those of the repaint below.
                pm::TakeTextLog();
                WinInvalidateRect(Field(c.id), nullptr, FALSE);
                // Paints at once, so the draw is in the log before TextX reads it.
                WinUpdateWindow(Field(c.id));
                *x = TextX(Field(c.id));
            };
        };
        Then([&] {
            pm::EnableTextLog(true);
            WinSetWindowText(Field(c.id), "a rather long text for a narrow field");
            WinSetFocus(HWND_DESKTOP, Field(c.id));
            RECTL r{};
            WinQueryWindowRect(Field(c.id), &r);
            width = r.xRight;
        });
        Then(drawnAt(&home));
        Then([] { pm::InjectKey(VK_END); });
        Then(drawnAt(&end));
        Then([] { pm::InjectKey(VK_HOME); });
        Then(drawnAt(&back));
        RunEntry();
        // Switched off before the ASSERT, which may leave the test early.
        pm::EnableTextLog(false);
        ASSERT_LT(home, width) << c.name << ": text not drawn";
        EXPECT_GE(home, 0) << c.name;
        // A negative x means the text was shifted left past the field's edge to show its end; the
        // fixed field must stay at 0 or more.
        EXPECT_EQ(end < 0, c.scrolls) << c.name << ": drawn at " << end;
        EXPECT_EQ(back, home) << c.name;
    }
}

TEST_F(Entry, ClickPutsTheCaretWhereItLands) {
    Selection atEnd{}, atStart{};
    Then([] { WinSetWindowText(Field(kField), "abc"); });
    Then([] {
        RECTL r{};
        WinQueryWindowRect(Field(kField), &r);
        // Five pixels in from the right edge is well beyond "abc", so the caret should go to
        // offset 3.
        pm::InjectClick(Field(kField), r.xRight - 5, r.yTop / 2);
    });
    Then([&] { atEnd = QuerySel(Field(kField)); });
    // Clicking at the left edge second means the caret has to move back from 3 to 0, not merely
    // stay at its initial place.
    Then([] { pm::InjectClick(Field(kField), 1, 5); });
    Then([&] { atStart = QuerySel(Field(kField)); });
    RunEntry();
    EXPECT_EQ(atEnd, (Selection{3, 3}));
    EXPECT_EQ(atStart, (Selection{0, 0}));
}

struct FocusCase {
    ULONG id;
    ULONG background;  // inside, right of the text
};

// After a Tab the focused field must show it, a read-only one included; a
// read-only field is grey, not white as one that can be typed into.
TEST_F(Entry, TheFocusShowsAndReadOnlyLooksSo) {
    const FocusCase cases[] = {{kField, 0xFFFFFF}, {kReadOnly, 0xD4D0C8}};
    for (const FocusCase& c : cases) {
        std::vector<ULONG> unfocused, focused;
        ULONG background = 0;
        Then([&] {
            // Focus is parked on the button first, to get a picture of the field without it.
            WinSetFocus(HWND_DESKTOP, Field(kOk));
            unfocused = PixelsOf(Field(c.id));
            RECTL r{};
            WinQueryWindowRect(Field(c.id), &r);
            // Sampled near the right edge at mid-height, clear of the text: kField is empty and
            // kReadOnly holds only "c:\".
            background = pm::WindowPixel(Field(c.id), r.xRight - 8, r.yTop / 2);
            WinSetFocus(HWND_DESKTOP, Field(c.id));
            focused = PixelsOf(Field(c.id));
        });
        RunEntry();
        // Any differing pixel will do; how the focus is drawn is left open.
        EXPECT_NE(focused, unfocused) << "field " << c.id;
        EXPECT_EQ(background, c.background) << "field " << c.id;
    }
}

}  // namespace
