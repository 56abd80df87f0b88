// The X driver's side of the clipboard: owning CLIPBOARD and PRIMARY for
// the texts copied here, answering other programs' requests for them, and
// asking the owner of either for its text.
#pragma once

#include <xcb/xcb.h>

#include <functional>
#include <optional>
#include <string>

#include "drivers/driver.h"

namespace pm {

class X11Selections {
  public:
    explicit X11Selections(xcb_connection_t* c) : connection_(c) {}

    // Takes the selection for the window, with this Latin-1 text.
    void set(xcb_window_t window, Selection which, const std::string& text);
    // The selection's text in Latin-1: ours, or asked of its owner, waiting
    // at most half a second; other events read meanwhile go to `other`.
    std::string text(xcb_window_t window, Selection which,
                     const std::function<void(const xcb_generic_event_t*)>& other);
    // Answers SelectionRequest and notes SelectionClear; true for those
    // and for a SelectionNotify that came too late.
    bool handle(const xcb_generic_event_t* e);

  private:
    enum Name { kClipboard, kTargets, kUtf8String, kText, kProperty, kIncr, kNames };
    void internAtoms();
    xcb_atom_t selectionAtom(Selection which);
    int indexOf(xcb_atom_t selection) const;
    void answer(const xcb_selection_request_event_t& r);
    bool put(const xcb_selection_request_event_t& r, xcb_atom_t property);
    std::optional<xcb_atom_t> waitForNotify(
        xcb_window_t window, const std::function<void(const xcb_generic_event_t*)>& other);
    std::string readProperty(xcb_window_t window);

    xcb_connection_t* connection_;
    bool interned_ = false;
    xcb_atom_t atoms_[kNames] = {};
    std::optional<std::string> owned_[2];  // Clipboard, Primary
};

}  // namespace pm
