#include "installation/percent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "resources/ids.h"
#include "support.h"

namespace {

const char kInstalling[] = "Installing ...";
const ULONG kWhite = 0xFFFFFF;
const ULONG kBlack = 0x000000;
const LONG kWidth = 200;
const LONG kHeight = 30;

struct BarCase {
    LONG total;
    LONG done;
    const char* text;
    LONG x;
    LONG edge;  // the first column that is not inverted
};

// The example of a 200 x 30 bar with 8 x 16 characters, then what a total
// of 0 or below and a done past the total show.
const BarCase kCases[] = {
    {1, 0, "0%", 92, 0},         {100, 29, "29%", 88, 58},
    {3, 1, "33%", 88, 66},       {3, 2, "66%", 88, 133},
    {200, 199, "99%", 88, 199},  {100, 100, "100%", 84, 201},
    {0, 0, "0%", 92, 0},         {0, 7, "0%", 92, 0},
    {-100, 50, "0%", 92, 0},     {static_cast<LONG>(0x80000000u), 10, "0%", 92, 0},
    {100, 150, "100%", 84, 201}, {1, 0x7FFFFFFF, "100%", 84, 201},
    {100, -5, "0%", 92, 0},
};

std::ostream& operator<<(std::ostream& os, const BarCase& c) {
    return os << c.done << " of " << c.total;
}

// Paints what is due in the bar and returns the last text it drew.
pm::TextDraw RepaintedText(HWND bar) {
    WinUpdateWindow(bar);
    pm::TextDraw last{NULLHANDLE, "", 0, 0};
    for (const pm::TextDraw& t : pm::TakeTextLog()) {
        if (t.hwnd == bar) {
            last = t;
        }
    }
    return last;
}

ULONG Background(LONG x, LONG edge) {
    return x < edge ? kBlack : kWhite;
}

// A row of the bar that holds no text: the columns left of the edge are
// inverted, the others not.
void ExpectRowWithoutText(HWND bar, LONG y, LONG width, LONG edge) {
    for (LONG x = 0; x < width; x++) {
        ASSERT_EQ(pm::WindowPixel(bar, x, y), Background(x, edge))
            << "column " << x << ", row " << y;
    }
}

// Rows 0 and the top row hold no text: there the inverted columns show
// alone. In between, every pixel off the background belongs to the text,
// which lies where it was drawn, inverted too where the bar covers it.
void ExpectBar(HWND bar, const std::string& text, LONG textX, LONG edge) {
    ASSERT_NO_FATAL_FAILURE(ExpectRowWithoutText(bar, 0, kWidth, edge));
    ASSERT_NO_FATAL_FAILURE(ExpectRowWithoutText(bar, kHeight - 1, kWidth, edge));
    HPS hps = WinGetPS(bar);
    LONG textWidth = GpiQueryTextWidth(hps, static_cast<LONG>(text.size()), text.c_str());
    WinReleasePS(hps);
    int textPixels = 0;
    for (LONG y = 1; y < kHeight - 1; y++) {
        for (LONG x = 0; x < kWidth; x++) {
            if (pm::WindowPixel(bar, x, y) == Background(x, edge)) {
                continue;
            }
            textPixels++;
            ASSERT_GE(x, textX - 1) << "row " << y;
            ASSERT_LE(x, textX + textWidth + 1) << "row " << y;
        }
    }
    EXPECT_GT(textPixels, 0);
}

// Idle steps run before pending repaints; a check paints what is due first.
class PercentBarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pm::OverrideFontMetrics(8, 16, 4);
        system_ = std::make_unique<WindowSystem>();
        pm::EnableTextLog(true);
    }
    void TearDown() override { system_.reset(); }

    // Runs the queued steps with the bar of the Installing dialog's template,
    // sized 200 x 30, in a dialog of no procedure of its own: only the test
    // talks to the bar.
    void RunWithBar() {
        DismissIfOpen(kInstalling);
        WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, nullptr, NULLHANDLE, IDD_INSTALLING, nullptr);
        pm::ClearIdleSteps();
    }
    void OpenBar() {
        WhenShown(kInstalling, [this](HWND dlg) {
            bar_ = WinWindowFromID(dlg, IDC_PERCENTBAR);
            ASSERT_NE(bar_, NULLHANDLE);
            WinSetWindowPos(bar_, NULLHANDLE, 0, 0, kWidth, kHeight, SWP_SIZE);
        });
    }
    void SetFigures(LONG total, LONG done) {
        WinSendMsg(bar_, PBM_SETTOTAL, MPFROMLONG(total), MPVOID);
        WinSendMsg(bar_, PBM_SETDONE, MPFROMLONG(done), MPVOID);
    }

    std::unique_ptr<WindowSystem> system_;
    HWND bar_ = NULLHANDLE;
};

class PercentBarCases : public PercentBarTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(PercentBarCases, ShowsTextAndInvertedColumns) {
    const BarCase& c = GetParam();
    OpenBar();
    Then([&] {
        SetFigures(c.total, c.done);
        pm::TakeTextLog();
    });
    Then([&] {
        pm::TextDraw drawn = RepaintedText(bar_);
        EXPECT_EQ(drawn.text, c.text);
        EXPECT_EQ(drawn.x, c.x);
        EXPECT_EQ(drawn.y, 8);
        ExpectBar(bar_, c.text, c.x, c.edge);
    });
    RunWithBar();
}

INSTANTIATE_TEST_SUITE_P(Examples, PercentBarCases, ::testing::ValuesIn(kCases));

TEST_F(PercentBarTest, ShowsNoPercentBeforeTheFirstTotal) {
    OpenBar();
    Then([&] {
        EXPECT_EQ(RepaintedText(bar_).text, "0%");
        ExpectBar(bar_, "0%", 92, 0);
    });
    RunWithBar();
}

// Counts the bar's repaints behind its back.
PFNWP barProc;
int paints;

MRESULT EXPENTRY CountPaints(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        paints++;
    }
    return barProc(hwnd, msg, mp1, mp2);
}

struct RepaintCase {
    const char* name;
    void (*change)(HWND bar);
    int paints;
};

void PrintTo(const RepaintCase& c, std::ostream* os) {
    *os << c.name;
}

const RepaintCase kRepaints[] = {
    {"SetTotal", [](HWND bar) { WinSendMsg(bar, PBM_SETTOTAL, MPFROMLONG(4), MPVOID); }, 0},
    {"SetDone", [](HWND bar) { WinSendMsg(bar, PBM_SETDONE, MPFROMLONG(1), MPVOID); }, 1},
    {"Resize",
     [](HWND bar) { WinSetWindowPos(bar, NULLHANDLE, 0, 0, kWidth / 2, kHeight, SWP_SIZE); }, 1},
    {"Disable", [](HWND bar) { WinEnableWindow(bar, FALSE); }, 1},
};

class PercentBarRepaints : public PercentBarTest,
                           public ::testing::WithParamInterface<RepaintCase> {};

TEST_P(PercentBarRepaints, RepaintsOnlyWhenTheLookMayChange) {
    OpenBar();
    Then([&] {
        WinSendMsg(bar_, PBM_SETTOTAL, MPFROMLONG(2), MPVOID);
        WinUpdateWindow(bar_);
        barProc = WinSubclassWindow(bar_, CountPaints);
        paints = 0;
        GetParam().change(bar_);
    });
    Then([&] {
        WinUpdateWindow(bar_);
        EXPECT_EQ(paints, GetParam().paints);
    });
    RunWithBar();
}

INSTANTIATE_TEST_SUITE_P(Changes, PercentBarRepaints, ::testing::ValuesIn(kRepaints),
                         [](const auto& info) { return std::string(info.param.name); });

struct ResizeCase {
    LONG width;
    LONG total;
    LONG done;
    const char* text;
    LONG x;
    LONG edge;
};

// The new width counts, edge at percentage x (width + 1); a text wider than
// the bar is still centred, starting left of it.
const ResizeCase kResizes[] = {
    {100, 100, 50, "50%", 38, 50},
    {20, 1, 1, "100%", -5, 21},
    {1, 3, 2, "66%", -11, 1},
};

std::ostream& operator<<(std::ostream& os, const ResizeCase& c) {
    return os << c.done << " of " << c.total << ", " << c.width << " wide";
}

class PercentBarResizes : public PercentBarTest,
                          public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(PercentBarResizes, DrawsForItsNewWidth) {
    const ResizeCase& c = GetParam();
    OpenBar();
    Then([&] {
        SetFigures(c.total, c.done);
        WinSetWindowPos(bar_, NULLHANDLE, 0, 0, c.width, kHeight, SWP_SIZE);
        pm::TakeTextLog();
    });
    Then([&] {
        pm::TextDraw drawn = RepaintedText(bar_);
        EXPECT_EQ(drawn.text, c.text);
        EXPECT_EQ(drawn.x, c.x);
        ExpectRowWithoutText(bar_, 0, c.width, c.edge);
    });
    RunWithBar();
}

INSTANTIATE_TEST_SUITE_P(Widths, PercentBarResizes, ::testing::ValuesIn(kResizes));

// A disabled bar looks like an enabled one.
TEST_F(PercentBarTest, LooksTheSameWhenDisabled) {
    OpenBar();
    Then([&] {
        WinSendMsg(bar_, PBM_SETTOTAL, MPFROMLONG(3), MPVOID);
        WinSendMsg(bar_, PBM_SETDONE, MPFROMLONG(2), MPVOID);
        WinEnableWindow(bar_, FALSE);
        pm::TakeTextLog();
    });
    Then([&] {
        EXPECT_EQ(RepaintedText(bar_).text, "66%");
        ExpectBar(bar_, "66%", 88, 133);
    });
    RunWithBar();
}

}  // namespace
