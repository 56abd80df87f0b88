/*
 * Keeps the texts copied here for CLIPBOARD and PRIMARY, serves them to other programs and fetches
 * theirs in return. A text stored by set goes out later, when a request reaches handle and passes
 * through answer to put. In the other direction, text returns the stored copy while the server
 * still names the window as owner. Otherwise it requests a conversion, waits in waitForNotify and
 * collects the result with readProperty. That wait passes unrelated events back through handle, so
 * other programs are still answered meanwhile. Stored text stays Latin-1 and is converted only
 * where UTF-8 is exchanged.
 */
#include "drivers/x11_selections.h"

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "drivers/latin1.h"

namespace pm {

namespace {

constexpr std::chrono::milliseconds kOwnerWait{500};

// xcb allocates replies and events with malloc, so they must be released with free and not delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

}  // namespace

// Asked for when the clipboard is first used, not while the program starts.
void X11Selections::internAtoms() {
    if (interned_) {
        return;
    }
    static const char* const names[kNames] = {"CLIPBOARD", "TARGETS",           "UTF8_STRING",
                                              "TEXT",      "PM_SELECTION_TEXT", "INCR"};
    // All the requests go out before the first reply is read, so the names cost one round trip
    // together instead of one each.
    xcb_intern_atom_cookie_t cookies[kNames];
    for (int i = 0; i < kNames; ++i) {
        cookies[i] = xcb_intern_atom(connection_, 0, uint16_t(std::strlen(names[i])), names[i]);
    }
    for (int i = 0; i < kNames; ++i) {
        Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(connection_, cookies[i], nullptr));
        // A failed reply leaves the atom as None, and since interned_ is set regardless, it is not
        // asked for again.
        atoms_[i] = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    interned_ = true;
}

xcb_atom_t X11Selections::selectionAtom(Selection which) {
    internAtoms();
    return which == Selection::Clipboard ? atoms_[kClipboard] : xcb_atom_t(XCB_ATOM_PRIMARY);
}

int X11Selections::indexOf(xcb_atom_t selection) const {
    if (selection == XCB_ATOM_PRIMARY) {
        return 1;
    }
    // Until the atoms are interned atoms_ holds zeros, so without the interned_ test a selection
    // of None would match CLIPBOARD.
    return interned_ && selection == atoms_[kClipboard] ? 0 : -1;
}

void X11Selections::set(xcb_window_t window, Selection which, const std::string& text) {
    xcb_atom_t selection = selectionAtom(which);
    owned_[indexOf(selection)] = text;
    xcb_set_selection_owner(connection_, window, selection, XCB_CURRENT_TIME);
    xcb_flush(connection_);
}

// The text goes whole into one property: a text larger than one request
// can carry is refused rather than sent in pieces.
bool X11Selections::put(const xcb_selection_request_event_t& r, xcb_atom_t property) {
    int index = indexOf(r.selection);
    if (index < 0 || !owned_[index]) {
        return false;
    }
    if (r.target == atoms_[kTargets]) {
        xcb_atom_t targets[] = {atoms_[kTargets], atoms_[kUtf8String], XCB_ATOM_STRING,
                                atoms_[kText]};
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, r.requestor, property,
                            XCB_ATOM_ATOM, 32, 4, targets);
        return true;
    }
    std::string data;
    xcb_atom_t type;
    if (r.target == XCB_ATOM_STRING) {
        data = *owned_[index];
        type = XCB_ATOM_STRING;
    } else if (r.target == atoms_[kUtf8String] || r.target == atoms_[kText]) {
        // Latin-1 characters above 0x7F take two bytes in UTF-8, so the size can only be checked
        // after this conversion.
        data = Utf8FromLatin1(*owned_[index]);
        type = atoms_[kUtf8String];
    } else {
        return false;
    }
    // The server gives its limit in four-byte units, and 64 bytes are kept back for the request's
    // own fields. A limit of 65535 units leaves 65535 * 4 - 64 = 262076 bytes for text.
    size_t room = size_t(xcb_get_maximum_request_length(connection_)) * 4 - 64;
    if (data.size() > room) {
        return false;
    }
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, r.requestor, property, type, 8,
                        uint32_t(data.size()), data.data());
    return true;
}

void X11Selections::answer(const xcb_selection_request_event_t& r) {
    // A requestor that names no property wants the target's own name used.
    xcb_atom_t property = r.property == XCB_ATOM_NONE ? r.target : r.property;
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = r.time;
    notify.requestor = r.requestor;
    notify.selection = r.selection;
    notify.target = r.target;
    // put writes the property before the notify event is sent, so the data is in place when the
    // requestor looks. None tells it the request was refused.
    notify.property = put(r, property) ? property : xcb_atom_t(XCB_ATOM_NONE);
    xcb_send_event(connection_, 0, r.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
    xcb_flush(connection_);
}

bool X11Selections::handle(const xcb_generic_event_t* e) {
    // The top bit only marks events sent with SendEvent, as SelectionNotify is, so it is masked
    // off.
    switch (e->response_type & 0x7F) {
        case XCB_SELECTION_REQUEST:
            // put compares the requested target with atoms_, so they must be filled in first.
            internAtoms();
            answer(*reinterpret_cast<const xcb_selection_request_event_t*>(e));
            return true;
        case XCB_SELECTION_CLEAR: {
            int index = indexOf(reinterpret_cast<const xcb_selection_clear_event_t*>(e)->selection);
            if (index >= 0) {
                owned_[index].reset();
            }
            return true;
        }
        case XCB_SELECTION_NOTIFY:
            return true;
    }
    return false;
}

// The property the owner's answer names, or nullopt when it refused or did
// not answer in time. Every other event read meanwhile is handed on.
std::optional<xcb_atom_t> X11Selections::waitForNotify(
    xcb_window_t window, const std::function<void(const xcb_generic_event_t*)>& other) {
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + kOwnerWait;
    while (Clock::now() < deadline) {
        // Events xcb has already read into its queue no longer make the socket readable, so the
        // queue is emptied before poll may sleep.
        while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) {
            Reply<xcb_generic_event_t> event(e);
            if ((e->response_type & 0x7F) == XCB_SELECTION_NOTIFY) {
                auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(e);
                if (n->requestor == window) {
                    return n->property == XCB_ATOM_NONE ? std::nullopt
                                                        : std::optional<xcb_atom_t>(n->property);
                }
            } else if (!handle(e)) {
                other(e);
            }
        }
        if (xcb_connection_has_error(connection_)) {
            return std::nullopt;
        }
        // Rounding up keeps the last fraction of a millisecond from becoming a zero timeout that
        // spins. The clamp to zero matters once the deadline has passed, because poll takes a
        // negative timeout as waiting forever.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
        poll(&fd, 1, int(std::max<long long>(left.count(), 0)));
    }
    return std::nullopt;
}

std::string X11Selections::readProperty(xcb_window_t window) {
    auto cookie =
        xcb_get_property(connection_, 1, window, atoms_[kProperty], XCB_GET_PROPERTY_TYPE_ANY, 0,
                         xcb_get_maximum_request_length(connection_));
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(connection_, cookie, nullptr));
    // An INCR answer announces a transfer in pieces, which is not taken up here; it reads as empty
    // text.
    if (!r || r->format != 8 || r->type == atoms_[kIncr]) {
        return "";
    }
    std::string bytes(static_cast<const char*>(xcb_get_property_value(r.get())),
                      size_t(xcb_get_property_value_length(r.get())));
    if (r->type == XCB_ATOM_STRING) {
        return bytes;
    }
    return r->type == atoms_[kUtf8String] ? Latin1TextFromUtf8(bytes.c_str()) : "";
}

std::string X11Selections::text(xcb_window_t window, Selection which,
                                const std::function<void(const xcb_generic_event_t*)>& other) {
    xcb_atom_t selection = selectionAtom(which);
    std::optional<std::string>& ours = owned_[indexOf(selection)];
    // Another program may have taken the selection since, its SelectionClear
    // not read yet.
    if (ours) {
        Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
            connection_, xcb_get_selection_owner(connection_, selection), nullptr));
        if (owner && owner->owner == window) {
            return *ours;
        }
        ours.reset();
    }
    // STRING is tried when asking for UTF8_STRING brought no property. Once an owner has delivered
    // one, its content is final, even if it reads as empty.
    for (xcb_atom_t target : {atoms_[kUtf8String], xcb_atom_t(XCB_ATOM_STRING)}) {
        xcb_convert_selection(connection_, window, selection, target, atoms_[kProperty],
                              XCB_CURRENT_TIME);
        xcb_flush(connection_);
        if (waitForNotify(window, other)) {
            return readProperty(window);
        }
    }
    return "";
}

}  // namespace pm
