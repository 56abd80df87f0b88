/*
 * Exercises the list box control from outside: a test makes a list, sends it LM_ messages or
 * injects mouse, wheel and key input, then compares the list's answers, drawn text, pixels and
 * notices with what is expected. ListBoxTest holds the helpers for making, clicking and typing;
 * the fixtures derived from it add tables of cases, and INSTANTIATE_TEST_SUITE_P turns each row
 * into a named test. Injected input is followed by Pump before anything is checked, because it has
 * to be dispatched first. Clicks take their position from WhereDrawn instead of from an assumed
 * row height.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support.h"

namespace {

using Strings = std::vector<std::string>;
using Indexes = std::vector<LONG>;

// A test that needs a second list beside the first gives it kListId + 1, so that the two siblings
// stay distinct.
constexpr ULONG kListId = 101;

class ListBoxTest : public ControlTest {
  protected:
    // The height is only a request: without LS_NOADJUSTPOS the list shrinks to whole rows, as
    // WholeRows checks. Tests that need scrolling pass 80, too low for 20 items.
    HWND MakeList(ULONG style = 0, LONG cy = 200) {
        return Create(WC_LISTBOX, style, 10, 10, 200, cy, kListId);
    }

    // The click lands two pixels right of and above the point where the text is drawn, which puts
    // it inside the row and not on its edge. A failed ASSERT_TRUE leaves only this helper, so the
    // calling test carries on and its own checks fail as well.
    void Click(HWND list, const std::string& text) {
        Drawn at = WhereDrawn(list, text);
        ASSERT_TRUE(at.found) << text;
        pm::InjectClick(list, at.x + 2, at.y + 2);
        Pump();
    }

    // Injected keys go to the window with the focus, so the list must get it before the key is
    // injected.
    void Key(HWND list, USHORT vk) {
        WinSetFocus(HWND_DESKTOP, list);
        pm::InjectKey(vk);
        Pump();
    }
};

// The zero padding makes byte order equal to numeric order for up to 100 items: "item09" sorts
// before "item10", where "item9" would sort after it. The sorted fills rely on this.
Strings Numbered(int n) {
    Strings s;
    for (int i = 0; i < n; ++i) {
        s.push_back("item" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    }
    return s;
}

// One value of where serves for all the insertions of a case. It is either a plain index or one of
// the LIT_ constants, which share the same message parameter.
struct InsertCase {
    const char* name;
    SHORT where;
    Strings inserted;
    Strings expected;
};

class InsertOrder : public ListBoxTest, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(InsertOrder, ItemsEndInOrderAndEachInsertReturnsItsIndex) {
    const InsertCase& c = GetParam();
    HWND list = MakeList();
    for (const std::string& t : c.inserted) {
        // The returned index is checked at once by reading the text back from it, since a later
        // insertion may move the item to another row.
        LONG at = Send(list, LM_INSERTITEM, MPFROMSHORT(c.where), MPFROMP(t.c_str()));
        ASSERT_GE(at, 0);
        char back[64];
        Send(list, LM_QUERYITEMTEXT, MPFROM2SHORT(at, sizeof back), MPFROMP(back));
        EXPECT_EQ(back, t);
    }
    EXPECT_EQ(ItemTexts(list), c.expected);
}

// The ascending rows pin down comparison by unsigned byte values: "Zoo" comes before "apple"
// because 'Z' is 0x5A and 'a' is 0x61, a prefix comes before the longer text, and 0xE9 comes after
// 'z' (0x7A), where a signed comparison would put it first. With index 0 each item pushes the
// earlier ones down, so c, a, b ends as b, a, c. The last argument supplies the test names, which
// must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    ListBox, InsertOrder,
    ::testing::Values(InsertCase{"Ascending",
                                 LIT_SORTASCENDING,
                                 {"pear", "apple", "Zoo", "apple2", "banana", ""},
                                 {"", "Zoo", "apple", "apple2", "banana", "pear"}},
                      InsertCase{"AscendingBytesAboveAscii",
                                 LIT_SORTASCENDING,
                                 {"\xE9t\xE9", "zebra", "a"},
                                 {"a", "zebra", "\xE9t\xE9"}},
                      InsertCase{
                          "Descending", LIT_SORTDESCENDING, {"b", "c", "a"}, {"c", "b", "a"}},
                      InsertCase{"AtTheEnd", LIT_END, {"c", "a", "b"}, {"c", "a", "b"}},
                      InsertCase{"AtTheFront", 0, {"c", "a", "b"}, {"b", "a", "c"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(ListBoxTest, SortedInsertOfAnEqualTextGoesAfterItAndKeepsSelections) {
    HWND list = MakeList(LS_MULTIPLESEL);
    InsertItems(list, {"a", "b", "c"}, LIT_SORTASCENDING);
    // This selects the original "b" in row 1. The second "b" goes in at row 2, behind it, and
    // moves nothing selected; the "0" at the front then shifts the selected item to row 2. A
    // selection belongs to its item, not to its row number.
    Send(list, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
    EXPECT_EQ(Send(list, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), MPFROMP("b")), 2);
    EXPECT_EQ(Send(list, LM_INSERTITEM, MPFROMSHORT(0), MPFROMP("0")), 0);
    EXPECT_EQ(ItemTexts(list), (Strings{"0", "a", "b", "b", "c"}));
    EXPECT_EQ(SelectedIndexes(list), (Indexes{2}));
}

TEST_F(ListBoxTest, InsertAtAnIndexPastTheEndIsRefused) {
    HWND list = MakeList();
    InsertItems(list, {"a"}, LIT_END);
    // With one item, index 2 would leave a gap and is refused, while index 1 equals the count and
    // appends.
    EXPECT_EQ(Send(list, LM_INSERTITEM, MPFROMSHORT(2), MPFROMP("x")), LIT_ERROR);
    EXPECT_EQ(Send(list, LM_INSERTITEM, MPFROMSHORT(1), MPFROMP("b")), 1);
    EXPECT_EQ(ItemTexts(list), (Strings{"a", "b"}));
}

// The size of left is also the expected return value, because LM_DELETEITEM answers with the
// number of items that remain, even when the index was out of range and nothing was deleted.
struct DeleteCase {
    const char* name;
    LONG index;
    Strings left;
    Indexes selectedAfter;
};

class DeleteItem : public ListBoxTest, public ::testing::WithParamInterface<DeleteCase> {};

// Items a..e with b and d selected.
TEST_P(DeleteItem, LeavesTheOthersWithTheirSelections) {
    const DeleteCase& c = GetParam();
    HWND list = MakeList(LS_MULTIPLESEL);
    InsertItems(list, {"a", "b", "c", "d", "e"}, LIT_END);
    Send(list, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
    Send(list, LM_SELECTITEM, MPFROMSHORT(3), MPFROMSHORT(TRUE));
    EXPECT_EQ(Send(list, LM_DELETEITEM, MPFROMSHORT(c.index)), LONG(c.left.size()));
    EXPECT_EQ(ItemTexts(list), c.left);
    EXPECT_EQ(SelectedIndexes(list), c.selectedAfter);
}

// The selections start at 1 and 3. Deleting row 0 shifts both down to 0 and 2; deleting row 1
// removes one selection and moves the other to 2; deleting row 2 moves only the one below it.
// Index 5 equals the count, so it names no item and changes nothing.
INSTANTIATE_TEST_SUITE_P(ListBox, DeleteItem,
                         ::testing::Values(DeleteCase{"First", 0, {"b", "c", "d", "e"}, {0, 2}},
                                           DeleteCase{"Selected", 1, {"a", "c", "d", "e"}, {2}},
                                           DeleteCase{"Between", 2, {"a", "b", "d", "e"}, {1, 2}},
                                           DeleteCase{"Last", 4, {"a", "b", "c", "d"}, {1, 3}},
                                           DeleteCase{
                                               "PastTheEnd", 5, {"a", "b", "c", "d", "e"}, {1, 3}}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ListBoxTest, DeleteAllEmptiesTheList) {
    HWND list = MakeList();
    InsertItems(list, Numbered(30), LIT_END);
    // Scrolling first gives the list a top index that it has to forget: an empty list answers
    // LIT_NONE, and the next item inserted must appear at top index 0 and not behind the old
    // position.
    Send(list, LM_SETTOPINDEX, MPFROMSHORT(10));
    Send(list, LM_DELETEALL);
    EXPECT_EQ(Send(list, LM_QUERYITEMCOUNT), 0);
    EXPECT_EQ(Send(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST)), LIT_NONE);
    EXPECT_EQ(Send(list, LM_QUERYTOPINDEX), LIT_NONE);
    InsertItems(list, {"again"}, LIT_END);
    EXPECT_EQ(Send(list, LM_QUERYTOPINDEX), 0);
}

TEST_F(ListBoxTest, QuerySelectionWalksAMultipleSelectionInIndexOrder) {
    HWND list = MakeList(LS_MULTIPLESEL);
    InsertItems(list, Numbered(7), LIT_END);
    // The items are selected out of order, so that an answer of 1, 3, 5 shows a walk by index and
    // not by time of selection.
    for (SHORT i : {5, 1, 3}) {
        EXPECT_TRUE(Send(list, LM_SELECTITEM, MPFROMSHORT(i), MPFROMSHORT(TRUE)));
    }
    EXPECT_EQ(SelectedIndexes(list), (Indexes{1, 3, 5}));
    // The query looks onward from the given index, so starting at 2 it finds 3. SelectedIndexes
    // and callers like it can walk the selection by passing back the last answer.
    EXPECT_EQ(Send(list, LM_QUERYSELECTION, MPFROMSHORT(2)), 3);
    Send(list, LM_SELECTITEM, MPFROMSHORT(3), MPFROMSHORT(FALSE));
    EXPECT_EQ(SelectedIndexes(list), (Indexes{1, 5}));
    // LIT_NONE in place of an index clears the whole selection in one message. Index 7 below is
    // refused because the valid ones for seven items are 0 to 6.
    Send(list, LM_SELECTITEM, MPFROMSHORT(LIT_NONE), MPFROMSHORT(FALSE));
    EXPECT_EQ(SelectedIndexes(list), Indexes{});
    EXPECT_FALSE(Send(list, LM_SELECTITEM, MPFROMSHORT(7), MPFROMSHORT(TRUE)));
}

TEST_F(ListBoxTest, SingleSelectionKeepsOnlyTheLastSelectedItem) {
    HWND list = MakeList();
    InsertItems(list, Numbered(5), LIT_END);
    Send(list, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
    // In a single selection list, selecting item 4 drops item 1 without a separate message.
    // Selecting by message also sends LN_SELECT, once for each of the two calls and not again for
    // the item dropped.
    Send(list, LM_SELECTITEM, MPFROMSHORT(4), MPFROMSHORT(TRUE));
    EXPECT_EQ(SelectedIndexes(list), (Indexes{4}));
    EXPECT_EQ(TakeNotices(WM_CONTROL, LN_SELECT).size(), 2u);
}

// cchMax counts the terminator, so at most cchMax - 1 characters of the 79 come back: 80 gives all
// 79, 79 gives 78, 10 gives 9, and 1 leaves room for the terminator alone. The value must stay
// below 100, because the test reads buffer[cchMax] in a buffer of 100 bytes.
struct TextCase {
    const char* name;
    SHORT cchMax;
    LONG expectedLength;
};

class QueryItemText : public ListBoxTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(QueryItemText, CutsTheTextToFitItsTerminator) {
    const TextCase& c = GetParam();
    HWND list = MakeList();
    std::string item;
    for (int i = 0; i < 79; ++i) {
        item += char('A' + i % 26);
    }
    InsertItems(list, {item}, LIT_END);
    char buffer[100];
    // The filler makes an overrun visible: the byte just behind the permitted count must still be
    // '#' after the query. The alphabet repeated through the item likewise makes a text cut at the
    // wrong place differ from the expected prefix.
    memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(Send(list, LM_QUERYITEMTEXT, MPFROM2SHORT(0, c.cchMax), MPFROMP(buffer)),
              c.expectedLength);
    EXPECT_EQ(std::string(buffer), item.substr(0, size_t(c.expectedLength)));
    EXPECT_EQ(buffer[c.cchMax], '#') << "wrote past the count";
}

INSTANTIATE_TEST_SUITE_P(ListBox, QueryItemText,
                         ::testing::Values(TextCase{"Whole", 80, 79}, TextCase{"Roomy", 99, 79},
                                           TextCase{"OneShort", 79, 78}, TextCase{"Small", 10, 9},
                                           TextCase{"TerminatorOnly", 1, 0}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ListBoxTest, ItemTextLengthSetTextAndSearch) {
    HWND list = MakeList();
    InsertItems(list, {"alpha", "beta", "gamma", "beta"}, LIT_END);
    EXPECT_EQ(Send(list, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(2)), 5);
    EXPECT_EQ(Send(list, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(4)), LIT_ERROR);
    // The search starts behind the given index: from LIT_FIRST it finds the "beta" in row 1, and
    // from 1 it goes on to the one in row 3. Without a flag for partial matches the whole text
    // must agree, so "bet" finds nothing.
    EXPECT_EQ(Send(list, LM_SEARCHSTRING, MPFROM2SHORT(0, LIT_FIRST), MPFROMP("beta")), 1);
    EXPECT_EQ(Send(list, LM_SEARCHSTRING, MPFROM2SHORT(0, 1), MPFROMP("beta")), 3);
    EXPECT_EQ(Send(list, LM_SEARCHSTRING, MPFROM2SHORT(0, LIT_FIRST), MPFROMP("bet")), LIT_NONE);
    EXPECT_TRUE(Send(list, LM_SETITEMTEXT, MPFROMSHORT(0), MPFROMP("omega")));
    EXPECT_FALSE(Send(list, LM_SETITEMTEXT, MPFROMSHORT(9), MPFROMP("x")));
    EXPECT_EQ(ItemTexts(list), (Strings{"omega", "beta", "gamma", "beta"}));
}

// ---- Scrolling ----------------------------------------------------------------------

TEST_F(ListBoxTest, VerticalBarShowsOnlyWhileTheItemsDoNotFit) {
    HWND list = MakeList(0, 80);
    InsertItems(list, {"one"}, LIT_END);
    // The bar is a child window that exists only while it is needed, so its absence is tested by
    // failing to find it. One item fits in the height; 21 do not, and then the bar must also have
    // a range above zero.
    EXPECT_FALSE(FindChild(list, WC_SCROLLBAR, SBS_VERT));
    InsertItems(list, Numbered(20), LIT_END);
    HWND bar = FindChild(list, WC_SCROLLBAR, SBS_VERT);
    ASSERT_TRUE(bar);
    EXPECT_GT(SHORT2FROMMR(WinSendMsg(bar, SBM_QUERYRANGE, MPVOID, MPVOID)), 0);
    Send(list, LM_DELETEALL);
    EXPECT_FALSE(FindChild(list, WC_SCROLLBAR, SBS_VERT));
}

TEST_F(ListBoxTest, TopIndexFollowsScrollingAndStaysInRange) {
    HWND list = MakeList(0, 80);
    InsertItems(list, Numbered(20), LIT_END);
    EXPECT_EQ(Send(list, LM_QUERYTOPINDEX), 0);
    Send(list, LM_SETTOPINDEX, MPFROMSHORT(5));
    EXPECT_EQ(Send(list, LM_QUERYTOPINDEX), 5);
    EXPECT_EQ(DrawnTexts(list).front(), "item05");

    // An index far past the end is clamped to the last top, the one that puts item19 in the bottom
    // row. The exact number depends on the row height, so the test asks for it and checks it
    // against the drawn texts.
    Send(list, LM_SETTOPINDEX, MPFROMSHORT(1000));
    LONG lastTop = Send(list, LM_QUERYTOPINDEX);
    EXPECT_GT(lastTop, 5);
    Strings shown = DrawnTexts(list);
    EXPECT_EQ(shown.front(), Numbered(20)[size_t(lastTop)]);
    EXPECT_EQ(shown.back(), "item19");

    // Deleting items above the top keeps the same first visible item.
    Send(list, LM_DELETEITEM, MPFROMSHORT(0));
    // The top index drops by one because the items moved up by one; the text in the first visible
    // row is therefore unchanged.
    EXPECT_EQ(Send(list, LM_QUERYTOPINDEX), lastTop - 1);
    EXPECT_EQ(DrawnTexts(list).front(), Numbered(20)[size_t(lastTop)]);
}

// Where each shown item is drawn, the list names that item; below the last
// item, and outside the list, it names none.
TEST_F(ListBoxTest, ItemFromPointNamesTheItemDrawnThere) {
    HWND list = MakeList(0, 80);
    InsertItems(list, Numbered(20), LIT_END);
    Send(list, LM_SETTOPINDEX, MPFROMSHORT(5));
    for (const char* text : {"item05", "item06"}) {
        Drawn at = WhereDrawn(list, text);
        ASSERT_TRUE(at.found) << text;
        LONG index = Send(list, LM_ITEMFROMPOINT, MPFROM2SHORT(at.x, at.y + 2));
        EXPECT_EQ(Numbered(20)[size_t(index)], text);
    }
    // Window coordinates start at the bottom left and grow upward, so a y of -5 lies under the
    // list. In the second list y = 10 is inside the window but far below its single row at the
    // top, which must give LIT_NONE as well and not the nearest item.
    EXPECT_EQ(Send(list, LM_ITEMFROMPOINT, MPFROM2SHORT(20, -5)), LIT_NONE);

    HWND few = MakeList(0, 200);
    InsertItems(few, {"only"}, LIT_END);
    Drawn only = WhereDrawn(few, "only");
    ASSERT_TRUE(only.found);
    EXPECT_EQ(Send(few, LM_ITEMFROMPOINT, MPFROM2SHORT(only.x, only.y + 2)), 0);
    EXPECT_EQ(Send(few, LM_ITEMFROMPOINT, MPFROM2SHORT(only.x, 10)), LIT_NONE);
}

TEST_F(ListBoxTest, KeysAndWheelScrollAndTheBarFollows) {
    HWND list = MakeList(0, 80);
    InsertItems(list, Numbered(20), LIT_END);
    HWND bar = FindChild(list, WC_SCROLLBAR, SBS_VERT);
    ASSERT_TRUE(bar);
    Key(list, VK_END);
    LONG lastTop = Send(list, LM_QUERYTOPINDEX);
    EXPECT_GT(lastTop, 0);
    // End moves the cursor, selects the item there and scrolls it into view, all at once. The
    // position of the bar must equal the top index after every kind of scrolling, or the thumb
    // would show the wrong place.
    EXPECT_EQ(SelectedIndexes(list), (Indexes{19}));
    EXPECT_EQ(Send(bar, SBM_QUERYPOS), lastTop);
    Key(list, VK_HOME);
    EXPECT_EQ(Send(list, LM_QUERYTOPINDEX), 0);
    EXPECT_EQ(Send(bar, SBM_QUERYPOS), 0);

    // A negative count turns the wheel toward the end of the list. The wheel changes the top index
    // and sends LN_SCROLL but leaves the selection on item 0, where Home had put it; one notch
    // back returns to the top.
    pm::InjectWheel(list, 20, 40, -1);
    Pump();
    LONG afterWheel = Send(list, LM_QUERYTOPINDEX);
    EXPECT_GT(afterWheel, 0);
    EXPECT_EQ(SelectedIndexes(list), (Indexes{0})) << "the wheel does not select";
    EXPECT_FALSE(TakeNotices(WM_CONTROL, LN_SCROLL).empty());
    pm::InjectWheel(list, 20, 40, 1);
    Pump();
    EXPECT_EQ(Send(list, LM_QUERYTOPINDEX), 0);
}

TEST_F(ListBoxTest, ClickOnTheBarArrowScrollsOneItem) {
    HWND list = MakeList(0, 80);
    InsertItems(list, Numbered(20), LIT_END);
    HWND bar = FindChild(list, WC_SCROLLBAR, SBS_VERT);
    ASSERT_TRUE(bar);
    ClickDownArrow(bar);
    EXPECT_EQ(Send(list, LM_QUERYTOPINDEX), 1);
    EXPECT_EQ(Send(bar, SBM_QUERYPOS), 1);
}

TEST_F(ListBoxTest, HorizontalScrollingMovesWideItemsLeft) {
    HWND list = MakeList(LS_HORZSCROLL, 80);
    std::string wide(120, 'w');
    InsertItems(list, {"short", wide}, LIT_END);
    HWND hbar = FindChild(list, WC_SCROLLBAR);
    ASSERT_TRUE(hbar);
    // A horizontal bar has no style bit of its own to look for, since SBS_HORZ is zero, so the
    // test checks instead that SBS_VERT is absent.
    EXPECT_FALSE(WinQueryWindowULong(hbar, QWL_STYLE) & SBS_VERT);
    EXPECT_GT(SHORT2FROMMR(WinSendMsg(hbar, SBM_QUERYRANGE, MPVOID, MPVOID)), 0);
    LONG before = WhereDrawn(list, "short").x;
    Key(list, VK_RIGHT);
    EXPECT_LT(WhereDrawn(list, "short").x, before);
    EXPECT_GT(Send(hbar, SBM_QUERYPOS), 0);
    // Deleting the only wide item removes the reason to scroll. The offset must go back to zero,
    // or "short" would stay shifted to the left with no way to bring it back.
    Send(list, LM_DELETEITEM, MPFROMSHORT(1));
    EXPECT_EQ(WhereDrawn(list, "short").x, before) << "nothing left to scroll";
}

// ---- Mouse and keys -------------------------------------------------------------------

struct ClickCase {
    const char* name;
    ULONG style;
    Strings clicks;
    Indexes selected;
    size_t selectNotices;
};

class ClickSelection : public ListBoxTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickSelection, SelectsOrToggles) {
    const ClickCase& c = GetParam();
    HWND list = MakeList(c.style);
    InsertItems(list, {"a", "b", "c", "d"}, LIT_END);
    for (const std::string& text : c.clicks) {
        Click(list, text);
    }
    EXPECT_EQ(SelectedIndexes(list), c.selected);
    EXPECT_EQ(TakeNotices(WM_CONTROL, LN_SELECT).size(), c.selectNotices);
    // A click must also give the list the focus, so that the keys typed next reach it.
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), list);
}

// In the last row the clicks on b, c and b switch b on, c on and b off again, which leaves only
// index 2 but sends three notices.
INSTANTIATE_TEST_SUITE_P(
    ListBox, ClickSelection,
    ::testing::Values(ClickCase{"SingleMovesTheSelection", 0, {"b", "d"}, {3}, 2},
                      ClickCase{"SingleSameItemTwice", 0, {"c", "c"}, {2}, 1},
                      ClickCase{"MultipleAdds", LS_MULTIPLESEL, {"d", "a", "c"}, {0, 2, 3}, 3},
                      ClickCase{"MultipleToggles", LS_MULTIPLESEL, {"b", "c", "b"}, {2}, 3}),
    [](const auto& info) { return info.param.name; });

struct KeyCase {
    const char* name;
    ULONG style;
    std::vector<USHORT> keys;
    Indexes selected;
};

class KeySelection : public ListBoxTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeySelection, MovesTheCursor) {
    const KeyCase& c = GetParam();
    HWND list = MakeList(c.style);
    InsertItems(list, Numbered(6), LIT_END);
    for (USHORT vk : c.keys) {
        Key(list, vk);
    }
    EXPECT_EQ(SelectedIndexes(list), c.selected);
}

// In a single selection list with nothing selected, the first Down picks item 0 instead of passing
// it, so three Downs and an Up end on 1. In a multiple selection list arrows move only the cursor:
// Space marks 0, two Downs and Space mark 2, and after another Down two Spaces switch 3 on and
// off, leaving 0 and 2.
INSTANTIATE_TEST_SUITE_P(
    ListBox, KeySelection,
    ::testing::Values(KeyCase{"FirstDownSelectsTheFirstItem", 0, {VK_DOWN}, {0}},
                      KeyCase{"DownDownUp", 0, {VK_DOWN, VK_DOWN, VK_DOWN, VK_UP}, {1}},
                      KeyCase{"UpStopsAtTheTop", 0, {VK_DOWN, VK_UP, VK_UP}, {0}},
                      KeyCase{"EndThenHome", 0, {VK_END, VK_HOME}, {0}},
                      KeyCase{"DownStopsAtTheEnd", 0, {VK_END, VK_DOWN}, {5}},
                      KeyCase{
                          "PageDownStopsAtTheEnd", 0, {VK_PAGEDOWN, VK_PAGEDOWN, VK_PAGEDOWN}, {5}},
                      KeyCase{"MultipleArrowsDoNotSelect", LS_MULTIPLESEL, {VK_DOWN, VK_DOWN}, {}},
                      KeyCase{"MultipleSpaceToggles",
                              LS_MULTIPLESEL,
                              {VK_SPACE, VK_DOWN, VK_DOWN, VK_SPACE, VK_DOWN, VK_SPACE, VK_SPACE},
                              {0, 2}},
                      KeyCase{"MultipleEndSpace", LS_MULTIPLESEL, {VK_END, VK_SPACE}, {5}}),
    [](const auto& info) { return info.param.name; });

// However a list was filled, its cursor is on row 0 and in view: Space
// picks the first item a user sees, and the first Down goes to the second.
struct FilledCursorCase {
    const char* name;
    SHORT where;
    std::vector<USHORT> keys;
    Indexes selected;
};

class FilledCursor : public ListBoxTest, public ::testing::WithParamInterface<FilledCursorCase> {};

TEST_P(FilledCursor, StartsOnTheFirstRowInView) {
    const FilledCursorCase& c = GetParam();
    HWND list = MakeList(LS_MULTIPLESEL, 80);
    Strings items = Numbered(20);
    // Filling in reverse makes the cursor rule visible. In ascending order, or at index 0, each
    // new item goes in front of the others; a cursor that travelled with its item would end on row
    // 19, out of view in this low list.
    std::reverse(items.begin(), items.end());
    InsertItems(list, items, c.where);
    EXPECT_EQ(Send(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_CURSOR)), 0);
    for (USHORT vk : c.keys) {
        Key(list, vk);
    }
    EXPECT_EQ(SelectedIndexes(list), c.selected);
    EXPECT_EQ(Send(list, LM_QUERYTOPINDEX), 0);
}

// The expected index is a row, not an item number: with descending order or LIT_END, row 0 holds
// item19. Down followed by Space gives 1 in either direction of filling.
INSTANTIATE_TEST_SUITE_P(
    ListBox, FilledCursor,
    ::testing::Values(FilledCursorCase{"SortedSpace", LIT_SORTASCENDING, {VK_SPACE}, {0}},
                      FilledCursorCase{
                          "SortedDownSpace", LIT_SORTASCENDING, {VK_DOWN, VK_SPACE}, {1}},
                      FilledCursorCase{"DescendingSpace", LIT_SORTDESCENDING, {VK_SPACE}, {0}},
                      FilledCursorCase{"AtTheFrontSpace", 0, {VK_SPACE}, {0}},
                      FilledCursorCase{"AtTheEndDownSpace", LIT_END, {VK_DOWN, VK_SPACE}, {1}}),
    [](const auto& info) { return info.param.name; });

// Only the user's keys and LM_SELECTITEM move the cursor; deleting items
// leaves it on its row, or on the last one.
TEST_F(ListBoxTest, TheCursorStaysOnItsRowWhenItemsComeAndGo) {
    HWND list = MakeList(LS_MULTIPLESEL);
    InsertItems(list, Numbered(6), LIT_END);
    Send(list, LM_SELECTITEM, MPFROMSHORT(3), MPFROMSHORT(TRUE));
    EXPECT_EQ(Send(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_CURSOR)), 3);
    // The insertion moves the selected item to row 4, but the cursor stays on row 3. Of the seven
    // items one is deleted below the cursor and four from the front, which leaves two, so the
    // cursor must be pulled back to row 1, the last.
    Send(list, LM_INSERTITEM, MPFROMSHORT(0), MPFROMP("first"));
    Send(list, LM_DELETEITEM, MPFROMSHORT(5));
    EXPECT_EQ(Send(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_CURSOR)), 3);
    for (int i = 0; i < 4; ++i) {
        Send(list, LM_DELETEITEM, MPFROMSHORT(0));
    }
    EXPECT_EQ(Send(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_CURSOR)), 1);
}

// LM_SELECTITEM moves the cursor, and the list scrolls to show it.
TEST_F(ListBoxTest, SelectingAnItemScrollsItIntoView) {
    HWND list = MakeList(0, 80);
    InsertItems(list, Numbered(20), LIT_END);
    Send(list, LM_SELECTITEM, MPFROMSHORT(15), MPFROMSHORT(TRUE));
    LONG top = Send(list, LM_QUERYTOPINDEX);
    // How far the list scrolls is left open: the top must not be past the item, and the item must
    // be among those drawn.
    EXPECT_LE(top, 15);
    EXPECT_TRUE(WhereDrawn(list, "item15").found);
}

// With the focus a list shows a mark where its cursor is, whatever was
// done before: filled in any order, empty, or scrolled away by the wheel.
TEST_F(ListBoxTest, AFocusedListAlwaysShowsItsCursor) {
    struct Case {
        const char* name;
        std::function<void(HWND)> prepare;
    };
    const Case cases[] = {
        {"filled sorted from the end",
         [](HWND list) {
             Strings items = Numbered(20);
             std::reverse(items.begin(), items.end());
             InsertItems(list, items, LIT_SORTASCENDING);
         }},
        {"empty", [](HWND) {}},
        {"scrolled by the wheel",
         [this](HWND list) {
             InsertItems(list, Numbered(20), LIT_END);
             pm::InjectWheel(list, 20, 20, -5);
             Pump();
             ASSERT_GT(Send(list, LM_QUERYTOPINDEX), 0);
         }},
    };
    for (const Case& c : cases) {
        HWND list = MakeList(LS_MULTIPLESEL, 80);
        // A second list takes the focus away, so that the first can be captured without it.
        // Nothing else changes between the two captures, so a difference in pixels must come from
        // the focus mark.
        HWND other = Create(WC_LISTBOX, 0, 300, 10, 100, 80, kListId + 1);
        c.prepare(list);
        WinSetFocus(HWND_DESKTOP, other);
        std::vector<ULONG> unfocused = PixelsOf(list);
        WinSetFocus(HWND_DESKTOP, list);
        EXPECT_NE(PixelsOf(list), unfocused) << c.name;
        if (Send(list, LM_QUERYITEMCOUNT)) {
            // Nothing was selected before, so the one selected index afterwards is the item under
            // the cursor. Its text must be among those drawn, also after the wheel has scrolled
            // the first row out of view. An empty list has no item to pick and skips this part.
            Key(list, VK_SPACE);
            char text[16] = "";
            Send(list, LM_QUERYITEMTEXT, MPFROM2SHORT(SelectedIndexes(list).at(0), sizeof text),
                 MPFROMP(text));
            EXPECT_TRUE(WhereDrawn(list, text).found) << c.name << ": Space picked " << text;
        }
        // Each round destroys both windows, so that the next one can use the same ids and starts
        // with a list that has no earlier state.
        WinDestroyWindow(list);
        WinDestroyWindow(other);
    }
}

// A typed character moves to the next item that starts with it, either
// case, wrapping round; a single selection picks it as arrows do.
struct TypeAheadCase {
    const char* name;
    ULONG style;
    std::string typed;
    LONG cursor;
    Indexes selected;
};

class TypeAhead : public ListBoxTest, public ::testing::WithParamInterface<TypeAheadCase> {};

TEST_P(TypeAhead, MovesToTheNextItemStartingWithTheCharacter) {
    const TypeAheadCase& c = GetParam();
    HWND list = MakeList(c.style);
    InsertItems(list, {"apple", "Banana", "berry", "cherry", "\xE9t\xE9"}, LIT_END);
    WinSetFocus(HWND_DESKTOP, list);
    pm::InjectText(c.typed.c_str());
    Pump();
    EXPECT_EQ(Send(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_CURSOR)), c.cursor);
    EXPECT_EQ(SelectedIndexes(list), c.selected);
}

// The search begins behind the cursor, which starts on row 0. Typing b goes to 1, a second b to 2,
// and a third finds nothing further down and wraps to 1. After c has moved to 3, a wraps to 0.
// Case is also ignored above ASCII, where 0xC9 finds the item that starts with 0xE9. A character
// without a match leaves the cursor where it was.
INSTANTIATE_TEST_SUITE_P(ListBox, TypeAhead,
                         ::testing::Values(TypeAheadCase{"SinglePicks", 0, "c", 3, {3}},
                                           TypeAheadCase{"EitherCase", 0, "B", 1, {1}},
                                           TypeAheadCase{"AgainGoesToTheNext", 0, "bb", 2, {2}},
                                           TypeAheadCase{"WrapsRound", 0, "bbb", 1, {1}},
                                           TypeAheadCase{"FromTheCursorOnward", 0, "ca", 0, {0}},
                                           TypeAheadCase{"Latin1Letters", 0, "\xC9", 4, {4}},
                                           TypeAheadCase{"NoMatchStays", 0, "bz", 1, {1}},
                                           TypeAheadCase{
                                               "MultipleMovesOnly", LS_MULTIPLESEL, "c", 3, {}}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ListBoxTest, EnterAndDoubleClickReportEnter) {
    HWND list = MakeList();
    InsertItems(list, {"a", "b"}, LIT_END);
    Key(list, VK_NEWLINE);
    EXPECT_EQ(TakeNotices(WM_CONTROL, LN_ENTER).size(), 1u);
    Drawn at = WhereDrawn(list, "b");
    // The double click is sent directly as its own message, so the result does not depend on the
    // timing of two clicks. TakeNotices also removes what it returns, which is why the count is 1
    // again and not 2.
    WinSendMsg(list, WM_BUTTON1DBLCLK, MPFROM2SHORT(at.x + 2, at.y + 2), MPVOID);
    EXPECT_EQ(TakeNotices(WM_CONTROL, LN_ENTER).size(), 1u);
}

TEST_F(ListBoxTest, UnusedKeysGoOnToTheOwner) {
    HWND list = MakeList();
    InsertItems(list, {"a"}, LIT_END);
    // The key message is sent directly because its result matters here: TRUE means that the list
    // used the key. With only KC_VIRTUALKEY set, the key code in the second half of the last
    // parameter is what counts and the character is ignored.
    MRESULT used =
        WinSendMsg(list, WM_CHAR, MPFROM2SHORT(KC_VIRTUALKEY, 1), MPFROM2SHORT(0, VK_DOWN));
    MRESULT unused =
        WinSendMsg(list, WM_CHAR, MPFROM2SHORT(KC_VIRTUALKEY, 1), MPFROM2SHORT(0, VK_TAB));
    EXPECT_TRUE(used);
    EXPECT_FALSE(unused) << "a parent with no owner leaves Tab unused";
    EXPECT_EQ(Send(list, WM_QUERYDLGCODE), DLGC_WANTARROWS);
}

}  // namespace

namespace {

TEST_F(ListBoxTest, SelectedItemsAreHighlightedInASunkenWhiteList) {
    HWND list = MakeList(LS_MULTIPLESEL);
    InsertItems(list, {"a", "b", "c"}, LIT_END);
    Send(list, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
    RECTL r;
    WinQueryWindowRect(list, &r);
    // The probes sit near the right edge, clear of the one-letter texts, so they read the row's
    // background. They also show that the highlight runs across the row and not just behind the
    // text.
    LONG farRight = r.xRight - 10;
    struct Probe {
        const char* item;
        ULONG colour;
    };
    for (Probe p : {Probe{"a", 0xFFFFFF}, Probe{"b", 0x000080}, Probe{"c", 0xFFFFFF}}) {
        Drawn at = WhereDrawn(list, p.item);
        ASSERT_TRUE(at.found) << p.item;
        EXPECT_EQ(pm::WindowPixel(list, farRight, at.y + 2), p.colour) << p.item;
    }
    // The top of a window rectangle is exclusive, so the uppermost pixel line is yTop - 1 and the
    // inner edge is the line below it.
    EXPECT_EQ(pm::WindowPixel(list, 0, r.yTop - 1), 0xA0A0A0u) << "the outer edge is shaded";
    EXPECT_EQ(pm::WindowPixel(list, 1, r.yTop - 2), 0x404040u) << "the inner edge is dark";
}

struct RowsCase {
    const char* name;
    ULONG style;
    LONG cy;  // as created, and then as resized to
    LONG resized;
};

// GoogleTest finds this function by its name and parameter type and uses it to print the case;
// otherwise it would print the raw bytes of the struct, including pointer values.
void PrintTo(const RowsCase& c, std::ostream* os) {
    *os << c.name;
}

class WholeRows : public ListBoxTest, public ::testing::WithParamInterface<RowsCase> {};

// A box shows whole rows unless told not to: its height shrinks to the rows
// that fit (one at least) and its top stays put, at creation and on resizing.
TEST_P(WholeRows, HeightFitsWholeRowsAndTheTopStays) {
    const RowsCase& c = GetParam();
    HWND list = MakeList(c.style, c.cy);
    InsertItems(list, Numbered(20), LIT_END);
    FONTMETRICS fm{};
    HPS hps = WinGetPS(list);
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    WinReleasePS(hps);
    LONG row = fm.lMaxBaselineExt + 2;
    LONG frame = 4 + ((c.style & LS_HORZSCROLL) ? 15 : 0);
    // The expected height is the number of whole rows, at least one, plus the frame. With a font
    // 16 high a row takes 18: a height of 67 leaves 63 inside the frame of 4, which is three rows,
    // so the box becomes 58 high. A height of 8 holds no row and grows to 22.
    auto expected = [&](LONG cy) {
        return (c.style & LS_NOADJUSTPOS) ? cy
                                          : std::max<LONG>((cy - frame) / row, 1) * row + frame;
    };
    for (LONG cy : {c.cy, c.resized}) {
        WinSetWindowPos(list, NULLHANDLE, 10, 10, 200, cy, SWP_MOVE | SWP_SIZE);
        Pump();
        SWP swp{};
        WinQueryWindowPos(list, &swp);
        EXPECT_EQ(swp.cy, expected(cy)) << "asked for " << cy;
        // The origin is at the bottom left, so keeping the top in place means moving the bottom
        // edge: in the example of 67 shrinking to 58, y goes from 10 to 19.
        EXPECT_EQ(swp.y + swp.cy, 10 + cy) << "the top stays";
        // The number of whole rows is also the index of the first item that must not appear. With
        // three rows, that is item03.
        Drawn last = WhereDrawn(list, Numbered(20)[(swp.cy - frame) / row]);
        EXPECT_FALSE(last.found && !(c.style & LS_NOADJUSTPOS)) << "no part of a row below";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WholeRows,
                         ::testing::Values(RowsCase{"Plain", 0, 67, 100},
                                           RowsCase{"HorizontalBar", LS_HORZSCROLL, 67, 90},
                                           RowsCase{"TooLowForOneRow", 0, 8, 5},
                                           RowsCase{"NoAdjustPos", LS_NOADJUSTPOS, 67, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

// A row's place on the desktop, where a screen reader finds it: rows out of
// sight lie above and below the list, and move as it scrolls.
TEST_F(ListBoxTest, TellsWhereEachRowLies) {
    HWND list = MakeList(0, 80);
    InsertItems(list, Numbered(12), LIT_END);
    // The helper returns a value, so it uses EXPECT_TRUE; an ASSERT would need a function that
    // returns void.
    auto row = [&](LONG i) {
        RECTL r{};
        EXPECT_TRUE(Send(list, LM_QUERYITEMRECT, MPFROMSHORT(i), MPFROMP(&r))) << i;
        return r;
    };
    POINTL origin{0, 0};
    WinMapWindowPoints(list, HWND_DESKTOP, &origin, 1);
    Drawn first = WhereDrawn(list, "item00");
    ASSERT_TRUE(first.found);
    RECTL top = row(0);
    EXPECT_LE(top.xLeft, origin.x + first.x);
    EXPECT_LE(top.yBottom, origin.y + first.y);
    EXPECT_GT(top.yTop, origin.y + first.y);
    LONG height = top.yTop - top.yBottom;
    EXPECT_GT(height, 0);
    // Rows lie edge to edge and go down as the index grows, so row 11 is exactly 11 heights below
    // row 0, although it is not drawn.
    EXPECT_EQ(row(11).yTop, top.yTop - 11 * height);
    EXPECT_LT(row(11).yTop, origin.y) << "out of sight below the list";

    Send(list, LM_SETTOPINDEX, MPFROMSHORT(2));
    EXPECT_EQ(row(2).yTop, top.yTop);
    // After scrolling by two, row 2 has the old place of row 0, and row 0 lies two heights higher.
    // Its bottom edge is therefore one height above the old top edge.
    EXPECT_EQ(row(0).yBottom, top.yTop + height) << "out of sight above the list";
    RECTL none{};
    EXPECT_FALSE(Send(list, LM_QUERYITEMRECT, MPFROMSHORT(12), MPFROMP(&none)));
    EXPECT_FALSE(Send(list, LM_QUERYITEMRECT, MPFROMSHORT(-1), MPFROMP(&none)));
}

}  // namespace
