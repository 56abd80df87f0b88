/*
 * Builds one scroll bar per test under the logging parent window and checks how it clamps its
 * position, which command each clicked part sends, and what a thumb drag reports. State is read
 * back with SBM_ queries; user input is injected, pumped through the message queue and then judged
 * by the notices the parent logged. Window coordinates start at the bottom left, so the tables
 * measure from the top or left end and the tests turn vertical distances into y.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support.h"

namespace {

constexpr ULONG kBarId = 7;
constexpr LONG kLength = 200;
// The click points also take this as the length of an arrow button: kThickness + 4 = 20 aims just
// past the arrow, into the track.
constexpr LONG kThickness = 16;

class ScrollBarTest : public ControlTest {
  protected:
    HWND MakeBar(ULONG style, SHORT pos, SHORT first, SHORT last) {
        bool vertical = style & SBS_VERT;
        HWND bar = Create(WC_SCROLLBAR, style, 50, 50, vertical ? kThickness : kLength,
                          vertical ? kLength : kThickness, kBarId);
        Send(bar, SBM_SETSCROLLBAR, MPFROMSHORT(pos), MPFROM2SHORT(first, last));
        // One visible unit out of the whole range, both ends counted: 0 to 10 gives 1 of 11.
        Send(bar, SBM_SETTHUMBSIZE, MPFROM2SHORT(1, last - first + 1));
        // Tests count notices exactly, so whatever creation and setup logged has to go first.
        ClearNotices();
        return bar;
    }
};

struct RangeCase {
    const char* name;
    SHORT pos, first, last;
    SHORT expectedPos;
};

class Range : public ScrollBarTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(Range, PositionStaysWithinTheRange) {
    const RangeCase& c = GetParam();
    HWND bar = MakeBar(SBS_VERT, c.pos, c.first, c.last);
    // The low 16 bits are read as signed, so -5 matches even if the reply holds it as 0xFFFB.
    EXPECT_EQ(SHORT(Send(bar, SBM_QUERYPOS)), c.expectedPos);
    MRESULT range = WinSendMsg(bar, SBM_QUERYRANGE, MPVOID, MPVOID);
    // SHORT1FROMMR yields an unsigned value; without the cast, -10 would be compared as 65526.
    EXPECT_EQ(SHORT(SHORT1FROMMR(range)), c.first);
    EXPECT_EQ(SHORT(SHORT2FROMMR(range)), c.last);
}

INSTANTIATE_TEST_SUITE_P(ScrollBar, Range,
                         ::testing::Values(RangeCase{"Inside", 4, 0, 10, 4},
                                           RangeCase{"Above", 30, 0, 10, 10},
                                           RangeCase{"Below", -3, 0, 10, 0},
                                           RangeCase{"NegativeRange", -5, -10, -2, -5},
                                           RangeCase{"Empty", 3, 0, 0, 0}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ScrollBarTest, SetPosClampsAndLeavesTheRange) {
    HWND bar = MakeBar(SBS_HORZ, 0, 5, 15);
    Send(bar, SBM_SETPOS, MPFROMSHORT(12));
    EXPECT_EQ(Send(bar, SBM_QUERYPOS), 12);
    // 99 lies past the end of 5 to 15, so the bar must settle on 15 and not refuse the message and
    // stay at 12.
    Send(bar, SBM_SETPOS, MPFROMSHORT(99));
    EXPECT_EQ(Send(bar, SBM_QUERYPOS), 15);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, SBM_QUERYRANGE, MPVOID, MPVOID)), 5);
}

struct ClickCase {
    const char* name;
    ULONG style;
    SHORT pos;
    LONG along;  // from the top (vertical) or the left end
    USHORT command;
};

class ClickParts : public ScrollBarTest, public ::testing::WithParamInterface<ClickCase> {};

// The bar reports the part clicked and its position, then the end of the
// scrolling; its owner moves it.
TEST_P(ClickParts, ReportTheirCommand) {
    const ClickCase& c = GetParam();
    HWND bar = MakeBar(c.style, c.pos, 0, 10);
    bool vertical = c.style & SBS_VERT;
    LONG x = vertical ? kThickness / 2 : c.along;
    // Row 0 is at the bottom: 3 from the top becomes y 196, and kLength - 3 = 197 from the top
    // becomes y 2.
    LONG y = vertical ? kLength - 1 - c.along : kThickness / 2;
    pm::InjectClick(bar, x, y);
    Pump();
    ULONG msg = vertical ? WM_VSCROLL : WM_HSCROLL;
    // Taking one kind of notice leaves the others in the log, so SB_ENDSCROLL can still be counted
    // below. The order of the two is not checked.
    std::vector<Notice> scrolls = TakeNotices(msg, c.command);
    ASSERT_EQ(scrolls.size(), 1u);
    EXPECT_EQ(scrolls[0].id, kBarId);
    EXPECT_EQ(scrolls[0].position, c.pos);
    EXPECT_EQ(TakeNotices(msg, SB_ENDSCROLL).size(), 1u);
    // The parent only logs and sends no SBM_SETPOS, so the bar must still stand where it was.
    EXPECT_EQ(Send(bar, SBM_QUERYPOS), c.pos);
}

// The track cases pick a position that keeps the thumb out of the way: at 10 it stands at the far
// end, so 20 from the top is free track; at 0 it stands at the near end, so 180 is.
INSTANTIATE_TEST_SUITE_P(
    ScrollBar, ClickParts,
    ::testing::Values(
        ClickCase{"UpArrow", SBS_VERT, 5, 3, SB_LINEUP},
        ClickCase{"DownArrow", SBS_VERT, 5, kLength - 3, SB_LINEDOWN},
        ClickCase{"TrackAboveTheThumb", SBS_VERT, 10, kThickness + 4, SB_PAGEUP},
        ClickCase{"TrackBelowTheThumb", SBS_VERT, 0, kLength - kThickness - 4, SB_PAGEDOWN},
        ClickCase{"LeftArrow", SBS_HORZ, 5, 3, SB_LINELEFT},
        ClickCase{"RightArrow", SBS_HORZ, 5, kLength - 3, SB_LINERIGHT},
        ClickCase{"TrackRightOfTheThumb", SBS_HORZ, 0, kLength - kThickness - 4, SB_PAGERIGHT}),
    [](const auto& info) { return info.param.name; });

struct DragCase {
    const char* name;
    LONG dropAlong;  // where the pointer lets go, from the top
    // The accepted band for the final position, ends included; equal values demand an exact
    // result.
    SHORT lowest, highest;
};

class DragThumb : public ScrollBarTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragThumb, TracksAndEndsAtTheDropPosition) {
    const DragCase& c = GetParam();
    HWND bar = MakeBar(SBS_VERT, 0, 0, 100);
    LONG x = kThickness / 2;
    // 18 from the top is 2 past the arrow's 16, and position 0 puts the thumb there: y = 199 - 18
    // = 181.
    LONG grabY = kLength - 1 - (kThickness + 2);  // just inside the thumb at the top
    pm::InjectButton(bar, x, grabY, true);
    // A smaller y is further down, so this first move drags the thumb 10 towards the end.
    pm::InjectMouseMove(bar, x, grabY - 10);
    pm::InjectMouseMove(bar, x, kLength - 1 - c.dropAlong);
    pm::InjectButton(bar, x, kLength - 1 - c.dropAlong, false);
    Pump();
    EXPECT_FALSE(TakeNotices(WM_VSCROLL, SB_SLIDERTRACK).empty());
    std::vector<Notice> final = TakeNotices(WM_VSCROLL, SB_SLIDERPOSITION);
    ASSERT_EQ(final.size(), 1u);
    EXPECT_GE(final[0].position, c.lowest);
    EXPECT_LE(final[0].position, c.highest);
    // A capture left behind after the release would keep drawing mouse input to the bar.
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
}

// Half of the length should give about 50 of 100, and the band of 40 to 60 leaves room for the
// grab offset and rounding. The other two drops fall outside the bar, at y -301 and y 499, and
// must stop at the ends of the range.
INSTANTIATE_TEST_SUITE_P(ScrollBar, DragThumb,
                         ::testing::Values(DragCase{"ToTheMiddle", kLength / 2, 40, 60},
                                           DragCase{"PastTheEnd", kLength + 300, 100, 100},
                                           DragCase{"BackAboveTheStart", -300, 0, 0}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
