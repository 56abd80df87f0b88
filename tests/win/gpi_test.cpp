/*
 * Draws into a window's presentation space and checks the result pixel by pixel, or through the
 * text log where the words and their places matter. Every test gets a painted white window of 120
 * by 80 pixels at 40, 30 on the desktop and one presentation space held until the test ends.
 * Coordinates count from the bottom left. Tests that need the text log switch it on before drawing
 * and take it afterwards; the alignment test measures without drawing.
 */
#include "support.h"

namespace {

class GpiTest : public WinTest {
  protected:
    void SetUp() override {
        WinTest::SetUp();
        window = Probe(HWND_DESKTOP, 40, 30, 120, 80, CLR_BACKGROUND);
        // Painting has to be over before a test draws, or the probe's white fill would come later
        // and wipe the drawing out.
        Pump();
        hps = WinGetPS(window);
    }
    void TearDown() override {
        // The presentation space belongs to the window, so it is given back before the base class
        // ends the test.
        WinReleasePS(hps);
        WinTest::TearDown();
    }
    ULONG At(LONG x, LONG y) { return pm::WindowPixel(window, x, y); }

    HWND window = NULLHANDLE;
    HPS hps = nullptr;
};

struct PixelCase {
    LONG x, y;
    bool inside;
};

TEST_F(GpiTest, FillRectExcludesRightAndTop) {
    RECTL r{10, 20, 30, 40};
    ASSERT_TRUE(WinFillRect(hps, &r, CLR_BLUE));
    const PixelCase cases[] = {
        {10, 20, true},  {29, 39, true}, {29, 20, true},  {30, 39, false},
        {29, 40, false}, {9, 20, false}, {10, 19, false},
    };
    // The rectangle covers x 10 to 29 and y 20 to 39; the cases sit on both sides of each edge.
    for (const PixelCase& c : cases) {
        EXPECT_EQ(At(c.x, c.y), c.inside ? 0x0000FFu : 0xFFFFFFu) << c.x << "," << c.y;
    }
}

TEST_F(GpiTest, InvertRectFlipsExactlyTheRectangleAndTwiceRestores) {
    RECTL colour{0, 0, 120, 80};
    WinFillRect(hps, &colour, CLR_RED);
    RECTL r{5, 5, 8, 7};
    ASSERT_TRUE(WinInvertRect(hps, &r));
    const PixelCase cases[] = {
        {5, 5, true}, {7, 6, true}, {8, 6, false}, {7, 7, false}, {4, 5, false}};
    // Inverting turns red, FF0000, into 00FFFF. The rectangle covers x 5 to 7 and y 5 to 6.
    for (const PixelCase& c : cases) {
        EXPECT_EQ(At(c.x, c.y), c.inside ? 0x00FFFFu : 0xFF0000u) << c.x << "," << c.y;
    }
    WinInvertRect(hps, &r);
    EXPECT_EQ(At(5, 5), 0xFF0000u);
    EXPECT_EQ(At(7, 6), 0xFF0000u);
}

TEST_F(GpiTest, DrawingStaysInsideTheWindow) {
    RECTL beyond{-50, -50, 500, 500};
    WinFillRect(hps, &beyond, CLR_BLUE);
    EXPECT_EQ(At(0, 0), 0x0000FFu);
    EXPECT_EQ(At(119, 79), 0x0000FFu);
    // The window covers x 40 to 159 and y 30 to 109 of the desktop, so these points lie just
    // outside its left edge and its top right corner.
    EXPECT_EQ(pm::WindowPixel(HWND_DESKTOP, 39, 30), 0x3A6EA5u);
    EXPECT_EQ(pm::WindowPixel(HWND_DESKTOP, 160, 110), 0x3A6EA5u);
}

TEST_F(GpiTest, ClipRectLimitsDrawingUntilReset) {
    RECTL clip{10, 10, 20, 20};
    GpiSetClipRect(hps, &clip);
    RECTL all{0, 0, 120, 80};
    WinFillRect(hps, &all, CLR_GREEN);
    EXPECT_EQ(At(15, 15), 0x00FF00u);
    EXPECT_EQ(At(25, 15), 0xFFFFFFu);
    GpiSetClipRect(hps, nullptr);
    WinFillRect(hps, &all, CLR_GREEN);
    EXPECT_EQ(At(25, 15), 0x00FF00u);
}

TEST_F(GpiTest, BeginPaintClipsToTheInvalidArea) {
    RECTL all{0, 0, 120, 80};
    WinFillRect(hps, &all, CLR_GREEN);
    RECTL part{0, 0, 10, 10};
    WinInvalidateRect(window, &part, FALSE);
    Pump();  // the probe fills its whole rectangle in white while painting
    EXPECT_EQ(At(5, 5), 0xFFFFFFu);
    EXPECT_EQ(At(15, 15), 0x00FF00u);
}

TEST_F(GpiTest, TextStartsOnItsBaseline) {
    pm::EnableTextLog(true);
    POINTL at{10, 30};
    GpiCharStringAt(hps, &at, 2, const_cast<PCH>("HI"));
    auto log = pm::TakeTextLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "HI");
    EXPECT_EQ(log[0].x, 10);
    EXPECT_EQ(log[0].y, 30);
    EXPECT_EQ(log[0].hwnd, window);
    // Capital letters stand on the baseline: ink from row 30 up, none below.
    LONG lowest = 1000, leftmost = 1000;
    // Looks at the whole window; had nothing been drawn, both values would stay 1000 and fail the
    // checks below.
    for (LONG y = 0; y < 80; ++y) {
        for (LONG x = 0; x < 120; ++x) {
            if (At(x, y) != 0xFFFFFFu) {
                lowest = std::min(lowest, y);
                leftmost = std::min(leftmost, x);
            }
        }
    }
    EXPECT_EQ(lowest, 30);
    EXPECT_GE(leftmost, 10);
    EXPECT_LE(leftmost, 13);
}

TEST_F(GpiTest, FontMetricsFillTheRecordAndCanBeOverridden) {
    FONTMETRICS fm{};
    ASSERT_TRUE(GpiQueryFontMetrics(hps, sizeof fm, &fm));
    EXPECT_GT(fm.lAveCharWidth, 0);
    EXPECT_EQ(fm.lMaxBaselineExt, fm.lMaxAscender + fm.lMaxDescender);
    EXPECT_NE(fm.szFacename[0], '\0');
    pm::OverrideFontMetrics(8, 16, 4);
    ASSERT_TRUE(GpiQueryFontMetrics(hps, sizeof fm, &fm));
    EXPECT_EQ(fm.lAveCharWidth, 8);
    EXPECT_EQ(fm.lMaxBaselineExt, 16);
    EXPECT_EQ(fm.lMaxDescender, 4);
}

TEST_F(GpiTest, ColourTable) {
    const std::pair<LONG, ULONG> cases[] = {
        {CLR_BACKGROUND, 0xFFFFFF},
        {CLR_NEUTRAL, 0x000000},
        {CLR_BLACK, 0x000000},
        {SYSCLR_DIALOGBACKGROUND, 0xD4D0C8},
        {SYSCLR_BUTTONMIDDLE, 0xA0A0A0},
        {SYSCLR_BUTTONDARK, 0x404040},
        {SYSCLR_HILITEBACKGROUND, 0x000080},
        {SYSCLR_DISABLEDTEXT, 0x808080},
        {SYSCLR_INACTIVETITLE, 0x808080},
        {SYSCLR_MENU, 0xD4D0C8},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GpiQueryRGBColor(hps, 0, c.first), c.second) << c.first;
    }
}

TEST_F(GpiTest, LineDrawsBothEnds) {
    GpiSetColor(hps, CLR_RED);
    POINTL from{10, 10}, to{20, 15};
    GpiMove(hps, &from);
    GpiLine(hps, &to);
    EXPECT_EQ(At(10, 10), 0xFF0000u);
    EXPECT_EQ(At(20, 15), 0xFF0000u);
    // Unlike a filled rectangle, a line includes its end point: 20, 15 is drawn and 21, 15 is not.
    EXPECT_EQ(At(21, 15), 0xFFFFFFu);
}

TEST_F(GpiTest, DrawTextAlignsAndMeasures) {
    LONG width = GpiQueryTextWidth(hps, 3, "abc");
    ASSERT_GT(width, 0);
    FONTMETRICS fm{};
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    struct Case {
        ULONG flags;
        LONG left, top;
    };
    RECTL box{10, 10, 110, 70};
    const Case cases[] = {
        {DT_LEFT | DT_TOP, 10, 70},
        {DT_RIGHT | DT_BOTTOM, 110 - width, 10 + fm.lMaxBaselineExt},
        {DT_CENTER | DT_VCENTER, 10 + (100 - width) / 2, 70 - (60 - fm.lMaxBaselineExt) / 2},
    };
    for (const Case& c : cases) {
        // The call replaces the rectangle with the extent of the text, so each case needs a fresh
        // copy of the box. For text 20 wide and 16 high, right and bottom give left 90 and top 26,
        // while centring gives left 50 and top 48.
        RECTL r = box;
        WinDrawText(hps, 3, const_cast<PCH>("abc"), &r, 0, 0, c.flags | DT_QUERYEXTENT);
        EXPECT_EQ(r.xLeft, c.left) << c.flags;
        EXPECT_EQ(r.yTop, c.top) << c.flags;
        EXPECT_EQ(r.yTop - r.yBottom, fm.lMaxBaselineExt);
    }
}

TEST_F(GpiTest, DrawTextHidesTheMnemonicMarkAndUnderlines) {
    pm::EnableTextLog(true);
    RECTL r{0, 0, 120, 80};
    WinDrawText(hps, -1, const_cast<PCH>("~Open"), &r, CLR_BLACK, 0, DT_MNEMONIC);
    auto log = pm::TakeTextLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "Open");
    // The underline runs just below the baseline under the first letter.
    bool underlined = false;
    for (LONG x = 0; x < 8; ++x) {
        underlined = underlined || At(x, log[0].y - 2) == 0x000000u;
    }
    EXPECT_TRUE(underlined);
}

TEST_F(GpiTest, DrawTextBreaksWordsOntoLines) {
    pm::EnableTextLog(true);
    LONG word = GpiQueryTextWidth(hps, 5, "alpha");
    // Four pixels more than "alpha" needs leave no room for "beta", which has to go to a second
    // line.
    RECTL r{0, 0, word + 4, 80};
    LONG drawn = WinDrawText(hps, -1, const_cast<PCH>("alpha beta"), &r, 0, 0, DT_WORDBREAK);
    auto log = pm::TakeTextLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].text, "alpha");
    EXPECT_EQ(log[1].text, "beta");
    EXPECT_GT(log[0].y, log[1].y);
    // The count takes in the space at the break: 5 + 1 + 4.
    EXPECT_EQ(drawn, 10);
}

}  // namespace
