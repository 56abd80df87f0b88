/*
 * Checks the helpers that let a test work the window system as a user would, and how the desktop
 * and the host window follow each other. Every test starts with a titled, active window of 300 by
 * 200 pixels. Clicks and resizes take effect while messages are pumped, so the tests pump before
 * reading a selection, a log or a size. Coordinates start at the bottom left: y plus cy is a
 * window's top edge.
 */
#include <cstdio>
#include <fstream>

#include "drivers/headless.h"
#include "support.h"
#include "tempdir.h"
#include "win/core.h"

namespace {

class AutomationTest : public WinTest {
  protected:
    void SetUp() override {
        WinTest::SetUp();
        window = Probe(HWND_DESKTOP, 20, 20, 300, 200, CLR_PALEGRAY);
        WinSetWindowText(window, "Automation");
        WinSetActiveWindow(HWND_DESKTOP, window);
    }

    // As the driver reports the user's resizing of the host window.
    void ResizeHost(int width, int height) {
        pm::InputEvent resize;
        resize.type = pm::InputEvent::Type::Resize;
        resize.width = width;
        resize.height = height;
        pm::QueueInput(resize);
        Pump();
    }

    HWND Make(PCSZ cls, ULONG style, LONG x, LONG y, LONG cx, LONG cy, ULONG id) {
        return WinCreateWindow(window, cls, "", style | WS_VISIBLE, x, y, cx, cy, window, HWND_TOP,
                               id, nullptr, nullptr);
    }

    void Fill(HWND list, int count) {
        // Appending with LIT_END in counting order makes the index equal the number in the text:
        // "Item 33" stands at index 33, so the tests can compare Selection with that number.
        for (int i = 0; i < count; ++i) {
            std::string text = "Item " + std::to_string(i);
            WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(text.c_str()));
        }
    }

    LONG Selection(HWND control) {
        return LONGFROMMR(WinSendMsg(control, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID));
    }

    HWND window = NULLHANDLE;
};

TEST_F(AutomationTest, PickItemScrollsAListBoxToTheItemAndClicksIt) {
    HWND list = Make(WC_LISTBOX, 0, 10, 10, 150, 80, 7);
    // Forty items cannot show at once in a list 80 pixels high, so item 33 is reached by scrolling
    // down and item 2 by scrolling back up.
    Fill(list, 40);
    Pump();
    ASSERT_TRUE(pm::PickItem(list, "Item 33"));
    Pump();
    EXPECT_EQ(Selection(list), 33);
    ASSERT_TRUE(pm::PickItem(list, "Item 2"));
    Pump();
    EXPECT_EQ(Selection(list), 2);
    EXPECT_FALSE(pm::PickItem(list, "Item 99"));
}

TEST_F(AutomationTest, PickItemDropsAComboBoxListAndClicksInIt) {
    HWND combo = Make(WC_COMBOBOX, CBS_DROPDOWNLIST, 10, 10, 150, 120, 8);
    Fill(combo, 12);
    Pump();
    ASSERT_TRUE(pm::PickItem(combo, "Item 9"));
    Pump();
    EXPECT_EQ(Selection(combo), 9);
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(combo, CBM_ISLISTSHOWING, MPVOID, MPVOID)));
}

TEST_F(AutomationTest, ClickControlClicksTheMiddleOfTheChild) {
    HWND child = Probe(window, 100, 50, 40, 20, CLR_BLUE, 9);
    Pump();
    ClearLog();
    ASSERT_TRUE(pm::ClickControl(window, 9));
    EXPECT_FALSE(pm::ClickControl(window, 10));
    Pump();
    auto downs = Messages(child, WM_BUTTON1DOWN);
    ASSERT_EQ(downs.size(), 1u);
    // The child is 40 by 20, so its middle is 20, 10 in its own coordinates; the refused id 10
    // sent no second click.
    EXPECT_EQ(SHORT1FROMMP(downs[0].mp1), 20);
    EXPECT_EQ(SHORT2FROMMP(downs[0].mp1), 10);
}

TEST_F(AutomationTest, FindingByTitleSeesOnlyVisibleTopLevelWindows) {
    EXPECT_EQ(pm::FindWindowByTitle("Automation"), window);
    EXPECT_EQ(pm::FindWindowByTitle("Other"), NULLHANDLE);
    WinShowWindow(window, FALSE);
    EXPECT_EQ(pm::FindWindowByTitle("Automation"), NULLHANDLE);
}

TEST_F(AutomationTest, HostTitleFollowsTheActiveWindow) {
    // The title is read from the headless driver; with another driver in place the cast gives null
    // and the test stops at the next line.
    auto* driver = dynamic_cast<pm::HeadlessDriver*>(pm::core().driver.get());
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->title(), "Automation");
    HWND other = Probe(HWND_DESKTOP, 0, 0, 10, 10, CLR_RED);
    WinSetWindowText(other, "Second");
    WinSetActiveWindow(HWND_DESKTOP, other);
    EXPECT_EQ(driver->title(), "Second");
    WinSetWindowText(other, "Renamed");
    EXPECT_EQ(driver->title(), "Renamed");
}

TEST_F(AutomationTest, ScreenshotOfOneWindowHasItsSize) {
    Pump();
    TempDir dir("win-automation");
    std::string path = dir / "shot.png";
    ASSERT_TRUE(pm::Screenshot(path.c_str(), window));
    std::ifstream png(path, std::ios::binary);
    // A PNG starts with an 8 byte signature, then the length and type of the IHDR chunk, 4 bytes
    // each, so the width lies at byte 16 and the height at 20, both with the most significant byte
    // first.
    unsigned char header[24] = {};
    png.read(reinterpret_cast<char*>(header), sizeof header);
    auto be32 = [&](int at) {
        return (ULONG(header[at]) << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) |
               header[at + 3];
    };
    EXPECT_EQ(be32(16), 300u);  // IHDR width
    EXPECT_EQ(be32(20), 200u);  // IHDR height
}

// After the host window shrank, every top-level window has its top edge
// and some of its width on the desktop again; one still in reach stays.
TEST_F(AutomationTest, ShrinkingTheHostBringsWindowsBackIntoReach) {
    struct Place {
        LONG x, y;
        bool moves;
    };
    // On the 400 by 300 desktop a left edge may be at most 352 and a top edge at most 300. The
    // first window breaks both limits (500 and 400), the second the top one (450), the fourth the
    // left one (380); the third, with its top at 120, stays.
    const Place places[] = {{500, 300, true}, {-50, 350, true}, {20, 20, false}, {380, 10, true}};
    std::vector<HWND> windows;
    for (const Place& p : places) {
        windows.push_back(Probe(HWND_DESKTOP, p.x, p.y, 200, 100, CLR_RED));
    }
    ResizeHost(400, 300);
    for (size_t i = 0; i < windows.size(); ++i) {
        SWP swp{};
        WinQueryWindowPos(windows[i], &swp);
        EXPECT_LE(swp.y + swp.cy, 300) << i;
        EXPECT_GE(swp.y + swp.cy, 48) << i;
        EXPECT_GE(swp.x + swp.cx, 48) << i;
        EXPECT_LE(swp.x, 400 - 48) << i;
        EXPECT_EQ(swp.x != places[i].x || swp.y != places[i].y, places[i].moves) << i;
    }
}

TEST_F(AutomationTest, HostResizeResizesTheDesktop) {
    ResizeHost(1000, 700);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 1000);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), 700);
    EXPECT_EQ(pm::WindowPixel(HWND_DESKTOP, 990, 690), 0x3A6EA5u);
}

}  // namespace
