// Which parts a frame gets from its flags, where they sit, and the client
// filling the rest.
#include <map>

#include "support.h"

namespace frametest {
namespace {

struct LayoutCase {
    const char* name;
    ULONG flags;
    bool titleBar, sysMenu, minMax, menu;
    // Bordered means that the client starts to the right of the frame's left edge; sizable means
    // that dragging that edge changes the width.
    bool bordered, sizable;
};

// Each row runs through both parameterised tests below. The last one, with no flags at all, has a
// border of 0, so its client must cover the whole frame.
const LayoutCase kLayoutCases[] = {
    {"MainWindow", kMainFlags, true, true, true, true, true, true},
    {"DialogWithSystemMenu", FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, true, true, false, false,
     true, false},
    {"DialogTitleOnly", FCF_TITLEBAR | FCF_DLGBORDER, true, false, false, false, true, false},
    {"ThinBorderWithMenu", FCF_BORDER | FCF_MENU, false, false, false, true, true, false},
    {"ClientOnly", 0, false, false, false, false, false, false},
};

class FrameLayout : public FrameTest, public ::testing::WithParamInterface<LayoutCase> {};

// The right and top edges are the first coordinates outside the part: x = 4 with cx = 100 gives 4
// to 104. Parts that touch therefore share an edge value, and the tests compare these for
// equality.
RECTL RectOf(HWND hwnd) {
    SWP s = PosOf(hwnd);
    return {s.x, s.y, s.x + s.cx, s.y + s.cy};
}

// The comparisons are strict, so neighbours that merely touch, such as 0 to 10 and 10 to 20, do
// not overlap.
bool Overlap(const RECTL& a, const RECTL& b) {
    return a.xLeft < b.xRight && b.xLeft < a.xRight && a.yBottom < b.yTop && b.yBottom < a.yTop;
}

TEST_P(FrameLayout, PartsAsTheFlagsAsk) {
    const LayoutCase& c = GetParam();
    ASSERT_NE(CreateMain(c.flags), NULLHANDLE);
    // Gives the frame a known size, from which the edges expected below are worked out.
    WinSetWindowPos(frame, NULLHANDLE, 50, 50, 400, 300, SWP_MOVE | SWP_SIZE);

    std::map<ULONG, bool> expected = {{FID_TITLEBAR, c.titleBar},
                                      {FID_SYSMENU, c.sysMenu},
                                      {FID_MINMAX, c.minMax},
                                      {FID_MENU, c.menu}};
    for (const auto& [id, present] : expected) {
        EXPECT_EQ(Part(id) != NULLHANDLE, present) << "part " << std::hex << id;
    }
    ASSERT_EQ(WinWindowFromID(frame, FID_CLIENT), client);

    RECTL inner = RectOf(client);
    // The border's width is read off the client's left edge, and the other sides are then held to
    // it. With a border of 4, the client must end at 396 on the right, and the parts start below
    // 296.
    LONG border = inner.xLeft;
    EXPECT_EQ(border > 0, c.bordered);
    EXPECT_EQ(inner.yBottom, border);
    EXPECT_EQ(inner.xRight, 400 - border);
    // The top edge of the space still free. The title bar and then the menu must begin exactly
    // here, and each lowers it to its own bottom edge; the client has to reach up to whatever is
    // left.
    LONG top = 300 - border;
    if (c.titleBar) {
        RECTL title = RectOf(Part(FID_TITLEBAR));
        EXPECT_EQ(title.yTop, top);
        // The title bar stretches between its neighbours, or as far as the border on a side where
        // there is none.
        EXPECT_EQ(title.xLeft, c.sysMenu ? RectOf(Part(FID_SYSMENU)).xRight : border);
        EXPECT_EQ(title.xRight, c.minMax ? RectOf(Part(FID_MINMAX)).xLeft : 400 - border);
        // The system menu and the min/max buttons, where present, must be exactly as high as the
        // title bar between them.
        for (ULONG id : {FID_SYSMENU, FID_MINMAX}) {
            if (Part(id)) {
                EXPECT_EQ(RectOf(Part(id)).yTop, title.yTop);
                EXPECT_EQ(RectOf(Part(id)).yBottom, title.yBottom);
            }
        }
        top = title.yBottom;
    }
    if (c.menu) {
        RECTL menu = RectOf(Part(FID_MENU));
        EXPECT_EQ(menu.yTop, top);
        EXPECT_EQ(menu.xLeft, border);
        EXPECT_EQ(menu.xRight, 400 - border);
        EXPECT_GT(menu.yTop, menu.yBottom);
        top = menu.yBottom;
    }
    EXPECT_EQ(inner.yTop, top) << "the client fills what the parts leave";

    std::vector<HWND> parts;
    for (ULONG id : {FID_TITLEBAR, FID_SYSMENU, FID_MINMAX, FID_MENU, FID_CLIENT}) {
        if (Part(id)) {
            parts.push_back(Part(id));
        }
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        // Starting at i + 1 takes every pair once and never compares a part with itself.
        for (size_t j = i + 1; j < parts.size(); ++j) {
            EXPECT_FALSE(Overlap(RectOf(parts[i]), RectOf(parts[j])));
        }
    }
}

TEST_P(FrameLayout, OnlyASizingBorderResizesByDragging) {
    const LayoutCase& c = GetParam();
    ASSERT_NE(CreateMain(c.flags), NULLHANDLE);
    WinSetWindowPos(frame, NULLHANDLE, 200, 100, 300, 200, SWP_MOVE | SWP_SIZE);
    Run({[&] {
        // Presses one pixel inside the left edge, at half the height, and drags to -29, which is
        // 30 pixels to the left. With a sizing border the left edge goes from 200 to 170 and the
        // width from 300 to 330, so the right edge stays at 500.
        pm::InjectButton(frame, 1, 100, true);
        // The pointer also moves ten pixels down, which must not change the height, since only the
        // left side was taken hold of.
        pm::InjectMouseMove(frame, -29, 90);
        pm::InjectButton(frame, -29, 90, false);
    }});
    SWP after = PosOf(frame);
    EXPECT_EQ(after.x, c.sizable ? 170 : 200);
    EXPECT_EQ(after.cx, c.sizable ? 330 : 300);
    EXPECT_EQ(after.y, 100) << "dragging the left side keeps the height";
    EXPECT_EQ(after.cy, 200);
    // A drag captures the mouse; after the button is released no window may still hold it.
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
}

// The names of the cases become part of the test names, so they must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Flags, FrameLayout, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameTest, ResizeGivesTheClientItsNewSize) {
    ASSERT_NE(CreateMain(), NULLHANDLE);
    SWP before = PosOf(frame), clientBefore = PosOf(client);
    // Forgets the sizes reported while the window was created, so that what is logged next comes
    // from the resize.
    clientLog.sizes.clear();
    // With SWP_SIZE alone the two zeros for the position are ignored.
    WinSetWindowPos(frame, NULLHANDLE, 0, 0, before.cx + 120, before.cy - 40, SWP_SIZE);

    ASSERT_FALSE(clientLog.sizes.empty());
    // The client may be told more than one size on the way, and the last one counts. The check
    // above is an ASSERT because back() needs a list that is not empty.
    POINTL last = clientLog.sizes.back();
    // The border and the parts keep their sizes, so the client gains and loses exactly what the
    // frame does.
    EXPECT_EQ(last.x, clientBefore.cx + 120);
    EXPECT_EQ(last.y, clientBefore.cy - 40);
    RECTL r;
    WinQueryWindowRect(client, &r);
    EXPECT_EQ(r.xRight, last.x);
    EXPECT_EQ(r.yTop, last.y);
}

TEST_F(FrameTest, StdWindowIsPlacedShownActiveWithFocusOnItsClient) {
    ASSERT_NE(CreateMain(), NULLHANDLE);
    LONG cxDesk = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG cyDesk = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    SWP first = PosOf(frame);
    EXPECT_TRUE(WinIsWindowVisible(frame));
    EXPECT_TRUE(WinIsWindowVisible(client));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
    EXPECT_GE(first.x, 0);
    EXPECT_GE(first.y, 0);
    EXPECT_LE(first.x + first.cx, cxDesk);
    EXPECT_LE(first.y + first.cy, cyDesk);
    // The default size may vary with the screen, so the test asks for no more than a frame that
    // fits the desktop and exceeds a third of it in both directions.
    EXPECT_GT(first.cx, cxDesk / 3);
    EXPECT_GT(first.cy, cyDesk / 3);
    EXPECT_FALSE(clientLog.sizes.empty()) << "the client learns its size";

    // CreateMain stores the new window in frame, so the first handle is saved to show that the
    // second is a different one.
    HWND firstFrame = frame;
    ASSERT_NE(CreateMain(), NULLHANDLE);
    SWP second = PosOf(frame);
    EXPECT_NE(second.x, first.x) << "a second frame does not hide the first";
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
    EXPECT_NE(firstFrame, frame);
}

// However a frame gets activated or the focus, the keyboard goes to its
// client: typing reaches it.
TEST_F(FrameTest, ActivatingAFrameGivesItsClientTheKeyboard) {
    // Activating while showing, activating afterwards, and giving the focus to the frame itself
    // must all end with the focus on the client.
    const std::function<void(HWND)> ways[] = {
        [](HWND f) { WinSetWindowPos(f, NULLHANDLE, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE); },
        [](HWND f) {
            WinShowWindow(f, TRUE);
            WinSetActiveWindow(HWND_DESKTOP, f);
        },
        [](HWND f) {
            WinShowWindow(f, TRUE);
            WinSetFocus(HWND_DESKTOP, f);
        },
    };
    for (size_t i = 0; i < std::size(ways); ++i) {
        clientLog = ClientLog{};
        ULONG flags = kMainFlags;
        // The style is 0, without WS_VISIBLE, so the frame starts hidden and it is left to the way
        // under test to show and activate it.
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kClientClass, "Hidden", 0, NULLHANDLE,
                                   kResources, &client);
        ASSERT_NE(frame, NULLHANDLE);
        ways[i](frame);
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client) << "way " << i;
        // The focus query alone could pass while input goes elsewhere, so a typed letter must also
        // arrive. The log was emptied for this round, which is why it must hold exactly "k".
        Run({[] { pm::InjectChar('k'); }});
        EXPECT_EQ(clientLog.chars, "k") << "way " << i;
        // Removed before the next round, so that the next frame does not start beside an active
        // one.
        WinDestroyWindow(frame);
    }
}

TEST_F(FrameTest, StdWindowFailsWithoutItsClientClass) {
    ULONG flags = kMainFlags;
    // A value other than null, so that finding NULLHANDLE afterwards proves that the failing call
    // wrote to it.
    HWND hwndClient = HWND(42);
    EXPECT_EQ(WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "NoSuchClass", "x", 0,
                                 NULLHANDLE, kResources, &hwndClient),
              NULLHANDLE);
    EXPECT_EQ(hwndClient, NULLHANDLE);
    // The frame must not be left behind when its client cannot be created.
    EXPECT_EQ(pm::FindWindowByTitle("x"), NULLHANDLE);
}

// A plain TEST without the fixture, so nothing in it sets up the window system before the call.
// The call must fail with null handles, the client's included.
TEST(StdWindowWithoutWindowSystem, ReturnsNoFrame) {
    ULONG flags = kMainFlags;
    HWND hwndClient = HWND(42);
    EXPECT_EQ(WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, kClientClass, "x", 0, NULLHANDLE,
                                 kResources, &hwndClient),
              NULLHANDLE);
    EXPECT_EQ(hwndClient, NULLHANDLE);
}

}  // namespace
}  // namespace frametest
