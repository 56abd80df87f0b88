// The title bar, the system menu and the min/max buttons.
#include "support.h"

namespace frametest {
namespace {

// System menu Close by keyboard or mouse: WM_CLOSE to the client, whose
// default procedure ends the message loop.
struct CloseCase {
    const char* name;
    bool mouse;
};

// FrameTest brings the windows and the message loop, WithParamInterface the case; the same body
// then runs once for each way of input.
class SystemMenuClose : public FrameTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(SystemMenuClose, EndsInCloseAndQuit) {
    ASSERT_NE(CreateMain(), NULLHANDLE);
    HWND sysmenu = Part(FID_SYSMENU);
    ASSERT_NE(sysmenu, NULLHANDLE);
    if (GetParam().mouse) {
        // The second step looks for the drop-down only when it runs, after the click of the first
        // has been handled. The ASSERT inside a lambda leaves just that step; the checks after Run
        // still follow.
        Run({[&] { pm::ClickControl(frame, FID_SYSMENU); },
             [&] {
                 HWND dropDown = OpenDropDown(sysmenu);
                 ASSERT_NE(dropDown, NULLHANDLE);
                 POINTL spot = TextSpot(dropDown, "Close");
                 pm::InjectClick(dropDown, spot.x, spot.y);
             }});
    } else {
        // Alt+Space opens the system menu and C is the letter of its Close item, so the second key
        // needs the menu that the first one opened.
        Run({[] { pm::InjectChar(' ', KC_ALT); }, [] { pm::InjectChar('c'); }});
    }
    EXPECT_EQ(clientLog.closes, 1);
    // Run ends the loop itself and sets fallbackQuit when nothing else did. A false value
    // therefore shows that the close led to the quit.
    EXPECT_FALSE(fallbackQuit) << "WM_QUIT came from the default window procedure";
    EXPECT_TRUE(clientLog.commands.empty());
}

INSTANTIATE_TEST_SUITE_P(Input, SystemMenuClose,
                         ::testing::Values(CloseCase{"Keyboard", false}, CloseCase{"Mouse", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The items are compared with what the drop-down draws, as whole vectors, so their order counts as
// well as their text.
struct SystemItemsCase {
    const char* name;
    ULONG flags;
    std::vector<std::string> items;
};

class SystemMenuItems : public FrameTest, public ::testing::WithParamInterface<SystemItemsCase> {};

TEST_P(SystemMenuItems, OfferWhatTheFrameHas) {
    ASSERT_NE(CreateMain(GetParam().flags), NULLHANDLE);
    HWND dropDown = NULLHANDLE;
    // The second step stores the handle that the third reads, so both capture dropDown by
    // reference. Esc closes the menu at the end, and the check after Run catches a menu that did
    // not open.
    Run({[] { pm::InjectChar(' ', KC_ALT); }, [&] { dropDown = OpenDropDown(Part(FID_SYSMENU)); },
         [&] { EXPECT_EQ(TextsOf(dropDown), GetParam().items); }, [] { pm::InjectKey(VK_ESC); }});
    EXPECT_NE(dropDown, NULLHANDLE);
}

// Move needs a title bar, and Restore, Minimize and Maximize are expected just for the main
// window's flags. With a system menu and a dialog border alone, Close is all that is left.
INSTANTIATE_TEST_SUITE_P(
    Flags, SystemMenuItems,
    ::testing::Values(
        SystemItemsCase{
            "MainWindow", kMainFlags, {"Restore", "Move", "Minimize", "Maximize", "Close"}},
        SystemItemsCase{"Dialog", FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, {"Move", "Close"}},
        SystemItemsCase{"NoTitleBarToMove", FCF_SYSMENU | FCF_DLGBORDER, {"Close"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A frame without client with a procedure in front of its own, as a
// dialog subclasses it: Close is its own WM_CLOSE.
int frontCloses = 0;
// The procedure that WinSubclassWindow replaced. FrontProc hands everything but WM_CLOSE on to it,
// so it has to be set before the frame gets further messages.
PFNWP frameProc = nullptr;
MRESULT EXPENTRY FrontProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Returning here keeps WM_CLOSE from the frame's own procedure, which is why the test can
    // expect the window to exist still after Close was chosen.
    if (msg == WM_CLOSE) {
        ++frontCloses;
        return 0;
    }
    return frameProc(hwnd, msg, mp1, mp2);
}

TEST_F(FrameTest, SubclassedFrameWithoutClientClosesItself) {
    ASSERT_NE(CreateBareFrame(FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, 300, 200), NULLHANDLE);
    // The counter is a global and outlives a test, so it starts from zero here, also when the
    // tests are repeated in one process.
    frontCloses = 0;
    frameProc = WinSubclassWindow(frame, FrontProc);
    ASSERT_NE(frameProc, nullptr);
    Run({[] { pm::InjectChar(' ', KC_ALT); }, [] { pm::InjectChar('c'); }});
    EXPECT_EQ(frontCloses, 1);
    EXPECT_TRUE(WinIsWindow(hab, frame));
}

TEST_F(FrameTest, KeysEndAtTheFrameAndNeverReachItsOwner) {
    ASSERT_NE(CreateMain(), NULLHANDLE);
    HWND mainMenu = Part(FID_MENU);
    // No resource module and id 0: this frame has neither menu nor system menu of its own that
    // could take the Alt keys.
    FRAMECDATA fcd = {USHORT(sizeof fcd), FCF_TITLEBAR | FCF_DLGBORDER, NULLHANDLE, 0};
    // The parent is the desktop but the owner is the main window's client. That makes a path by
    // which an unhandled key could travel up to the main frame's menu.
    HWND owned = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Owned", WS_VISIBLE, 50, 50, 200, 100,
                                 client, HWND_TOP, 0, &fcd, nullptr);
    ASSERT_NE(owned, NULLHANDLE);
    WinSetFocus(HWND_DESKTOP, owned);
    // Starts as true so that the test also fails if the step that sets it is not run.
    bool open = true;
    // A and F are the letters of About and File on the main window's menu bar. If the keys got
    // there, About would log a command and File would open its drop-down, and the two checks below
    // look for just that.
    Run({[] { pm::InjectChar('a', KC_ALT); }, [] { pm::InjectChar('f', KC_ALT); },
         [&] { open = OpenDropDown(mainMenu) != NULLHANDLE; }});
    EXPECT_FALSE(open);
    EXPECT_TRUE(clientLog.commands.empty());
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), owned);
}

TEST_F(FrameTest, FrameWithoutClientShowsDialogGrey) {
    ASSERT_NE(CreateBareFrame(FCF_TITLEBAR | FCF_DLGBORDER, 300, 200), NULLHANDLE);
    EXPECT_EQ(pm::WindowPixel(frame, 150, 50), RgbOf(SYSCLR_DIALOGBACKGROUND));
    // The line above compares the pixel with the system colour table; this one pins the colour
    // itself, so a changed table entry fails too.
    EXPECT_EQ(pm::WindowPixel(frame, 150, 50), 0xD4D0C8u);
}

TEST_F(FrameTest, TitleBarFollowsTextAndActivation) {
    ASSERT_NE(CreateMain(), NULLHANDLE);
    // Both handles are saved because the second CreateMain below makes frame, and with it Part,
    // refer to the new window.
    HWND first = frame, title = Part(FID_TITLEBAR);
    EXPECT_EQ(pm::WindowText(title), "Frame Test");
    WinSetWindowText(first, "Renamed");
    EXPECT_EQ(pm::WindowText(title), "Renamed");
    // WindowText above asks for the title bar's text; this checks what it paints.
    EXPECT_EQ(TextsOf(title), std::vector<std::string>{"Renamed"});
    EXPECT_EQ(pm::WindowPixel(title, 1, 1), RgbOf(SYSCLR_ACTIVETITLE));

    // Creating a second main window activates it, so the first title bar has to change to the
    // inactive colour without being touched itself.
    ASSERT_NE(CreateMain(kMainFlags, "Second"), NULLHANDLE);
    WinSetWindowPos(frame, NULLHANDLE, 0, 0, 200, 100, SWP_MOVE | SWP_SIZE);
    EXPECT_EQ(pm::WindowPixel(title, 1, 1), RgbOf(SYSCLR_INACTIVETITLE));
    WinSetActiveWindow(HWND_DESKTOP, first);
    EXPECT_EQ(pm::WindowPixel(title, 1, 1), RgbOf(SYSCLR_ACTIVETITLE));
}

// A title too long for its bar keeps its start and is cut at the end; one
// that fits is centred.
TEST_F(FrameTest, ATitleTooLongForItsBarKeepsItsStart) {
    const char* const kLong = "VOK Installer - Beta 1, with a title longer than its bar";
    ASSERT_NE(CreateMain(kMainFlags, kLong), NULLHANDLE);
    HWND title = Part(FID_TITLEBAR);
    for (LONG width : {LONG(150), LONG(260)}) {
        WinSetWindowPos(frame, NULLHANDLE, 0, 0, width, 200, SWP_SIZE);
        // The point from TextSpot less 2 is taken as the left edge of the text. A negative value
        // would mean that the start of the title lies outside the bar.
        EXPECT_GE(TextSpot(title, kLong).x - 2, 0) << width << " pixels wide";
    }
    pm::InjectChar(' ', KC_ALT);
    pm::InjectChar('n');
    // The two keys above were injected outside a step. Running one empty step lets the message
    // loop handle them, so that the frame is minimised before the title is looked at.
    Run({[] {}});
    EXPECT_GE(TextSpot(title, kLong).x - 2, 0) << "minimised";
    WinSetWindowText(frame, "Short");
    LONG left = TextSpot(title, "Short").x - 2;
    // Text set against the left edge would start near 0; a short centred one starts well beyond a
    // third of the bar's width.
    EXPECT_GT(left, PosOf(title).cx / 3) << "centred";
}

TEST_F(FrameTest, DraggingTheTitleBarMovesTheFrame) {
    ASSERT_NE(CreateMain(), NULLHANDLE);
    SWP before = PosOf(frame);
    HWND title = Part(FID_TITLEBAR);
    // Window coordinates count upwards from the bottom left, so going from (10, 5) to (40, -15) is
    // 30 to the right and 20 down. All three inputs are in one step, so that their points are
    // measured from the title bar's place before the drag and not from a bar that has moved in
    // between.
    Run({[&] {
        pm::InjectButton(title, 10, 5, true);
        pm::InjectMouseMove(title, 40, -15);
        pm::InjectButton(title, 40, -15, false);
    }});
    SWP after = PosOf(frame);
    EXPECT_EQ(after.x, before.x + 30);
    EXPECT_EQ(after.y, before.y - 20);
    EXPECT_EQ(after.cx, before.cx);
    EXPECT_EQ(after.cy, before.cy);
}

// The drag's distance in pixels; a positive dy is upwards.
struct DragCase {
    const char* name;
    LONG dx, dy;
};

// However far the title bar is dragged, all its height and some of its
// width stay on the desktop, so that it can be dragged back.
TEST_F(FrameTest, DraggingKeepsTheTitleBarOnTheDesktop) {
    const DragCase cases[] = {
        {"Up", 0, 3000},    {"Down", 0, -3000},         {"Left", -3000, 0},
        {"Right", 3000, 0}, {"UpAndLeft", -3000, 3000},
    };
    LONG cxDesk = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG cyDesk = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    for (const DragCase& c : cases) {
        ASSERT_NE(CreateBareFrame(FCF_TITLEBAR | FCF_DLGBORDER, 300, 200), NULLHANDLE);
        HWND title = Part(FID_TITLEBAR);
        Run({[&] {
            pm::InjectButton(title, 10, 5, true);
            pm::InjectMouseMove(title, 10 + c.dx, 5 + c.dy);
            pm::InjectButton(title, 10 + c.dx, 5 + c.dy, false);
        }});
        SWP f = PosOf(frame), t = PosOf(title);
        // The title bar's position is relative to the frame, so the frame's own position is added
        // to get desktop coordinates.
        LONG left = f.x + t.x, bottom = f.y + t.y;
        EXPECT_LE(bottom + t.cy, cyDesk) << c.name;
        EXPECT_GE(bottom, 0) << c.name;
        // At least 48 pixels of the bar's width have to remain at either side. A bar 290 wide may
        // have its left edge at -242, since -242 + 290 = 48.
        EXPECT_GE(left + t.cx, 48) << c.name;
        EXPECT_LE(left, cxDesk - 48) << c.name;
        // Each case makes a new frame, so the old one goes first and every drag starts from a
        // freshly created window.
        WinDestroyWindow(frame);
    }
}

TEST_F(FrameTest, SizingTheTopEdgeKeepsTheTitleBarOnTheDesktop) {
    ASSERT_NE(CreateMain(), NULLHANDLE);
    SWP before = PosOf(frame);
    Run({[&] {
        // With y counting upwards, cy - 1 is the topmost row of the frame, which belongs to the
        // sizing border and not to the title bar.
        pm::InjectButton(frame, before.cx / 2, before.cy - 1, true);
        pm::InjectMouseMove(frame, before.cx / 2, before.cy + 3000);
        pm::InjectButton(frame, before.cx / 2, before.cy + 3000, false);
    }});
    SWP after = PosOf(frame);
    // The bottom edge stays and just the height grows, until the top meets the desktop's upper
    // edge exactly, although the mouse went 3000 pixels further.
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.y + after.cy, WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN));
}

TEST_F(FrameTest, SystemMenuButtonShowsTheIcon) {
    ASSERT_NE(CreateMain(), NULLHANDLE);
    HWND withIcon = Part(FID_SYSMENU);
    ASSERT_NE(CreateMain(kMainFlags & ~FCF_ICON, "No icon"), NULLHANDLE);
    HWND withoutIcon = Part(FID_SYSMENU);
    SWP s = PosOf(withIcon);
    // The test icon is a red square with a blue rim: the middle of the button has to be red, and a
    // point 3 pixels above its lower edge blue.
    EXPECT_EQ(pm::WindowPixel(withIcon, s.cx / 2, s.cy / 2), RgbOf(CLR_RED));
    EXPECT_EQ(pm::WindowPixel(withIcon, s.cx / 2, 3), RgbOf(CLR_BLUE)) << "the rim";
    EXPECT_NE(pm::WindowPixel(withoutIcon, s.cx / 2, s.cy / 2), RgbOf(CLR_RED));
}

// Min/max buttons: the minimise button is the left one, maximise the right.
// The system menu's letters: Mi~nimize, Ma~ximize, ~Restore.
enum class Press { Min, Max, TitleBar, LetterN, LetterX, LetterR };

struct MinMaxCase {
    const char* name;
    std::vector<Press> presses;
    enum Expect { Restored, Maximized, Minimized } expect;
};

// Two rows are less obvious: the maximise button on a minimised frame restores it instead of
// maximising, and a frame minimised while maximised comes back at its normal size and place.
const MinMaxCase kMinMaxCases[] = {
    {"MaximizeFillsTheDesktop", {Press::Max}, MinMaxCase::Maximized},
    {"MaximizeTwiceRestores", {Press::Max, Press::Max}, MinMaxCase::Restored},
    {"MinimizeShrinksToTheTitleBar", {Press::Min}, MinMaxCase::Minimized},
    {"ClickOnMinimizedTitleRestores", {Press::Min, Press::TitleBar}, MinMaxCase::Restored},
    {"MaxButtonRestoresMinimized", {Press::Min, Press::Max}, MinMaxCase::Restored},
    {"MinimizeFromMaximizedThenRestore",
     {Press::Max, Press::Min, Press::TitleBar},
     MinMaxCase::Restored},
    {"SystemMenuN", {Press::LetterN}, MinMaxCase::Minimized},
    {"SystemMenuX", {Press::LetterX}, MinMaxCase::Maximized},
    {"SystemMenuXThenR", {Press::LetterX, Press::LetterR}, MinMaxCase::Restored},
};

// Meant for the three letter presses; whatever is not LetterN or LetterX gives 'r'.
char LetterOf(Press press) {
    return press == Press::LetterN ? 'n' : press == Press::LetterX ? 'x' : 'r';
}

// GoogleTest finds this by argument lookup and prints the case's name in place of the bytes of the
// struct.
void PrintTo(const MinMaxCase& c, std::ostream* os) {
    *os << c.name;
}

class MinMax : public FrameTest, public ::testing::WithParamInterface<MinMaxCase> {};

TEST_P(MinMax, ButtonsChangeTheFrame) {
    const MinMaxCase& c = GetParam();
    ASSERT_NE(CreateMain(), NULLHANDLE);
    SWP normal = PosOf(frame);
    std::vector<std::function<void()>> steps;
    for (Press press : c.presses) {
        // The step runs after the loop has ended, so press is captured by value.
        steps.push_back([this, press] {
            // Relies on the order in Press: the letters stand after the presses made with the
            // mouse, so a new mouse press has to go before LetterN.
            if (press >= Press::LetterN) {
                pm::InjectChar(' ', KC_ALT);
                pm::InjectChar(LetterOf(press));
                return;
            }
            // The part and its size are looked up when the step runs, because an earlier press may
            // have moved or resized the frame.
            HWND target = Part(press == Press::TitleBar ? FID_TITLEBAR : FID_MINMAX);
            SWP s = PosOf(target);
            // Both buttons are halves of one window, so a quarter and three quarters of its width
            // hit their middles: with a width of 40, x is 10 for minimise and 30 for maximise.
            LONG x = press == Press::Min ? s.cx / 4 : press == Press::Max ? s.cx * 3 / 4 : s.cx / 2;
            pm::InjectClick(target, x, s.cy / 2);
        });
    }
    Run(steps);

    SWP now = PosOf(frame);
    LONG cxDesk = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG cyDesk = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    switch (c.expect) {
        case MinMaxCase::Restored:
            EXPECT_EQ(std::vector<LONG>({now.x, now.y, now.cx, now.cy}),
                      std::vector<LONG>({normal.x, normal.y, normal.cx, normal.cy}));
            EXPECT_TRUE(WinIsWindowVisible(client));
            EXPECT_TRUE(WinIsWindowVisible(Part(FID_MENU)));
            break;
        case MinMaxCase::Maximized:
            EXPECT_EQ(std::vector<LONG>({now.x, now.y, now.cx, now.cy}),
                      std::vector<LONG>({0, 0, cxDesk, cyDesk}));
            EXPECT_TRUE(WinIsWindowVisible(client));
            break;
        case MinMaxCase::Minimized: {
            SWP title = PosOf(Part(FID_TITLEBAR));
            EXPECT_EQ(now.y, 0);
            EXPECT_LT(now.cy, normal.cy);
            // The gap below the title bar is counted again for the one above it. With a border of
            // 4 and a bar of 20, the frame has to be 4 + 20 + 4 = 28 high.
            EXPECT_EQ(title.y + title.cy + title.y, now.cy) << "only the title row is left";
            EXPECT_FALSE(WinIsWindowVisible(client));
            EXPECT_FALSE(WinIsWindowVisible(Part(FID_MENU)));
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Presses, MinMax, ::testing::ValuesIn(kMinMaxCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace frametest

namespace frametest {
namespace {

struct Keystroke {
    USHORT vk;
    USHORT flags;
};

// dx and dy are the shift expected at the end, in pixels with y upwards. Without endWithClick, the
// last of the keys has to end the move.
struct MoveCase {
    const char* name;
    ULONG flags;
    std::vector<Keystroke> keys;  // after Move was chosen
    bool endWithClick;
    LONG dx, dy;
};

class KeyboardMove : public FrameTest, public ::testing::WithParamInterface<MoveCase> {};

// Move, from the system menu or Alt+F7: arrows move the frame, Ctrl+arrows
// by a pixel; Enter or a click ends, Esc puts it back; then the keys are
// the client's again.
TEST_P(KeyboardMove, MovesTheFrameUntilEnded) {
    const MoveCase& c = GetParam();
    ASSERT_NE(CreateMain(c.flags), NULLHANDLE);
    // A fixed place away from the desktop's left and lower edges, so that the small moves in the
    // cases are not limited by them.
    WinSetWindowPos(frame, NULLHANDLE, 200, 150, 300, 200, SWP_MOVE | SWP_SIZE);
    std::vector<std::function<void()>> steps;
    // Shift+Esc opens the system menu and M chooses Move. A frame without that menu gets Alt+F7,
    // which starts the move directly.
    if (c.flags & FCF_SYSMENU) {
        steps.push_back([] { pm::InjectKey(VK_ESC, KC_SHIFT); });
        steps.push_back([] { pm::InjectChar('m'); });
    } else {
        steps.push_back([] { pm::InjectKey(VK_F7, KC_ALT); });
    }
    for (const Keystroke& k : c.keys) {
        steps.push_back([k] { pm::InjectKey(k.vk, k.flags); });
    }
    if (c.endWithClick) {
        steps.push_back([this] { pm::InjectClick(client, 5, 5); });
    }
    // Typed after the move has ended: exactly "z" in the client's log shows that the keys are back
    // with the client and that none typed during the move got there.
    steps.push_back([] { pm::InjectChar('z'); });
    Run(steps);
    SWP after = PosOf(frame);
    EXPECT_EQ(after.x, 200 + c.dx);
    EXPECT_EQ(after.y, 150 + c.dy);
    EXPECT_EQ(after.cx, 300);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
    EXPECT_EQ(clientLog.chars, "z");
    EXPECT_EQ(clientLog.clicks, 0) << "the click that ends the move is the move's";
}

constexpr ULONG kNoSystemMenu = FCF_TITLEBAR | FCF_SIZEBORDER;

// An arrow moves by 8 pixels: two to the right and one up give 16 and 8. With Ctrl a step is 1
// pixel, and down is negative.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyboardMove,
    ::testing::Values(
        MoveCase{"ArrowsThenEnter",
                 kMainFlags,
                 {{VK_RIGHT, 0}, {VK_RIGHT, 0}, {VK_UP, 0}, {VK_NEWLINE, 0}},
                 false,
                 16,
                 8},
        MoveCase{"CtrlArrowsMoveByAPixel",
                 kMainFlags,
                 {{VK_LEFT, KC_CTRL}, {VK_DOWN, KC_CTRL}, {VK_NEWLINE, 0}},
                 false,
                 -1,
                 -1},
        MoveCase{
            "EscPutsItBack", kMainFlags, {{VK_RIGHT, 0}, {VK_DOWN, 0}, {VK_ESC, 0}}, false, 0, 0},
        MoveCase{"AClickEndsIt", kMainFlags, {{VK_LEFT, 0}}, true, -8, 0},
        MoveCase{"AltF7WithoutSystemMenu",
                 kNoSystemMenu,
                 {{VK_DOWN, 0}, {VK_NEWLINE, 0}},
                 false,
                 0,
                 -8}),
    [](const auto& info) { return std::string(info.param.name); });

// A frame larger than the desktop can be moved until its far corner shows,
// and back until its title bar does.
TEST_F(FrameTest, MoveBringsEveryPartOfALargeFrameIntoView) {
    LONG cxDesk = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG cyDesk = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    ASSERT_NE(CreateMain(), NULLHANDLE);
    // y comes to -300: the top edge lies at the top of the desktop, while 300 pixels hang out
    // below and 400 to the right.
    WinSetWindowPos(frame, NULLHANDLE, 0, cyDesk - (cyDesk + 300), cxDesk + 400, cyDesk + 300,
                    SWP_MOVE | SWP_SIZE);
    std::vector<std::function<void()>> steps = {[] { pm::InjectKey(VK_F7, KC_ALT); }};
    // At 8 pixels a key, 200 keys ask for 1600 pixels each way, far more than the 400 and 300
    // needed. The surplus tries whether the frame stops while part of it still shows.
    for (int i = 0; i < 200; ++i) {
        steps.push_back([] { pm::InjectKey(VK_LEFT); });
        steps.push_back([] { pm::InjectKey(VK_UP); });
    }
    steps.push_back([] { pm::InjectKey(VK_NEWLINE); });
    Run(steps);
    SWP far = PosOf(frame);
    EXPECT_LE(far.x + far.cx, cxDesk) << "the right edge shows";
    EXPECT_GE(far.y, 0) << "the bottom edge shows";
    EXPECT_GT(far.x + far.cx, 0) << "some of it stays on the desktop";
    EXPECT_LT(far.y, cyDesk);
}

TEST_F(FrameTest, ShiftEscOpensTheSystemMenu) {
    ASSERT_NE(CreateMain(), NULLHANDLE);
    HWND dropDown = NULLHANDLE;
    Run({[] { pm::InjectKey(VK_ESC, KC_SHIFT); },
         [&] { dropDown = OpenDropDown(Part(FID_SYSMENU)); }, [] { pm::InjectKey(VK_ESC); }});
    EXPECT_NE(dropDown, NULLHANDLE);
    // After Esc the menu must have no drop-down open any more.
    EXPECT_EQ(OpenDropDown(Part(FID_SYSMENU)), NULLHANDLE);
}

}  // namespace
}  // namespace frametest
