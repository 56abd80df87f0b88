// A driver shows the desktop surface somewhere and delivers the user's input.
#pragma once

#include <poll.h>

#include <memory>
#include <optional>
#include <string>

#include "gfx/surface.h"
#include "pm/resources.h"

namespace pm {

// Keys use the VK_* and KC_* codes of pm/win.h.
struct InputEvent {
    enum class Type { None, Key, Char, MouseMove, ButtonDown, ButtonUp, Wheel, Resize, Quit };
    Type type = Type::None;
    unsigned short vkey = 0;    // Key: VK_* code
    unsigned short flags = 0;   // KC_SHIFT, KC_CTRL, KC_ALT
    char ch = 0;                // Char: the character (also a letter pressed with Alt, as Key)
    int x = 0, y = 0;           // mouse position in desktop coordinates, y up
    int button = 1;             // ButtonDown and ButtonUp: 1 left, 2 right
    int wheel = 0;              // Wheel: notches, positive away from the user
    int width = 0, height = 0;  // Resize: the new desktop size
};

// The host's two places for copied text: the clipboard that copy and paste
// use, and the primary selection of X.
enum class Selection { Clipboard, Primary };

class Driver {
  public:
    virtual ~Driver() = default;
    virtual const char* name() const = 0;
    // Shows the dirty part of the desktop.
    virtual void present(const Surface& desktop, const Rect& dirty) = 0;
    // The memory the driver shows, wrapped as a surface of the given size for
    // the desktop to be composed into directly; present() is still called for
    // what changed. An empty surface when the driver has no such memory of
    // that size and pixel layout. The memory holds until the next call.
    virtual Surface frameBuffer(int /*width*/, int /*height*/) { return Surface(); }
    // Shows an area of the frame buffer in one colour without its pixels,
    // which are then neither written nor read there; the next present()
    // takes them up again, less what was shown plain since the last one.
    // False when the driver cannot: the colour is then composed.
    virtual bool showPlain(const Rect& /*area*/, Pixel /*colour*/) { return false; }
    // Whether the memory of frameBuffer() stays the same, and valid, for as
    // long as it is asked for at the same size, so that windows may draw
    // into it between frames.
    virtual bool keepsFrameBuffer() const { return false; }
    // Waits up to timeoutMs (-1: no limit) for input. Returns false when the
    // time ran out or wake() was called; true with the event otherwise.
    virtual bool waitEvent(InputEvent* event, int timeoutMs) = 0;
    // Makes a waiting waitEvent return; safe from any thread.
    virtual void wake() = 0;
    virtual void setTitle(const std::string& title) = 0;
    // The program's icon, for the host's task bar; drivers without one ignore it.
    virtual void setIcon(const ICONTEMPLATE& /*icon*/) {}
    // Hands a text (Latin-1) to the host's selection, for other programs to
    // paste. False when the host has no such selection.
    virtual bool setSelectionText(Selection /*which*/, const std::string& /*text*/) {
        return false;
    }
    // The host selection's text, in Latin-1; nullopt when the host has no
    // such selection, empty when it holds no text.
    virtual std::optional<std::string> selectionText(Selection /*which*/) { return std::nullopt; }

    // Descriptors that end the next waits as input does (the accessibility
    // bridge's bus); a wait fills in their revents. count 0: none.
    void watch(pollfd* fds, int count) {
        watched_ = fds;
        watchedCount_ = count;
    }

  protected:
    // poll() over the driver's own descriptors and the watched ones, whose
    // revents are then filled in.
    int pollAlsoWatched(pollfd* own, int ownCount, int timeoutMs);
    bool watchedReady() const;
    int watchedCount() const { return watchedCount_; }

  private:
    pollfd* watched_ = nullptr;
    int watchedCount_ = 0;
};

// Chooses by PM_DRIVER ("x11", "sdl" or "headless"); otherwise the X11
// driver when DISPLAY is set (SDL2 when it cannot serve that display),
// SDL2 for Wayland alone, headless when PM_SCRIPT is set. *width and
// *height are the desktop size asked for; a display driver makes it smaller
// when its window would not fit on the screen. scale is as PM_SCALE gives
// it (0: the display's density decides). Returns null with a one-line
// message in *error when nothing applies or the driver cannot start.
std::unique_ptr<Driver> CreateDriver(int* width, int* height, int scale, std::string* error);

}  // namespace pm
