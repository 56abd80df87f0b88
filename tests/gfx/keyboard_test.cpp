// Keys through an xkbcommon keymap as the X11 driver reads them: what each
// press becomes, and dead keys composed through the locale's table.
#include "drivers/keyboard.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "pm/win.h"

namespace {

using pm::InputEvent;
using pm::Keyboard;

// Evdev key numbers plus 8, as X numbers them.
enum Key : xkb_keycode_t {
    // For example, Esc is 1 for evdev and so 9 here, and A is 30 and so 38.
    kEsc = 9,
    k1 = 10,
    kTab = 23,
    kE = 26,
    kEnter = 36,
    kCtrl = 37,
    kA = 38,
    kF = 41,
    kApostrophe = 48,
    kShift = 50,
    kAlt = 64,
    kSpace = 65,
    kF1 = 67,
    kF11 = 95,
    kF12 = 96,
    kKeypadEnter = 104,
};

// A keyboard on a keymap compiled from its names, with keys held down as a
// person would hold them.
class KeyboardOn {
  public:
    // The keymap is compiled in the keyboard's own context. If that fails, use() is not called and
    // ready() reports false, so tests check ready() before pressing anything.
    explicit KeyboardOn(const char* layout, const char* variant = "") : keyboard_("C") {
        xkb_rule_names names{"evdev", "pc105", layout, variant, nullptr};
        xkb_keymap* keymap =
            xkb_keymap_new_from_names(keyboard_.context(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
        if (keymap) {
            keyboard_.use(keymap, xkb_state_new(keymap));
        }
    }

    bool ready() const { return keyboard_.state() != nullptr; }

    // Presses key with the modifiers held, and lets them go again.
    bool press(std::initializer_list<xkb_keycode_t> held, xkb_keycode_t key, InputEvent* out) {
        // Modifiers go straight into the xkb state and bypass Keyboard::press, so the call below
        // sees nothing but the key under test.
        for (xkb_keycode_t k : held) {
            xkb_state_update_key(keyboard_.state(), k, XKB_KEY_DOWN);
        }
        bool got = keyboard_.press(key, out);
        // Released before returning, so that the next press on the same keyboard starts with no
        // modifier down.
        for (xkb_keycode_t k : held) {
            xkb_state_update_key(keyboard_.state(), k, XKB_KEY_UP);
        }
        return got;
    }

    // Lets a test ask whether the compose table has been loaded.
    Keyboard& keyboard() { return keyboard_; }

  private:
    Keyboard keyboard_;
};

// One press and the event it must become. A vkey of 0 stands for no virtual key and a ch of 0 for
// no character.
struct PressCase {
    const char* name;
    std::initializer_list<xkb_keycode_t> held;
    xkb_keycode_t key;
    InputEvent::Type type;
    unsigned short vkey;
    unsigned short flags;
    char ch;
};

TEST(Keyboard, TurnsPressesIntoKeysAndCharacters) {
    using T = InputEvent::Type;
    // Ctrl and Alt turn a character into a Key event that carries the unshifted letter:
    // Ctrl+Shift+A gives 'a' with both flags, while Shift+A gives the Char 'A'. Space is a Key
    // event too, yet carries both VK_SPACE and its character. The two Enter keys have different
    // virtual keys.
    const PressCase cases[] = {
        {"letter", {}, kA, T::Char, 0, 0, 'a'},
        {"Shift+letter", {kShift}, kA, T::Char, 0, KC_SHIFT, 'A'},
        {"Shift+digit", {kShift}, k1, T::Char, 0, KC_SHIFT, '!'},
        {"Ctrl+letter", {kCtrl}, kA, T::Key, 0, KC_CTRL, 'a'},
        {"Ctrl+Shift+letter", {kCtrl, kShift}, kA, T::Key, 0, KC_CTRL | KC_SHIFT, 'a'},
        {"Alt+letter", {kAlt}, kF, T::Key, 0, KC_ALT, 'f'},
        {"Alt+digit", {kAlt}, k1, T::Key, 0, KC_ALT, '1'},
        {"Tab", {}, kTab, T::Key, VK_TAB, 0, 0},
        {"Shift+Tab", {kShift}, kTab, T::Key, VK_BACKTAB, KC_SHIFT, 0},
        {"Enter", {}, kEnter, T::Key, VK_NEWLINE, 0, 0},
        {"keypad Enter", {}, kKeypadEnter, T::Key, VK_ENTER, 0, 0},
        {"Esc", {}, kEsc, T::Key, VK_ESC, 0, 0},
        {"Space", {}, kSpace, T::Key, VK_SPACE, 0, ' '},
        {"F1", {}, kF1, T::Key, VK_F1, 0, 0},
        {"F11", {}, kF11, T::Key, VK_F11, 0, 0},
        {"Ctrl+F12", {kCtrl}, kF12, T::Key, VK_F12, KC_CTRL, 0},
    };
    // One keyboard serves all cases, so a modifier left down by one would show up in the flags of
    // the next.
    KeyboardOn us("us");
    ASSERT_TRUE(us.ready()) << "no keymap: is xkb-data installed?";
    for (const PressCase& c : cases) {
        InputEvent e;
        ASSERT_TRUE(us.press(c.held, c.key, &e)) << c.name;
        EXPECT_EQ(e.type, c.type) << c.name;
        EXPECT_EQ(e.vkey, c.vkey) << c.name;
        EXPECT_EQ(e.flags, c.flags) << c.name;
        EXPECT_EQ(e.ch, c.ch) << c.name;
    }
}

TEST(Keyboard, ModifiersAloneGiveNothing) {
    KeyboardOn us("us");
    ASSERT_TRUE(us.ready());
    for (xkb_keycode_t modifier : {kShift, kCtrl, kAlt}) {
        InputEvent e;
        // The press changes no text and has no key of its own to report, so press returns false.
        EXPECT_FALSE(us.press({}, modifier, &e)) << modifier;
    }
}

// The key that follows the dead one, and the Latin-1 character the two must give. ch is unsigned
// because the accented letters lie above 127.
struct ComposeCase {
    const char* name;
    std::initializer_list<xkb_keycode_t> held;
    xkb_keycode_t key;
    unsigned char ch;
    unsigned short flags;
};

// The apostrophe is a dead acute on this layout.
TEST(Keyboard, DeadKeysComposeWithTheNextKey) {
    KeyboardOn intl("us", "intl");
    ASSERT_TRUE(intl.ready());
    InputEvent e;
    ASSERT_TRUE(intl.press({}, kA, &e));
    // An ordinary key must not load the table; that waits until a dead key is pressed.
    EXPECT_FALSE(intl.keyboard().composeLoaded()) << "the table is loaded before a dead key";

    // 0xE9 is e acute and 0xC9 is E acute. A space after the dead key gives the bare apostrophe.
    const ComposeCase cases[] = {
        {"e", {}, kE, 0xE9, 0},
        {"Shift+e", {kShift}, kE, 0xC9, KC_SHIFT},
        {"Space", {}, kSpace, '\'', 0},
    };
    for (const ComposeCase& c : cases) {
        // The dead key by itself yields no event; it is held back until the next press completes
        // it.
        EXPECT_FALSE(intl.press({}, kApostrophe, &e)) << c.name;
        ASSERT_TRUE(intl.press(c.held, c.key, &e)) << c.name;
        EXPECT_EQ(e.type, InputEvent::Type::Char) << c.name;
        // The cast keeps codes above 127 positive; as a signed char, 0xE9 would be -23 and the
        // comparison would fail.
        EXPECT_EQ(static_cast<unsigned char>(e.ch), c.ch) << c.name;
        EXPECT_EQ(e.flags, c.flags) << c.name;
    }
    EXPECT_TRUE(intl.keyboard().composeLoaded());
    // Composing must be over after the last case, so a plain A is an 'a' again and not an accented
    // one.
    ASSERT_TRUE(intl.press({}, kA, &e));
    EXPECT_EQ(e.ch, 'a') << "a key after a composed one";
}

}  // namespace
