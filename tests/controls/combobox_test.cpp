/*
 * Drives a drop-down list combo box with injected keys and clicks, sent messages and the
 * automation call, and checks what its user and its owner would notice. The checks keep coming
 * back to the same state: whether the list shows, which item is selected, what text the field has
 * and how many pick notices were sent. A fixture makes a new box with three sorted items for each
 * test and clears the notices of that set-up. The dropped list is a window on the desktop, so
 * tests look for it there and not inside the box.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.h"

namespace {

constexpr ULONG kComboId = 105;
// The height given at creation covers the field and the list below it; the closed field itself is
// lower.
constexpr LONG kTemplateHeight = 120;

class ComboBoxTest : public ControlTest {
  protected:
    // The base set-up comes first, as the box is created in its parent window. The items go in
    // unsorted and end up as c, d, e at 0, 1, 2. The text "C" differs from the item "c" by case,
    // so an untouched field can be told from one where "c" was picked. Clearing the notices last
    // lets tests count from zero.
    void SetUp() override {
        ControlTest::SetUp();
        combo = Create(WC_COMBOBOX, CBS_DROPDOWNLIST, 40, 300, 120, kTemplateHeight, kComboId, "C");
        InsertItems(combo, {"e", "c", "d"}, LIT_SORTASCENDING);
        ClearNotices();
    }

    // Null while the list is closed. It goes by class alone, so it suits tests with one dropped
    // list.
    HWND DroppedList() { return FindChild(HWND_DESKTOP, WC_LISTBOX); }

    void Key(USHORT vk, USHORT flags = 0) {
        WinSetFocus(HWND_DESKTOP, combo);
        pm::InjectKey(vk, flags);
        Pump();
    }

    // Takes the notices as it counts them, so a second call reports just the newer ones. Tests
    // also call it to discard earlier picks.
    size_t Picks() { return TakeNotices(WM_CONTROL, CBN_LBSELECT).size(); }
    bool Showing() { return Send(combo, CBM_ISLISTSHOWING) != 0; }
    // The item's index from 0, or LIT_NONE while nothing has been picked. A highlight in the open
    // list doesn't change it.
    LONG Selection() { return Send(combo, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST)); }

    // Clicks near the left end at half height. The same click opens a closed list and closes an
    // open one.
    void ClickField() {
        RECTL r;
        WinQueryWindowRect(combo, &r);
        pm::InjectClick(combo, 5, r.yTop / 2);
        Pump();
    }

    HWND combo = NULLHANDLE;
};

TEST_F(ComboBoxTest, ListMessagesReachItsList) {
    EXPECT_EQ(Send(combo, LM_QUERYITEMCOUNT), 3);
    EXPECT_EQ(ItemTexts(combo), (std::vector<std::string>{"c", "d", "e"}));
    EXPECT_EQ(Selection(), LIT_NONE);
    EXPECT_EQ(pm::WindowText(combo), "C") << "the template text stays until a pick";
}

TEST_F(ComboBoxTest, DropsBelowItselfWithItsWidthAndTheWholeRowsOfTheRestOfItsHeight) {
    ClickField();
    ASSERT_TRUE(Showing());
    HWND list = DroppedList();
    ASSERT_TRUE(list);
    EXPECT_EQ(WinQueryWindow(list, QW_PARENT), HWND_DESKTOP);
    SWP field{}, dropped{};
    WinQueryWindowPos(combo, &field);
    WinQueryWindowPos(list, &dropped);
    EXPECT_EQ(dropped.cx, field.cx);
    FONTMETRICS fm{};
    HPS hps = WinGetPS(list);
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    WinReleasePS(hps);
    // A row is the font's line height plus 2, and the list's borders take 4 in all. The height
    // left after the borders must divide evenly by the row.
    LONG row = fm.lMaxBaselineExt + 2, edges = 4;
    EXPECT_EQ((dropped.cy - edges) % row, 0) << "whole rows";
    // These two bounds pin the number of rows: the list fits into the template's height, and one
    // more row would not. With a field of 20 and rows of 16, for example, six rows make 100, which
    // gives 120 in all; a seventh would give 136.
    EXPECT_LE(field.cy + dropped.cy, kTemplateHeight);
    EXPECT_GT(field.cy + dropped.cy + row, kTemplateHeight);
    // The box's own origin is its bottom left corner. It has to be mapped to the desktop because
    // the list's position is relative to the desktop. As y grows upwards, the list's top edge is
    // its y plus its height, and that must meet the field's bottom.
    POINTL fieldBottom{0, 0};
    WinMapWindowPoints(combo, HWND_DESKTOP, &fieldBottom, 1);
    EXPECT_EQ(dropped.x, fieldBottom.x);
    EXPECT_EQ(dropped.y + dropped.cy, fieldBottom.y);
    // Opening the list is not a pick.
    EXPECT_EQ(Picks(), 0u);
}

TEST_F(ComboBoxTest, PickByMouseSendsOneNoticeAndShowsTheItem) {
    ClickField();
    HWND list = DroppedList();
    ASSERT_TRUE(list);
    Drawn at = WhereDrawn(list, "d");
    ASSERT_TRUE(at.found);
    pm::InjectClick(list, at.x + 2, at.y + 2);
    Pump();
    EXPECT_EQ(Picks(), 1u);
    EXPECT_EQ(Selection(), 1);
    EXPECT_EQ(pm::WindowText(combo), "d");
    EXPECT_FALSE(Showing());
    EXPECT_FALSE(DroppedList());
    // The open list works under mouse capture; if a pick left it set, later clicks elsewhere would
    // still go to the box.
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
}

// Picking through automation must notify the owner once, just as a pick by mouse does.
TEST_F(ComboBoxTest, PickItemFromAutomation) {
    ASSERT_TRUE(pm::PickItem(combo, "e"));
    Pump();
    EXPECT_EQ(Picks(), 1u);
    EXPECT_EQ(pm::WindowText(combo), "e");
}

// Keys pressed one after another on the closed field, with the state expected after the last. The
// count of picks covers the whole sequence.
struct StepCase {
    const char* name;
    std::vector<USHORT> keys;
    LONG selection;
    const char* text;
    size_t picks;
};

class StepPick : public ComboBoxTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepPick, UpAndDownPickWithoutDropping) {
    const StepCase& c = GetParam();
    for (USHORT vk : c.keys) {
        Key(vk);
        // Checked after each key, as a list that opened and closed again would otherwise go
        // unseen.
        EXPECT_FALSE(Showing());
    }
    EXPECT_EQ(Selection(), c.selection);
    EXPECT_EQ(pm::WindowText(combo), c.text);
    EXPECT_EQ(Picks(), c.picks);
}

// A pick is counted when the selection changes, not for each key. Down four times goes to 0, 1 and
// 2 and then stays, which makes three picks; Down, Down, Up goes to 0, 1 and back to 0, also
// three.
INSTANTIATE_TEST_SUITE_P(
    ComboBox, StepPick,
    ::testing::Values(StepCase{"DownPicksTheFirst", {VK_DOWN}, 0, "c", 1},
                      StepCase{"DownDown", {VK_DOWN, VK_DOWN}, 1, "d", 2},
                      StepCase{"BackUp", {VK_DOWN, VK_DOWN, VK_UP}, 0, "c", 3},
                      StepCase{"UpAtTheTopIsNoPick", {VK_DOWN, VK_UP}, 0, "c", 1},
                      StepCase{
                          "DownAtTheEndIsNoPick", {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN}, 2, "e", 3}),
    [](const auto& info) { return info.param.name; });

// A typed character goes to the next item that starts with it: on the
// closed field as a pick, in the open list as a highlight that Enter picks
// and Esc forgets.
struct TypedCase {
    const char* name;
    bool drop;
    std::string typed;
    USHORT closingKey;  // while dropped
    LONG selection;
    const char* text;
    size_t picks;
};

class TypedLetters : public ComboBoxTest, public ::testing::WithParamInterface<TypedCase> {};

// Opens the list first if the case asks for it, types the text, and then closes the list with the
// case's key. The final checks are the same for both ways, so the expected values show whether
// typing picked or merely highlighted.
TEST_P(TypedLetters, MoveToTheItemThatStartsWithThem) {
    const TypedCase& c = GetParam();
    if (c.drop) {
        Key(VK_DOWN, KC_ALT);
        ASSERT_TRUE(Showing());
    }
    WinSetFocus(HWND_DESKTOP, combo);
    pm::InjectText(c.typed.c_str());
    Pump();
    if (c.drop) {
        EXPECT_TRUE(Showing()) << "typing keeps the list open";
        Key(c.closingKey);
    }
    EXPECT_FALSE(Showing());
    EXPECT_EQ(Selection(), c.selection);
    EXPECT_EQ(pm::WindowText(combo), c.text);
    EXPECT_EQ(Picks(), c.picks);
}

// Letters are matched one at a time and without regard to case. "ec" goes to "e" at 2, then on
// past the end to "c" at 0, which counts as two picks, instead of looking for an item that begins
// with "ec". Without a match nothing changes, so the template's "C" stays.
INSTANTIATE_TEST_SUITE_P(
    ComboBox, TypedLetters,
    ::testing::Values(TypedCase{"ClosedPicks", false, "e", 0, 2, "e", 1},
                      TypedCase{"ClosedUpperCase", false, "D", 0, 1, "d", 1},
                      TypedCase{"ClosedTwoLetters", false, "ec", 0, 0, "c", 2},
                      TypedCase{"ClosedNoMatch", false, "x", 0, LIT_NONE, "C", 0},
                      TypedCase{"DroppedEnterPicks", true, "e", VK_ENTER, 2, "e", 1},
                      TypedCase{"DroppedEscForgets", true, "e", VK_ESC, LIT_NONE, "C", 0}),
    [](const auto& info) { return info.param.name; });

// The dropped list holds every item, up to the desktop's edge: below the
// field, or above it when there is more room there.
TEST_F(ComboBoxTest, TheDroppedListShowsEveryItemUpToTheDesktopsEdge) {
    struct Case {
        const char* name;
        LONG y;  // the combo box's bottom in its parent
        int items;
    };
    const Case cases[] = {
        {"three drives", 300, 3}, {"many, below", 300, 60}, {"many, above", 0, 60}};
    FONTMETRICS fm{};
    HPS hps = WinGetPS(HWND_DESKTOP);
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    WinReleasePS(hps);
    LONG row = fm.lMaxBaselineExt + 2, edges = 4;
    LONG desktopHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    for (const Case& c : cases) {
        // A template height that leaves room for one row only.
        HWND small = Create(WC_COMBOBOX, CBS_DROPDOWNLIST, 300, c.y, 60, row * 3, kComboId + 1);
        std::vector<std::string> items;
        for (int i = 0; i < c.items; ++i) {
            items.push_back("item" + std::to_string(100 + i));
        }
        InsertItems(small, items, LIT_END);
        WinSendMsg(small, CBM_SHOWLIST, MPFROMSHORT(TRUE), MPVOID);
        HWND list = NULLHANDLE;
        // Searches the desktop's children for the list owned by this box. The class alone wouldn't
        // say which box a list belongs to, as the fixture's box exists too.
        for (HWND h = WinQueryWindow(HWND_DESKTOP, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) {
            if (WinQueryWindow(h, QW_OWNER) == small) {
                list = h;
            }
        }
        ASSERT_TRUE(list) << c.name;
        SWP dropped{};
        WinQueryWindowPos(list, &dropped);
        LONG rows = (dropped.cy - edges) / row;
        EXPECT_GE(dropped.y, 0) << c.name;
        EXPECT_LE(dropped.y + dropped.cy, desktopHeight) << c.name;
        // A list that fits into half the desktop must show exactly its items, since the roomier
        // side of the field has at least about that much space. A longer one must come within a
        // row of half the desktop's height or exceed it. On a desktop 768 high with rows of 18,
        // three items need 58 and fit; sixty need 1084, so the list must be higher than 366.
        if (c.items * row + edges <= desktopHeight / 2) {
            EXPECT_EQ(rows, c.items) << c.name;
        } else {
            EXPECT_GT(dropped.cy + row, desktopHeight / 2) << c.name << ": reaches the edge";
        }
        WinDestroyWindow(small);
    }
}

TEST_F(ComboBoxTest, EscClosesWithoutAPick) {
    Key(VK_DOWN);
    // Discards the pick made by the first Down on the closed field, so the count at the end covers
    // just the open list.
    Picks();
    Key(VK_DOWN, KC_ALT);
    ASSERT_TRUE(Showing());
    // In the open list these move the highlight from "c" to "e". Esc drops the highlight, and the
    // selection remains at 0.
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_TRUE(Showing());
    Key(VK_ESC);
    EXPECT_FALSE(Showing());
    EXPECT_EQ(Picks(), 0u);
    EXPECT_EQ(Selection(), 0);
    EXPECT_EQ(pm::WindowText(combo), "c");
}

TEST_F(ComboBoxTest, EnterPicksTheHighlightedItem) {
    Send(combo, CBM_SHOWLIST, MPFROMSHORT(TRUE));
    ASSERT_TRUE(Showing());
    // Nothing is selected when the list opens, so the first Down highlights item 0 and the second
    // item 1.
    Key(VK_DOWN);
    Key(VK_DOWN);
    Key(VK_NEWLINE);
    EXPECT_FALSE(Showing());
    EXPECT_EQ(Picks(), 1u);
    EXPECT_EQ(Selection(), 1);
    EXPECT_EQ(pm::WindowText(combo), "d");
}

TEST_F(ComboBoxTest, ClickOutsideClosesWithoutAPick) {
    ClickField();
    ASSERT_TRUE(Showing());
    // The box spans 40 to 160 across its parent, so x 500 is well outside it and its list.
    pm::InjectClick(parent, 500, 20);
    Pump();
    EXPECT_FALSE(Showing());
    EXPECT_EQ(Picks(), 0u);
    EXPECT_EQ(Selection(), LIT_NONE);
    ClickField();
    EXPECT_TRUE(Showing()) << "drops again";
    ClickField();
    EXPECT_FALSE(Showing()) << "a click on the field closes it";
}

TEST_F(ComboBoxTest, TheDroppedListScrollsByItsBarAndStaysOpen) {
    for (int i = 0; i < 20; ++i) {
        // The temporary string lives until the call ends, which is enough because the message is
        // sent and not posted.
        Send(combo, LM_INSERTITEM, MPFROMSHORT(LIT_END),
             MPFROMP(("x" + std::to_string(i)).c_str()));
    }
    ClickField();
    HWND list = DroppedList();
    ASSERT_TRUE(list);
    HWND bar = FindChild(list, WC_SCROLLBAR, SBS_VERT);
    ASSERT_TRUE(bar);
    ClickDownArrow(bar);
    // One click on the arrow scrolls by one row. The box answers for its list here too, so the top
    // index is asked of the box.
    EXPECT_EQ(Send(combo, LM_QUERYTOPINDEX), 1);
    EXPECT_TRUE(Showing());
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), combo) << "a later click outside must still close";
    pm::InjectClick(parent, 500, 20);
    Pump();
    EXPECT_FALSE(Showing());
    EXPECT_EQ(Picks(), 0u);
}

// The limit applies to the text in the field, not to the items. "zeta" is last, so End highlights
// it; picking it shows "z" while the item keeps its four letters.
TEST_F(ComboBoxTest, TextLimitCutsTheShownText) {
    Send(combo, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("zeta"));
    Send(combo, EM_SETTEXTLIMIT, MPFROMSHORT(1));
    Send(combo, CBM_SHOWLIST, MPFROMSHORT(TRUE));
    Key(VK_END);
    Key(VK_NEWLINE);
    EXPECT_EQ(Picks(), 1u);
    EXPECT_EQ(pm::WindowText(combo), "z");
    char item[8];
    Send(combo, LM_QUERYITEMTEXT, MPFROM2SHORT(Selection(), sizeof item), MPFROMP(item));
    EXPECT_STREQ(item, "zeta");
}

TEST_F(ComboBoxTest, SelectItemShowsTheTextWithoutANotice) {
    // A selection made by message updates the text like a pick but isn't reported to the owner, so
    // a program can set the initial choice without hearing from itself.
    Send(combo, LM_SELECTITEM, MPFROMSHORT(2), MPFROMSHORT(TRUE));
    EXPECT_EQ(pm::WindowText(combo), "e");
    EXPECT_EQ(Picks(), 0u);
    Send(combo, LM_DELETEALL);
    EXPECT_EQ(Send(combo, LM_QUERYITEMCOUNT), 0);
}

// The list is a child of the desktop, so it doesn't go away as a child of the box would. It and
// the mouse capture have to be released along with the box.
TEST_F(ComboBoxTest, DestroyingTheComboRemovesItsList) {
    Send(combo, CBM_SHOWLIST, MPFROMSHORT(TRUE));
    ASSERT_TRUE(DroppedList());
    WinDestroyWindow(combo);
    EXPECT_FALSE(DroppedList());
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
}

// While the list is closed its rows are told where it drops them, scrolled
// to the selection as it drops.
TEST_F(ComboBoxTest, TellsWhereItsClosedListWouldShowEachRow) {
    std::vector<std::string> more;
    // Twenty-one letters follow the first three, 24 items in all. They are in order already, so
    // adding them at the end keeps the list sorted, and item 20 is "w", far enough down that the
    // list has to scroll to it.
    for (char c = 'f'; c <= 'z'; ++c) {
        more.push_back(std::string(1, c));
    }
    InsertItems(combo, more, LIT_END);
    Send(combo, LM_SELECTITEM, MPFROMSHORT(20), MPFROMSHORT(TRUE));
    // Collects the top edge of each row, including rows scrolled out of sight, which must have a
    // rectangle too.
    auto rows = [&] {
        std::vector<LONG> tops;
        for (LONG i = 0; i < Send(combo, LM_QUERYITEMCOUNT); ++i) {
            RECTL r{};
            EXPECT_TRUE(Send(combo, LM_QUERYITEMRECT, MPFROMSHORT(i), MPFROMP(&r)));
            tops.push_back(r.yTop);
        }
        return tops;
    };
    // Taken before the list opens: the positions foretold while closed are then compared with
    // those of the list that is really shown.
    std::vector<LONG> closed = rows();
    ASSERT_FALSE(Showing());
    ClickField();
    ASSERT_TRUE(Showing());
    EXPECT_EQ(rows(), closed);
    SWP list{};
    WinQueryWindowPos(DroppedList(), &list);
    // The row's top edge must lie above the list's bottom and no higher than its top, both
    // measured on the desktop.
    EXPECT_LT(closed[20], list.y + list.cy + 1) << "the selection is in sight";
    EXPECT_GT(closed[20], list.y);
}

}  // namespace
