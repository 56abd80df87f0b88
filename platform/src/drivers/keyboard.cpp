/*
 * Turns one key press into at most one InputEvent. press() reads the keysym and modifiers from the
 * xkb state and offers the keysym to compose() first; what that leaves alone is tried as a virtual
 * key, then as a shortcut character, then as plain text. Until use() has supplied a state, press()
 * gives nothing. The compose state lasts between presses, so the result for a key can depend on
 * the ones before it.
 */
#include "drivers/keyboard.h"

#include <cstdlib>
#include <utility>

#include "drivers/latin1.h"
#include "pm/win.h"

namespace pm {

namespace {

struct KeyMapping {
    xkb_keysym_t sym;
    unsigned short vkey;
};

// Shift+Tab arrives as a keysym of its own, ISO_Left_Tab. Keypad digits have no entry, so with Num
// Lock on they become text.
const KeyMapping kKeys[] = {
    {XKB_KEY_Tab, VK_TAB},
    {XKB_KEY_ISO_Left_Tab, VK_BACKTAB},
    {XKB_KEY_Return, VK_NEWLINE},
    {XKB_KEY_KP_Enter, VK_ENTER},
    {XKB_KEY_Escape, VK_ESC},
    {XKB_KEY_space, VK_SPACE},
    {XKB_KEY_BackSpace, VK_BACKSPACE},
    {XKB_KEY_Delete, VK_DELETE},
    {XKB_KEY_Insert, VK_INSERT},
    {XKB_KEY_Left, VK_LEFT},
    {XKB_KEY_Right, VK_RIGHT},
    {XKB_KEY_Up, VK_UP},
    {XKB_KEY_Down, VK_DOWN},
    {XKB_KEY_Home, VK_HOME},
    {XKB_KEY_End, VK_END},
    {XKB_KEY_Prior, VK_PAGEUP},
    {XKB_KEY_Next, VK_PAGEDOWN},
    {XKB_KEY_KP_Delete, VK_DELETE},
    {XKB_KEY_KP_Insert, VK_INSERT},
    {XKB_KEY_KP_Left, VK_LEFT},
    {XKB_KEY_KP_Right, VK_RIGHT},
    {XKB_KEY_KP_Up, VK_UP},
    {XKB_KEY_KP_Down, VK_DOWN},
    {XKB_KEY_KP_Home, VK_HOME},
    {XKB_KEY_KP_End, VK_END},
    {XKB_KEY_KP_Prior, VK_PAGEUP},
    {XKB_KEY_KP_Next, VK_PAGEDOWN},
};

// Counts on the virtual keys from VK_F1 on being consecutive: F3 gives VK_F1 + 2. 0 means no
// virtual key.
unsigned short VirtualKey(xkb_keysym_t sym) {
    if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F12) {
        return (unsigned short)(VK_F1 + (sym - XKB_KEY_F1));
    }
    for (const KeyMapping& k : kKeys) {
        if (k.sym == sym) {
            return k.vkey;
        }
    }
    return 0;
}

bool StartsCompose(xkb_keysym_t sym) {
    return sym == XKB_KEY_Multi_key ||
           (sym >= XKB_KEY_dead_grave && sym <= XKB_KEY_dead_longsolidusoverlay);
}

// The letter or digit of a key pressed with Ctrl or Alt, lower case, as the
// window procedures expect for mnemonics and shortcuts; 0 for other keys.
char ShortcutCharacter(xkb_keysym_t sym) {
    uint32_t code = xkb_keysym_to_utf32(sym);
    if (code >= 'A' && code <= 'Z') {
        return char(code - 'A' + 'a');
    }
    if ((code >= 'a' && code <= 'z') || (code >= '0' && code <= '9')) {
        return char(code);
    }
    return 0;
}

std::string TextOf(xkb_keysym_t sym) {
    char utf8[8] = {};
    xkb_keysym_to_utf8(sym, utf8, sizeof utf8);
    return Latin1FromUtf8(utf8);
}

}  // namespace

Keyboard::Keyboard(std::string locale)
    : locale_(std::move(locale)), context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {}

Keyboard::~Keyboard() {
    xkb_compose_state_unref(composeState_);
    xkb_compose_table_unref(composeTable_);
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
}

// Keeps the caller's references without adding its own, so the caller must not unref them. The old
// ones are released first: passing the pointers already held needs a fresh reference.
void Keyboard::use(xkb_keymap* keymap, xkb_state* state) {
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    keymap_ = keymap;
    state_ = state;
}

std::string Keyboard::LocaleFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            return value;
        }
    }
    return "C";
}

void Keyboard::loadCompose() {
    // Set before the attempt, so a locale without a table is not searched for again at each dead
    // key.
    composeTried_ = true;
    std::string locale = locale_ == "C" || locale_ == "POSIX" ? "C.UTF-8" : locale_;
    composeTable_ =
        xkb_compose_table_new_from_locale(context_, locale.c_str(), XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (composeTable_) {
        composeState_ = xkb_compose_state_new(composeTable_, XKB_COMPOSE_STATE_NO_FLAGS);
    }
}

// No leaves the key to press(), Swallowed ends it without input, and only Yes writes *text. With a
// usual table, dead_acute is Swallowed and a following e gives Yes with "é".
Keyboard::Composed Keyboard::compose(xkb_keysym_t sym, std::string* text) {
    if (!composeState_) {
        if (composeTried_ || !StartsCompose(sym)) {
            return Composed::No;
        }
        loadCompose();
        if (!composeState_) {
            return Composed::No;
        }
    }
    // Modifier keysyms are ignored and leave a sequence as it was, so Shift can be pressed between
    // a dead key and its letter.
    if (xkb_compose_state_feed(composeState_, sym) == XKB_COMPOSE_FEED_IGNORED) {
        return Composed::No;
    }
    switch (xkb_compose_state_get_status(composeState_)) {
        case XKB_COMPOSE_COMPOSING:
            return Composed::Swallowed;
        case XKB_COMPOSE_COMPOSED: {
            char utf8[64] = {};
            xkb_compose_state_get_utf8(composeState_, utf8, sizeof utf8);
            *text = Latin1FromUtf8(utf8);
            xkb_compose_state_reset(composeState_);
            return Composed::Yes;
        }
        // The key that breaks a sequence is lost along with the dead key before it.
        case XKB_COMPOSE_CANCELLED:
            xkb_compose_state_reset(composeState_);
            return Composed::Swallowed;
        case XKB_COMPOSE_NOTHING:
            break;
    }
    return Composed::No;
}

unsigned short Keyboard::modifiers() const {
    struct {
        const char* name;
        unsigned short flag;
    } const kModifiers[] = {
        {XKB_MOD_NAME_SHIFT, KC_SHIFT}, {XKB_MOD_NAME_CTRL, KC_CTRL}, {XKB_MOD_NAME_ALT, KC_ALT}};
    unsigned short flags = 0;
    for (const auto& m : kModifiers) {
        // The result is negative when the keymap lacks the modifier, so a plain truth test would
        // report it as held.
        if (xkb_state_mod_name_is_active(state_, m.name, XKB_STATE_MODS_EFFECTIVE) > 0) {
            flags |= m.flag;
        }
    }
    return flags;
}

// Ctrl or Alt with a letter or digit is a shortcut carrying that character;
// otherwise only Shift goes with a character, since Ctrl+Alt is also how
// some layouts type plain ones.
bool Keyboard::press(xkb_keycode_t key, InputEvent* out) {
    if (!state_) {
        return false;
    }
    xkb_keysym_t sym = xkb_state_key_get_one_sym(state_, key);
    unsigned short flags = modifiers();
    std::string text;
    // Comes before the virtual keys, so that Space after a dead key can give the bare accent
    // instead of VK_SPACE.
    Composed composed = compose(sym, &text);
    if (composed == Composed::Swallowed) {
        return false;
    }
    *out = InputEvent{};
    out->flags = flags;
    if (composed == Composed::No) {
        out->vkey = VirtualKey(sym);
        if (out->vkey == VK_SPACE) {
            out->ch = ' ';
        } else if (!out->vkey && (flags & (KC_CTRL | KC_ALT))) {
            // Ctrl+A becomes a Key event with ch 'a'. If Ctrl+Alt yields '@', this gives 0 and the
            // key goes on as text.
            out->ch = ShortcutCharacter(sym);
        }
        if (out->vkey || out->ch) {
            out->type = InputEvent::Type::Key;
            return true;
        }
        text = TextOf(sym);
    }
    // Also reached by a composed character outside Latin-1. By now *out has been overwritten, even
    // though the result is false.
    if (text.empty()) {
        return false;
    }
    out->type = InputEvent::Type::Char;
    out->ch = text[0];
    out->flags = flags & KC_SHIFT;
    return true;
}

}  // namespace pm
