/*
 * Feeds keys, clicks, moves and wheel turns into the window system and checks which window gets
 * which message. The fixture puts two children, both owned by their parent, into one top-level
 * window and empties the message log. A typical test sets focus, activation or capture, injects
 * input, pumps, and reads what the probes logged. Unused keys go up the owners and wheel turns up
 * the parents, with mouse positions translated for the receiver. Changes of focus and activation
 * take effect at once, without pumping.
 */
#include "support.h"
#include "win/core.h"

namespace {

class InputTest : public WinTest {
  protected:
    void SetUp() override {
        WinTest::SetUp();
        top = Probe(HWND_DESKTOP, 100, 100, 200, 150, CLR_RED);
        // The children lie at 10, 10 and 100, 10 in the top window, 90 pixels apart; the checks of
        // translated positions count on this.
        first = Probe(top, 10, 10, 50, 30, CLR_GREEN, 1, top);
        second = Probe(top, 100, 10, 50, 30, CLR_BLUE, 2, top);
        Pump();
        // What creation and painting logged must not enter the counts the tests make.
        ClearLog();
    }

    HWND top = NULLHANDLE, first = NULLHANDLE, second = NULLHANDLE;
};

TEST_F(InputTest, FocusChangeTellsBothWindowsAndActivatesTheTopLevel) {
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, first));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), top);
    ASSERT_EQ(Messages(top, WM_ACTIVATE).size(), 1u);
    EXPECT_EQ(SHORT1FROMMP(Messages(top, WM_ACTIVATE)[0].mp1), TRUE);
    ClearLog();
    WinSetFocus(HWND_DESKTOP, second);
    // mp1 names the other window of the change and mp2 tells whether the receiver gains the focus,
    // so the two messages mirror each other.
    auto lost = Messages(first, WM_SETFOCUS);
    auto gained = Messages(second, WM_SETFOCUS);
    ASSERT_EQ(lost.size(), 1u);
    ASSERT_EQ(gained.size(), 1u);
    EXPECT_EQ(HWNDFROMMP(lost[0].mp1), second);
    EXPECT_EQ(SHORT1FROMMP(lost[0].mp2), FALSE);
    EXPECT_EQ(HWNDFROMMP(gained[0].mp1), first);
    EXPECT_EQ(SHORT1FROMMP(gained[0].mp2), TRUE);
    EXPECT_TRUE(Messages(top, WM_ACTIVATE).empty());  // already active
}

// One key to inject and the WM_CHAR it must become. virtualKey chooses between vk, sent by
// InjectKey, and ch, sent by InjectChar; the one not chosen is ignored.
struct KeyCase {
    const char* name;
    bool virtualKey;
    USHORT vk;
    char ch;
    USHORT flags;
    USHORT expectFlags;
    char expectCh;
    USHORT expectVk;
};

TEST_F(InputTest, KeysReachTheFocusWindowAsChars) {
    const KeyCase cases[] = {
        {"tab", true, VK_TAB, 0, 0, KC_VIRTUALKEY, 0, VK_TAB},
        {"shift tab", true, VK_TAB, 0, KC_SHIFT, KC_VIRTUALKEY | KC_SHIFT, 0, VK_BACKTAB},
        {"enter", true, VK_NEWLINE, 0, 0, KC_VIRTUALKEY, 0, VK_NEWLINE},
        {"space key", true, VK_SPACE, 0, 0, KC_VIRTUALKEY | KC_CHAR, ' ', VK_SPACE},
        {"letter", false, 0, 'q', 0, KC_CHAR, 'q', 0},
        {"alt letter", false, 0, 'f', KC_ALT, KC_CHAR | KC_ALT, 'f', 0},
    };
    gProbesEatKeys = true;
    WinSetFocus(HWND_DESKTOP, second);
    // Two cases gain something on the way: Tab with Shift arrives as VK_BACKTAB, and the space key
    // carries both its virtual key and the character.
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLog();
        if (c.virtualKey) {
            pm::InjectKey(c.vk, c.flags);
        } else {
            pm::InjectChar(c.ch, c.flags);
        }
        Pump();
        auto chars = Messages(second, WM_CHAR);
        ASSERT_EQ(chars.size(), 1u);
        EXPECT_EQ(SHORT1FROMMP(chars[0].mp1), c.expectFlags);
        EXPECT_EQ(CHAR1FROMMP(chars[0].mp2), static_cast<unsigned char>(c.expectCh));
        EXPECT_EQ(SHORT2FROMMP(chars[0].mp2), c.expectVk);
        EXPECT_TRUE(Messages(first, WM_CHAR).empty());
    }
}

TEST_F(InputTest, UnusedKeysTravelToTheOwner) {
    WinSetFocus(HWND_DESKTOP, first);
    pm::InjectKey(VK_ESC);
    Pump();
    ASSERT_EQ(Messages(first, WM_CHAR).size(), 1u);
    ASSERT_EQ(Messages(top, WM_CHAR).size(), 1u);  // passed on by WinDefWindowProc
    EXPECT_EQ(SHORT2FROMMP(Messages(top, WM_CHAR)[0].mp2), VK_ESC);
}

// first is owned by top; an owner that would make the chain come round is
// refused, and keys still end after one trip up the owners.
TEST_F(InputTest, AnOwnerCycleIsRefused) {
    // The chain is now second, first, top. Making second the owner of top would close it into a
    // ring, and a key that no window uses would travel round it without end.
    ASSERT_TRUE(WinSetOwner(second, first));
    EXPECT_FALSE(WinSetOwner(top, second)) << "top owns first, which owns second";
    EXPECT_FALSE(WinSetOwner(first, first));
    EXPECT_FALSE(WinSetOwner(top, top));
    EXPECT_EQ(WinQueryWindow(top, QW_OWNER), NULLHANDLE);
    EXPECT_EQ(WinQueryWindow(first, QW_OWNER), top);
    EXPECT_TRUE(WinSetOwner(second, top)) << "not a cycle";
    WinSetFocus(HWND_DESKTOP, second);
    pm::InjectKey(VK_ESC);
    Pump();
    EXPECT_EQ(Messages(top, WM_CHAR).size(), 1u);
}

TEST_F(InputTest, KeysGoToTheActiveWindowWhenNothingHasTheFocus) {
    WinSetActiveWindow(HWND_DESKTOP, top);
    WinSetFocus(HWND_DESKTOP, NULLHANDLE);
    pm::InjectChar('x');
    Pump();
    EXPECT_EQ(Messages(top, WM_CHAR).size(), 1u);
}

TEST_F(InputTest, ClickGoesToTheWindowUnderThePointerInItsCoordinates) {
    pm::InjectClick(second, 7, 9);
    Pump();
    auto downs = Messages(second, WM_BUTTON1DOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(SHORT1FROMMP(downs[0].mp1), 7);
    EXPECT_EQ(SHORT2FROMMP(downs[0].mp1), 9);
    EXPECT_EQ(Messages(second, WM_BUTTON1UP).size(), 1u);
    EXPECT_TRUE(Messages(top, WM_BUTTON1DOWN).empty());
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), top);
}

TEST_F(InputTest, ClickRaisesItsTopLevelWindow) {
    HWND other = Probe(HWND_DESKTOP, 150, 150, 200, 150, CLR_YELLOW);
    Pump();
    // The point 160, 160 lies in both windows, at 60, 60 in the top one and clear of its children,
    // so its colour tells which window is in front. The click at 5, 5 hits desktop point 105, 105,
    // which the yellow window, starting at 150, does not cover.
    EXPECT_EQ(pm::WindowPixel(HWND_DESKTOP, 160, 160), 0xFFFF00u);
    pm::InjectClick(top, 5, 5);
    Pump();
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), top);
    EXPECT_EQ(pm::WindowPixel(HWND_DESKTOP, 160, 160), 0xFF0000u);
    EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), top);
    EXPECT_NE(WinQueryWindow(HWND_DESKTOP, QW_TOP), other);
}

TEST_F(InputTest, DisabledChildPassesClicksToItsParent) {
    WinEnableWindow(first, FALSE);
    pm::InjectClick(first, 5, 5);
    Pump();
    EXPECT_TRUE(Messages(first, WM_BUTTON1DOWN).empty());
    auto downs = Messages(top, WM_BUTTON1DOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(SHORT1FROMMP(downs[0].mp1), 15);  // parent coordinates
}

TEST_F(InputTest, ClickOnADisabledOwnerActivatesItsDialog) {
    HWND dialog = Probe(HWND_DESKTOP, 400, 300, 100, 100, CLR_CYAN, 0, top);
    WinSetActiveWindow(HWND_DESKTOP, dialog);
    WinEnableWindow(top, FALSE);
    // Makes the disabled owner active, so that the click has to hand activation back to the
    // dialog.
    WinSetActiveWindow(HWND_DESKTOP, top);
    ASSERT_EQ(WinQueryActiveWindow(HWND_DESKTOP), top);
    ClearLog();
    pm::InjectClick(top, 50, 50);
    Pump();
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), dialog);
    EXPECT_TRUE(Messages(top, WM_BUTTON1DOWN).empty());
    EXPECT_TRUE(Messages(first, WM_BUTTON1DOWN).empty());
}

TEST_F(InputTest, CaptureTakesMouseMessagesFromEverywhere) {
    WinSetCapture(HWND_DESKTOP, first);
    pm::InjectMouseMove(second, 1, 2);
    pm::InjectClick(second, 1, 2);
    Pump();
    EXPECT_TRUE(Messages(second, WM_MOUSEMOVE).empty());
    EXPECT_TRUE(Messages(second, WM_BUTTON1DOWN).empty());
    auto moves = Messages(first, WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(SHORT1FROMMP(moves[0].mp1), 91);  // second lies 90 pixels to the right
    WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    pm::InjectClick(second, 1, 2);
    Pump();
    EXPECT_EQ(Messages(second, WM_BUTTON1DOWN).size(), 1u);
}

TEST_F(InputTest, WheelTravelsUpToTheParent) {
    pm::InjectWheel(first, 3, 4, -2);
    Pump();
    ASSERT_EQ(Messages(first, WM_MOUSEWHEEL).size(), 1u);
    auto atTop = Messages(top, WM_MOUSEWHEEL);
    ASSERT_EQ(atTop.size(), 1u);
    // SHORT1FROMMP gives an unsigned value, so the cast is needed to get -2 back instead of 65534.
    EXPECT_EQ(SHORT(SHORT1FROMMP(atTop[0].mp2)), -2);
    EXPECT_EQ(SHORT1FROMMP(atTop[0].mp1), 13);
}

TEST_F(InputTest, DestroyingTheFocusWindowMovesFocusAndActivation) {
    HWND dialog = Probe(HWND_DESKTOP, 400, 300, 100, 100, CLR_CYAN, 0, first);
    HWND field = Probe(dialog, 5, 5, 20, 20, CLR_GREEN);
    // The focus has to rest on first before the dialog takes it; that is the place it returns to
    // when the dialog is destroyed.
    WinSetFocus(HWND_DESKTOP, first);
    WinSetFocus(HWND_DESKTOP, field);
    ASSERT_EQ(WinQueryActiveWindow(HWND_DESKTOP), dialog);
    WinDestroyWindow(dialog);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), top);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), first);  // where it was in that window
    WinDestroyWindow(first);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), top);
}

TEST_F(InputTest, HostQuitAsksTheActiveWindowToClose) {
    WinSetActiveWindow(HWND_DESKTOP, top);
    ClearLog();
    pm::InputEvent quit;
    quit.type = pm::InputEvent::Type::Quit;
    pm::QueueInput(quit);
    Pump();
    EXPECT_EQ(Messages(top, WM_CLOSE).size(), 1u);
}

TEST_F(InputTest, SubclassingSeesMessagesFirst) {
    // A lambda with captures cannot become a PFNWP, so both variables are static; seen is set to
    // zero separately because statics outlive one run of the test.
    static PFNWP previous = nullptr;
    static int seen = 0;
    seen = 0;
    previous = WinSubclassWindow(first, [](HWND h, ULONG m, MPARAM a, MPARAM b) -> MRESULT {
        if (m == WM_USER) {
            ++seen;
        }
        // Passing the message on is what lets the probe's own procedure still log it.
        return previous(h, m, a, b);
    });
    ASSERT_NE(previous, nullptr);
    WinSendMsg(first, WM_USER, MPVOID, MPVOID);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(Messages(first, WM_USER).size(), 1u);
}

}  // namespace
