// The menu bar by keyboard and by mouse: commands reach the client as
// WM_COMMAND from the menu, nothing else does.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support.h"

namespace frametest {
namespace {

// A nonzero vk makes the test inject a virtual key; zero makes it inject the character ch. Alt and
// Letter therefore leave vk at zero, and Virtual leaves ch at zero.
struct Key {
    USHORT vk;
    char ch;
    USHORT flags;
};
Key Alt(char ch) {
    return {0, ch, KC_ALT};
}
Key Letter(char ch) {
    return {0, ch, 0};
}
Key Virtual(USHORT vk) {
    return {vk, 0, 0};
}

// The WM_COMMANDs a menu sends for these items, chosen by mouse or not.
std::vector<Command> MenuCommands(const std::vector<USHORT>& ids, USHORT mouse) {
    std::vector<Command> commands;
    for (USHORT id : ids) {
        // The field order is id, source, mouse, the same as the client procedure logs it, so whole
        // vectors can be compared and a missing, extra or reordered command fails.
        commands.push_back({id, CMDSRC_MENU, mouse});
    }
    return commands;
}

struct KeyCase {
    const char* name;
    // The keys run against the menu in support.cpp: Install... 101, a separator, disabled Options
    // 103, Exit 102. In DownSkipsSeparatorAndDisabled the first Down opens File with Install...
    // selected, the second passes the separator and Options to Exit, and Enter sends 102. The bar
    // has just File and About, so Left and Right from File both end on About, 200.
    std::vector<Key> keys;
    std::vector<USHORT> commands;
    // Sampled after the last key but while the message loop still runs.
    bool dropDownOpen;
    bool barKeepsKeyboard;    // the bar still has the focus and the capture
    std::string clientChars;  // keys the client got back after the menu
};

// clang-format off
const KeyCase kKeyCases[] = {
    // name, keys, commands, drop-down open, bar keeps the keyboard, keys the client got
    {"AltLetterOpensAndLetterChooses", {Alt('f'), Letter('i')}, {101}, false, false, ""},
    {"MnemonicsIgnoreCase", {Alt('F'), Letter('E')}, {102}, false, false, ""},
    {"BarItemWithoutSubmenuSendsAtOnce", {Alt('a')}, {200}, false, false, ""},
    {"EscClosesTheDropDown", {Alt('f'), Virtual(VK_ESC)}, {}, false, true, ""},
    {"DisabledItemIsNotChosen", {Alt('f'), Letter('o')}, {}, true, true, ""},
    {"DownSkipsSeparatorAndDisabled",
     {Virtual(VK_F10), Virtual(VK_DOWN), Virtual(VK_DOWN), Virtual(VK_NEWLINE)},
     {102}, false, false, ""},
    {"UpWrapsToTheLastItem", {Alt('f'), Virtual(VK_UP), Virtual(VK_NEWLINE)},
     {102}, false, false, ""},
    {"RightMovesAlongTheBar", {Virtual(VK_F10), Virtual(VK_RIGHT), Virtual(VK_NEWLINE)},
     {200}, false, false, ""},
    {"LeftWrapsAlongTheBar", {Virtual(VK_F10), Virtual(VK_LEFT), Virtual(VK_NEWLINE)},
     {200}, false, false, ""},
    {"EnterOnTheBarOpensTheSubmenu",
     {Virtual(VK_F10), Virtual(VK_NEWLINE), Virtual(VK_NEWLINE)},
     {101}, false, false, ""},
    {"SecondEscGivesTheKeyboardBack",
     {Alt('f'), Virtual(VK_ESC), Virtual(VK_ESC), Letter('z')},
     {}, false, false, "z"},
    {"F10AgainLeavesTheMenu", {Virtual(VK_F10), Virtual(VK_F10), Letter('q')},
     {}, false, false, "q"},
    {"UnknownAltLetterReachesNoMenu", {Alt('q'), Letter('w')}, {}, false, false, "w"},
};
// clang-format on

class MenuKeys : public FrameTest, public ::testing::WithParamInterface<KeyCase> {};

// Each key becomes a step of its own, so the message loop can act on one key before the next is
// injected. What the keys did is then read from the client's log, the focus and the capture.
TEST_P(MenuKeys, ChooseByKeyboard) {
    const KeyCase& c = GetParam();
    ASSERT_NE(CreateMain(), NULLHANDLE);
    std::vector<std::function<void()>> steps;
    for (const Key& k : c.keys) {
        // The step keeps its own copy of the key, because it runs inside Run, after this loop has
        // ended.
        steps.push_back([k] {
            if (k.vk) {
                pm::InjectKey(k.vk, k.flags);
            } else {
                pm::InjectChar(k.ch, k.flags);
            }
        });
    }
    bool open = false;
    // Queued behind the keys and ahead of the quit step that Run adds, so it sees the menu as the
    // last key left it. The reference to open stays valid because Run returns before the variable
    // goes away.
    steps.push_back([&] { open = OpenDropDown(Part(FID_MENU)) != NULLHANDLE; });
    Run(steps);

    EXPECT_EQ(clientLog.commands, MenuCommands(c.commands, FALSE));
    EXPECT_EQ(open, c.dropDownOpen);
    EXPECT_EQ(clientLog.chars, c.clientChars);
    // Focus and capture must agree: either the bar holds both, or the client has the focus and
    // nobody has the capture.
    HWND keyboard = c.barKeepsKeyboard ? Part(FID_MENU) : client;
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), keyboard);
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), c.barKeepsKeyboard ? keyboard : NULLHANDLE);
}

// The case name becomes part of the test name, so it must be unique in the table and made of
// characters GoogleTest accepts there, hence no spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(Keys, MenuKeys, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameTest, ChoosingByKeyboardReturnsTheFocusToTheClient) {
    ASSERT_NE(CreateMain(), NULLHANDLE);
    // Read between the two keys, since after the choice the focus is back at the client and
    // nothing would show that the bar ever had it.
    HWND focusInMenu = NULLHANDLE;
    Run({[] { pm::InjectChar('f', KC_ALT); }, [&] { focusInMenu = WinQueryFocus(HWND_DESKTOP); },
         [] { pm::InjectChar('i'); }});
    EXPECT_EQ(focusInMenu, Part(FID_MENU));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
    EXPECT_EQ(OpenDropDown(Part(FID_MENU)), NULLHANDLE);
}

// Where a click lands: on the bar, in the open drop-down (both by the
// item's text), or in the middle of the client.
struct Click {
    // DropDown names no window yet: the handle is looked up when the click is made.
    enum Where { Bar, DropDown, Client } where;
    // Null for Client, whose click goes by position and does not read the text.
    const char* text;
};

struct MouseCase {
    const char* name;
    std::vector<Click> clicks;
    std::vector<USHORT> commands;
    bool dropDownOpen;
    // Counts button presses the client received, not the clicks aimed at it. With File open, the
    // first click on the client merely closes the menu, so two such clicks give 1.
    int clientClicks;
};

const MouseCase kMouseCases[] = {
    {"ClickBarThenItem", {{Click::Bar, "File"}, {Click::DropDown, "Install..."}}, {101}, false, 0},
    {"ClickBarItemWithoutSubmenu", {{Click::Bar, "About"}}, {200}, false, 0},
    {"ClickDisabledItemKeepsTheMenuOpen",
     {{Click::Bar, "File"}, {Click::DropDown, "Options"}},
     {},
     true,
     0},
    {"ClickOutsideClosesWithoutCommand",
     {{Click::Bar, "File"}, {Click::Client, nullptr}},
     {},
     false,
     0},
    {"SecondClickOnTheBarItemCloses", {{Click::Bar, "File"}, {Click::Bar, "File"}}, {}, false, 0},
    {"ClientClicksOnceTheMenuIsClosed",
     {{Click::Bar, "File"}, {Click::Client, nullptr}, {Click::Client, nullptr}},
     {},
     false,
     1},
};

class MenuMouse : public FrameTest, public ::testing::WithParamInterface<MouseCase> {};

TEST_P(MenuMouse, ChooseByMouse) {
    const MouseCase& c = GetParam();
    ASSERT_NE(CreateMain(), NULLHANDLE);
    HWND menu = Part(FID_MENU);
    std::vector<std::function<void()>> steps;
    for (const Click& click : c.clicks) {
        // The click is captured by value because the step outlives this loop iteration.
        steps.push_back([this, menu, click] {
            if (click.where == Click::Client) {
                SWP s = PosOf(client);
                pm::InjectClick(client, s.cx / 2, s.cy / 2);
                return;
            }
            // The drop-down exists once an earlier click has opened it, so it has to be found
            // here, when the step runs, and not while the steps are being built.
            HWND target = click.where == Click::Bar ? menu : OpenDropDown(menu);
            // A failed ASSERT leaves this lambda and not the test; the steps behind it still run
            // and the checks after Run still report.
            ASSERT_NE(target, NULLHANDLE) << "no drop-down open for " << click.text;
            // The spot comes from where the text is really painted, so the test needs no knowledge
            // of item heights or widths.
            POINTL spot = TextSpot(target, click.text);
            pm::InjectClick(target, spot.x, spot.y);
        });
    }
    bool open = false;
    steps.push_back([&] { open = OpenDropDown(menu) != NULLHANDLE; });
    Run(steps);

    EXPECT_EQ(clientLog.commands, MenuCommands(c.commands, TRUE));
    EXPECT_EQ(open, c.dropDownOpen);
    EXPECT_EQ(clientLog.clicks, c.clientClicks);
}

INSTANTIATE_TEST_SUITE_P(Clicks, MenuMouse, ::testing::ValuesIn(kMouseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// After Esc closed the drop-down the bar keeps the keyboard; a click
// elsewhere ends that and still does what it was meant to, the first time.
TEST_F(FrameTest, AClickAfterEscReachesTheWindowUnderIt) {
    for (bool onMaxButton : {false, true}) {
        // SetUp runs once for both rounds, so the log is cleared here, or clicks from the first
        // round would count in the second.
        clientLog = ClientLog{};
        ASSERT_NE(CreateMain(), NULLHANDLE);
        Run({[] { pm::InjectChar('f', KC_ALT); }, [] { pm::InjectKey(VK_ESC); },
             [&] {
                 HWND target = onMaxButton ? Part(FID_MINMAX) : client;
                 SWP s = PosOf(target);
                 // The min/max part holds two buttons side by side; three quarters of its width is
                 // the middle of the right one, maximise.
                 pm::InjectClick(target, onMaxButton ? s.cx * 3 / 4 : s.cx / 2, s.cy / 2);
             }});
        SWP now = PosOf(frame);
        // The width is enough to tell the two outcomes apart: a maximised frame is as wide as the
        // screen.
        bool maximised = now.cx == WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
        EXPECT_EQ(maximised, onMaxButton);
        // The click must have one effect, not two: on the button it maximises and the client sees
        // nothing, on the client it is counted once.
        EXPECT_EQ(clientLog.clicks, onMaxButton ? 0 : 1);
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
        EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
        // The next round creates a new frame and overwrites the handle, so this one has to go
        // while it is still known.
        WinDestroyWindow(frame);
    }
}

// The system menu is only its drop-down: Esc leaves it, and the keys are
// the window's again.
TEST_F(FrameTest, EscFromTheSystemMenuGivesTheKeyboardBack) {
    ASSERT_NE(CreateMain(), NULLHANDLE);
    Run({[] { pm::InjectChar(' ', KC_ALT); }, [] { pm::InjectKey(VK_ESC); },
         [] { pm::InjectChar('z'); }});
    EXPECT_EQ(OpenDropDown(Part(FID_SYSMENU)), NULLHANDLE);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
    // The z typed after Esc must arrive, and nothing else: neither Alt+Space nor Esc may leave a
    // character in the log.
    EXPECT_EQ(clientLog.chars, "z");
}

TEST_F(FrameTest, DropDownHangsBelowItsBarItemOnTop) {
    ASSERT_NE(CreateMain(), NULLHANDLE);
    HWND menu = Part(FID_MENU);
    HWND dropDown = NULLHANDLE;
    Run({[] { pm::InjectChar('f', KC_ALT); }, [&] { dropDown = OpenDropDown(menu); }});
    ASSERT_NE(dropDown, NULLHANDLE);
    // With the desktop as parent, the drop-down's position is in desktop coordinates and can be
    // compared with the mapped point below.
    EXPECT_EQ(WinQueryWindow(dropDown, QW_PARENT), HWND_DESKTOP);
    EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), dropDown);
    POINTL barBottom = {0, 0};
    // The origin of a window is its bottom left corner and y grows upwards, so this gives the
    // bar's lower edge on the desktop. The drop-down's top, y + cy, must meet it: with the edge at
    // 300 and a height of 80, y is 220.
    WinMapWindowPoints(menu, HWND_DESKTOP, &barBottom, 1);
    SWP s = PosOf(dropDown);
    EXPECT_EQ(s.y + s.cy, barBottom.y);
    // The separator draws no text, and the tilde that marks a mnemonic is not part of what is
    // drawn.
    EXPECT_EQ(TextsOf(dropDown), (std::vector<std::string>{"Install...", "Options", "Exit"}));
}

TEST_F(FrameTest, ScreenshotWithTheMenuOpen) {
    ASSERT_NE(CreateMain(), NULLHANDLE);
    std::string path = std::string(TEST_OUTPUT_DIR) + "/frame-menu.png";
    // A picture left by an earlier run would satisfy the check for the file at the end.
    std::remove(path.c_str());
    bool written = false;
    Run({[] { pm::InjectChar('f', KC_ALT); }, [] { pm::InjectKey(VK_DOWN); },
         [&] {
             std::filesystem::create_directories(TEST_OUTPUT_DIR);
             written = pm::Screenshot(path.c_str());
         }});
    EXPECT_TRUE(written);
    EXPECT_TRUE(std::ifstream(path).good());
}

}  // namespace
}  // namespace frametest
