// Key presses read through an xkbcommon keymap, turned into the window
// system's input: virtual keys, characters and the Shift, Ctrl and Alt
// flags. Dead keys and the compose key go through the locale's compose
// table, which is a large file to parse: it is loaded the first time such
// a key is pressed.
#pragma once

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <string>

#include "drivers/driver.h"

namespace pm {

class Keyboard {
  public:
    // The compose table is the one of this locale (as in LC_ALL, LC_CTYPE
    // or LANG); "C" and "POSIX" use the UTF-8 one.
    explicit Keyboard(std::string locale);
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    xkb_context* context() const { return context_; }
    // Takes the keymap and its state over; the host keeps the state current.
    // A dead key pressed before still composes with the next key.
    void use(xkb_keymap* keymap, xkb_state* state);
    xkb_state* state() const { return state_; }

    // A key went down. False when it gives nothing: a modifier, a dead key
    // waiting for the next one, a key without a meaning here.
    bool press(xkb_keycode_t key, InputEvent* out);

    bool composeLoaded() const { return composeTable_ != nullptr; }

    // The locale the environment names for characters.
    static std::string LocaleFromEnvironment();

  private:
    enum class Composed { No, Swallowed, Yes };
    Composed compose(xkb_keysym_t sym, std::string* text);
    void loadCompose();
    unsigned short modifiers() const;

    std::string locale_;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    xkb_compose_table* composeTable_ = nullptr;
    xkb_compose_state* composeState_ = nullptr;
    bool composeTried_ = false;
};

}  // namespace pm
