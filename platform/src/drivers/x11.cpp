#include "drivers/x11.h"

#include <errno.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
// The keyboard extension's header names a field after a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "drivers/keyboard.h"
#include "drivers/latin1.h"
#include "drivers/scale.h"
#include "drivers/x11_image.h"
#include "drivers/x11_selections.h"
#include "gfx/icon.h"

namespace pm {

namespace {

enum Atom {
    kWmProtocols,
    kWmDeleteWindow,
    kNetWmName,
    kUtf8String,
    kNetWmPid,
    kNetWorkarea,
    kNetWmIcon,
    kAtoms
};

struct Atoms {
    xcb_atom_t id[kAtoms] = {};
    xcb_atom_t operator[](Atom a) const { return id[a]; }
};

Atoms InternAtoms(xcb_connection_t* c) {
    static const char* const names[kAtoms] = {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_NAME",
                                              "UTF8_STRING",  "_NET_WM_PID",      "_NET_WORKAREA",
                                              "_NET_WM_ICON"};
    xcb_intern_atom_cookie_t cookies[kAtoms];
    for (int i = 0; i < kAtoms; ++i) {
        cookies[i] = xcb_intern_atom(c, 0, uint16_t(std::strlen(names[i])), names[i]);
    }
    Atoms atoms;
    for (int i = 0; i < kAtoms; ++i) {
        if (xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, cookies[i], nullptr)) {
            atoms.id[i] = r->atom;
            std::free(r);
        }
    }
    return atoms;
}

// The composed pixels are 0x00RRGGBB in this machine's byte order; the
// server must take them as they are.
bool WritesOurPixels(const xcb_setup_t* setup, const xcb_screen_t* screen) {
    if (screen->root_depth != 24 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
        return false;
    }
    bool thirtyTwoBits = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
        if (f.data->depth == 24) {
            thirtyTwoBits = f.data->bits_per_pixel == 32;
        }
    }
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            if (v.data->visual_id == screen->root_visual) {
                return thirtyTwoBits && v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                       v.data->red_mask == 0xFF0000 && v.data->green_mask == 0xFF00 &&
                       v.data->blue_mask == 0xFF;
            }
        }
    }
    return false;
}

// Only a server on this machine can read our memory, which a connection
// through a local socket guarantees; over the network the same segment
// number would name another machine's memory.
bool SharedMemoryUsable(xcb_connection_t* c) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    int fd = xcb_get_file_descriptor(c);
    bool local = getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
                 address.ss_family == AF_UNIX;
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
    return local && shm && shm->present;
}

struct Property {
    xcb_get_property_reply_t* reply = nullptr;
    ~Property() { std::free(reply); }
    int length() const { return reply ? xcb_get_property_value_length(reply) : 0; }
    const void* value() const { return xcb_get_property_value(reply); }
};

xcb_get_property_cookie_t AskProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name,
                                      xcb_atom_t type) {
    return xcb_get_property(c, 0, w, name, type, 0, 4096);
}

// Xft.dpi from the resource database when the desktop sets it, otherwise
// the screen's size in millimetres.
double ScreenDpi(const xcb_screen_t* screen, const Property& resources) {
    std::string text(static_cast<const char*>(resources.value()), size_t(resources.length()));
    const char key[] = "Xft.dpi:";
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? end : end - at);
        if (line.rfind(key, 0) == 0) {
            double dpi = std::atof(line.c_str() + sizeof key - 1);
            if (dpi > 0) {
                return dpi;
            }
        }
        at = end == std::string::npos ? text.size() : end + 1;
    }
    if (screen->width_in_millimeters == 0) {
        return 0;
    }
    return screen->width_in_pixels * 25.4 / screen->width_in_millimeters;
}

struct Area {
    int width, height;
};

// The first desktop's work area, which the window manager keeps free of
// panels; the whole screen when there is none.
Area UsableArea(const xcb_screen_t* screen, const Property& workArea) {
    if (workArea.length() >= 16) {
        const uint32_t* v = static_cast<const uint32_t*>(workArea.value());
        if (v[2] > 0 && v[3] > 0) {
            return {int(v[2]), int(v[3])};
        }
    }
    return {screen->width_in_pixels, screen->height_in_pixels};
}

struct DeviceKeyboard {
    uint8_t eventBase = 0;
    int32_t device = -1;
};

class X11Driver : public Driver {
  public:
    X11Driver(xcb_connection_t* c, xcb_screen_t* screen, const Atoms& atoms, HostLayout layout,
              int wakeFd)
        : connection_(c),
          screen_(screen),
          atoms_(atoms),
          scale_(layout.scale),
          desktopHeight_(layout.height),
          hostWidth_(layout.width * layout.scale),
          hostHeight_(layout.height * layout.scale),
          wakeFd_(wakeFd),
          image_(c, SharedMemoryUsable(c)),
          selections_(c) {}
    ~X11Driver() override;

    const char* name() const override { return "x11"; }
    void createWindow();
    // The pixels are made ready while the program still waits for its font.
    void prepareImage() { makeImageCurrent(); }
    void present(const Surface& desktop, const Rect& dirty) override;
    Surface frameBuffer(int width, int height) override;
    bool showPlain(const Rect& area, Pixel colour) override;
    // The image changes only with the host window's size, which the
    // desktop follows.
    bool keepsFrameBuffer() const override { return true; }
    bool waitEvent(InputEvent* event, int timeoutMs) override;
    void wake() override;
    void setTitle(const std::string& title) override;
    void setIcon(const ICONTEMPLATE& icon) override;
    bool setSelectionText(Selection which, const std::string& text) override {
        selections_.set(window_, which, text);
        return true;
    }
    std::optional<std::string> selectionText(Selection which) override {
        return selections_.text(window_, which,
                                [this](const xcb_generic_event_t* e) { translate(e); });
    }

  private:
    void sendIcon();
    void noteFrameShown();
    void setProperty(xcb_atom_t name, xcb_atom_t type, int format, size_t count, const void* data);
    void setWindowManagerHints();
    bool imageCurrent() const {
        return image_.width() == hostWidth_ && image_.height() == hostHeight_;
    }
    void makeImageCurrent();
    void takePlain(const Rect& area);
    void show(const Rect& area);
    bool takeQueuedEvents();
    bool takeEvents();
    bool pollInput();
    bool waitInput(int timeoutMs);
    bool takeWake();
    void translate(const xcb_generic_event_t* e);
    void keyPress(const xcb_key_press_event_t& e);
    void button(const xcb_button_press_event_t& e, bool down);
    void configure(const xcb_configure_notify_event_t& e);
    void expose(const xcb_expose_event_t& e);
    void clientMessage(const xcb_client_message_event_t& e);
    void setUpKeyboard();
    void loadKeymap();
    InputEvent& add(InputEvent::Type type) {
        pending_.emplace_back();
        pending_.back().type = type;
        return pending_.back();
    }
    void addMouse(InputEvent::Type type, int hostX, int hostY, int button = 1, int wheel = 0);

    xcb_connection_t* connection_;
    xcb_screen_t* screen_;
    Atoms atoms_;
    int scale_;
    int desktopHeight_;
    int hostWidth_, hostHeight_;
    int wakeFd_;
    xcb_window_t window_ = 0;
    xcb_gcontext_t gc_ = 0;
    bool mapped_ = false;
    bool firstFrameShown_ = false;        // the server has shown it: the icon may follow
    const ICONTEMPLATE* icon_ = nullptr;  // waiting for the first frame
    HostImage image_;
    // Desktop areas the server fills in one colour, whose pixels are not
    // in the image; and those shown so since the last present().
    std::vector<Rect> plain_, plainNew_;
    Pixel plainColour_ = 0;
    X11Selections selections_;
    std::deque<InputEvent> pending_;
    static constexpr std::chrono::milliseconds kReadInterval{10};
    std::chrono::steady_clock::time_point lastRead_;
    bool keyboardTried_ = false;
    bool keymapStale_ = false;
    DeviceKeyboard xkb_;
    std::unique_ptr<Keyboard> keyboard_;
};

X11Driver::~X11Driver() {
    image_.resize(0, 0);
    xcb_free_gc(connection_, gc_);
    xcb_destroy_window(connection_, window_);
    xcb_disconnect(connection_);
    close(wakeFd_);
}

void X11Driver::setProperty(xcb_atom_t name, xcb_atom_t type, int format, size_t count,
                            const void* data) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, name, type, uint8_t(format),
                        uint32_t(count), data);
}

// The window stays unmapped until its first frame is there, so that it
// never shows anything else.
void X11Driver::createWindow() {
    window_ = xcb_generate_id(connection_);
    uint32_t mask = XCB_CW_BACK_PIXMAP | XCB_CW_BIT_GRAVITY | XCB_CW_EVENT_MASK;
    uint32_t values[] = {XCB_BACK_PIXMAP_NONE, XCB_GRAVITY_NORTH_WEST,
                         XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                             XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS |
                             XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen_->root, 0, 0,
                      uint16_t(hostWidth_), uint16_t(hostHeight_), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen_->root_visual, mask, values);
    gc_ = xcb_generate_id(connection_);
    uint32_t noExposures = 0;
    xcb_create_gc(connection_, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    setWindowManagerHints();
}

void X11Driver::setWindowManagerHints() {
    xcb_atom_t protocols[] = {atoms_[kWmDeleteWindow]};
    setProperty(atoms_[kWmProtocols], XCB_ATOM_ATOM, 32, 1, protocols);
    uint32_t pid = uint32_t(getpid());
    setProperty(atoms_[kNetWmPid], XCB_ATOM_CARDINAL, 32, 1, &pid);
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    setProperty(XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8, std::strlen(host), host);
    std::string name = program_invocation_short_name;
    std::string wmClass = name + '\0' + name + '\0';
    setProperty(XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, wmClass.size(), wmClass.data());
    // Input hint and normal state.
    uint32_t wmHints[9] = {1 | 2, 1, 1};
    setProperty(XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, wmHints);
    // Sizes in whole desktop pixels: resize increments of the scale.
    uint32_t sizeHints[18] = {};
    sizeHints[0] = (1u << 6) | (1u << 8);
    sizeHints[9] = sizeHints[10] = uint32_t(scale_);
    setProperty(XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, sizeHints);
}

void X11Driver::setTitle(const std::string& title) {
    setProperty(XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, title.size(), title.data());
    std::string utf8 = Utf8FromLatin1(title);
    setProperty(atoms_[kNetWmName], atoms_[kUtf8String], 8, utf8.size(), utf8.data());
}

// The icon's third of a megabyte would delay the first frame: it goes
// once that frame is shown, as a window may change its icon at any time.
void X11Driver::setIcon(const ICONTEMPLATE& icon) {
    icon_ = &icon;
    if (firstFrameShown_) {
        sendIcon();
    }
}

// The sizes of the program's icons in the icon theme, so that a task bar or
// switcher picks one that is drawn for its size. The property is larger
// than one request may be without BIG-REQUESTS: it goes in pieces, each
// scaled as it is sent, so that the whole never needs to be held.
void X11Driver::sendIcon() {
    const ICONTEMPLATE* icon = icon_;
    icon_ = nullptr;
    if (!icon || !icon->pixels || !icon->cx || !icon->cy) {
        return;
    }
    const size_t pieceWords = 16384;
    std::vector<uint32_t> piece;
    piece.reserve(pieceWords);
    bool first = true;
    auto send = [&] {
        xcb_change_property(connection_, first ? XCB_PROP_MODE_REPLACE : XCB_PROP_MODE_APPEND,
                            window_, atoms_[kNetWmIcon], XCB_ATOM_CARDINAL, 32,
                            uint32_t(piece.size()), piece.data());
        first = false;
        piece.clear();
    };
    for (int side : {32, 64, 128, 256}) {
        piece.insert(piece.end(), {uint32_t(side), uint32_t(side)});
        for (int row = 0; row < side; ++row) {
            if (piece.size() + size_t(side) > pieceWords) {
                send();
            }
            piece.resize(piece.size() + size_t(side));
            ScaleIconRow(*icon, side, row, piece.data() + piece.size() - side);
        }
    }
    send();
    xcb_flush(connection_);
}

void X11Driver::noteFrameShown() {
    if (!firstFrameShown_) {
        firstFrameShown_ = true;
        sendIcon();
    }
}

void X11Driver::makeImageCurrent() {
    if (!imageCurrent()) {
        image_.resize(hostWidth_, hostHeight_);
    }
}

Surface X11Driver::frameBuffer(int width, int height) {
    if (scale_ != 1 || width != hostWidth_ || height != hostHeight_) {
        return Surface();
    }
    makeImageCurrent();
    image_.settle();
    return Surface::Wrap(image_.pixels(), width, height);
}

void X11Driver::present(const Surface& desktop, const Rect& dirty) {
    makeImageCurrent();
    // A desktop of another size is one the host window has left behind; the
    // one that fits it comes with the next frame.
    if (desktop.width() * scale_ > hostWidth_ || desktop.height() * scale_ > hostHeight_) {
        return;
    }
    Rect area = dirty.intersect(desktop.bounds());
    if (area.empty()) {
        return;
    }
    if (desktop.data() != image_.pixels()) {
        image_.settle();
        CopyScaled(desktop, area, image_.pixels(), image_.width(), scale_);
    }
    takePlain(area);
    // The window is mapped with its first frame, which it shows when the
    // server reports it visible; a put before that could be lost to a
    // window manager, and one after it would be sent twice.
    if (!mapped_) {
        xcb_map_window(connection_, window_);
        mapped_ = true;
    } else {
        show(area);
    }
    xcb_flush(connection_);
}

bool X11Driver::showPlain(const Rect& area, Pixel colour) {
    if (scale_ != 1) {
        return false;
    }
    plainNew_.push_back(area);
    plainColour_ = colour;
    return true;
}

// What was plain in the area is now what this frame made it.
void X11Driver::takePlain(const Rect& area) {
    SubtractRect(plain_, area);
    for (const Rect& r : plainNew_) {
        if (!r.intersect(area).empty()) {
            plain_.push_back(r.intersect(area));
        }
    }
    plainNew_.clear();
}

// The plain parts of the area filled by the server, the rest put from the
// image.
void X11Driver::show(const Rect& area) {
    std::vector<Rect> pixels{area};
    std::vector<xcb_rectangle_t> fills;
    for (const Rect& r : plain_) {
        Rect part = r.intersect(area);
        if (!part.empty()) {
            SubtractRect(pixels, part);
            HostRect h = ToHost(part, desktopHeight_, scale_);
            fills.push_back({int16_t(h.x), int16_t(h.y), uint16_t(h.width), uint16_t(h.height)});
        }
    }
    if (!fills.empty()) {
        xcb_change_gc(connection_, gc_, XCB_GC_FOREGROUND, &plainColour_);
        xcb_poly_fill_rectangle(connection_, window_, gc_, uint32_t(fills.size()), fills.data());
    }
    for (const Rect& r : pixels) {
        image_.put(window_, gc_, ToHost(r, desktopHeight_, scale_));
    }
}

void X11Driver::wake() {
    uint64_t one = 1;
    while (write(wakeFd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

bool X11Driver::takeWake() {
    uint64_t count = 0;
    return read(wakeFd_, &count, sizeof count) == sizeof count;
}

// Every event already read; true when one of them was input for the window
// system.
bool X11Driver::takeQueuedEvents() {
    while (xcb_generic_event_t* e = xcb_poll_for_queued_event(connection_)) {
        translate(e);
        std::free(e);
    }
    return !pending_.empty();
}

// Every event already read, or readable without waiting.
bool X11Driver::takeEvents() {
    while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) {
        translate(e);
        std::free(e);
    }
    if (xcb_connection_has_error(connection_)) {
        std::fprintf(stderr, "the connection to the X display was lost\n");
        std::exit(1);
    }
    lastRead_ = std::chrono::steady_clock::now();
    return !pending_.empty();
}

// A poll with no time to wait reads the connection only every few
// milliseconds, and in between hands out what was read already: a busy
// message loop polls on every pass, and a read that finds nothing is a
// system call.
bool X11Driver::pollInput() {
    return takeQueuedEvents() ||
           (std::chrono::steady_clock::now() - lastRead_ >= kReadInterval && takeEvents());
}

// One poll() on the connection, the wake descriptor and the watched ones at
// a time; a wait that runs out finds nothing to read.
bool X11Driver::waitInput(int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    while (!takeQueuedEvents()) {
        int wait = -1;
        if (timeoutMs >= 0) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            wait = int(std::max<long long>(left.count(), 0));
        }
        xcb_flush(connection_);
        pollfd fds[] = {{xcb_get_file_descriptor(connection_), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        int ready = pollAlsoWatched(fds, 2, wait);
        if (ready == 0) {
            lastRead_ = Clock::now();
            return false;
        }
        if (ready > 0 && fds[0].revents && takeEvents()) {
            return true;
        }
        if ((ready > 0 && fds[1].revents && takeWake()) || wait == 0 || watchedReady()) {
            return false;
        }
    }
    return true;
}

bool X11Driver::waitEvent(InputEvent* event, int timeoutMs) {
    if (!(timeoutMs == 0 ? pollInput() : waitInput(timeoutMs))) {
        return false;
    }
    *event = pending_.front();
    pending_.pop_front();
    return true;
}

void X11Driver::translate(const xcb_generic_event_t* e) {
    uint8_t type = e->response_type & 0x7F;
    switch (type) {
        case 0: {
            auto* error = reinterpret_cast<const xcb_generic_error_t*>(e);
            std::fprintf(stderr, "X error %d on request %d.%d\n", error->error_code,
                         error->major_code, error->minor_code);
            break;
        }
        case XCB_KEY_PRESS:
            keyPress(*reinterpret_cast<const xcb_key_press_event_t*>(e));
            break;
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
            button(*reinterpret_cast<const xcb_button_press_event_t*>(e), type == XCB_BUTTON_PRESS);
            break;
        case XCB_MOTION_NOTIFY: {
            auto& m = *reinterpret_cast<const xcb_motion_notify_event_t*>(e);
            addMouse(InputEvent::Type::MouseMove, m.event_x, m.event_y);
            break;
        }
        case XCB_CONFIGURE_NOTIFY:
            configure(*reinterpret_cast<const xcb_configure_notify_event_t*>(e));
            break;
        case XCB_EXPOSE:
            expose(*reinterpret_cast<const xcb_expose_event_t*>(e));
            break;
        case XCB_CLIENT_MESSAGE:
            clientMessage(*reinterpret_cast<const xcb_client_message_event_t*>(e));
            break;
        case XCB_SELECTION_REQUEST:
        case XCB_SELECTION_CLEAR:
        case XCB_SELECTION_NOTIFY:
            selections_.handle(e);
            break;
        default:
            // The keymap changed: a new keyboard, or keys given new symbols.
            // Changes come in runs; the keymap is fetched again when a key
            // needs it.
            if (keyboard_ && type == xkb_.eventBase) {
                keymapStale_ = true;
            }
            break;
    }
}

void X11Driver::addMouse(InputEvent::Type type, int hostX, int hostY, int button, int wheel) {
    DesktopPoint p = ToDesktop(hostX, hostY, desktopHeight_, scale_);
    InputEvent& ev = add(type);
    ev.x = p.x;
    ev.y = p.y;
    ev.button = button;
    ev.wheel = wheel;
}

// Buttons 4 and 5 are the wheel turned away from and towards the user; of
// the others only the left and right buttons mean anything here.
void X11Driver::button(const xcb_button_press_event_t& e, bool down) {
    if (e.detail == 4 || e.detail == 5) {
        if (down) {
            addMouse(InputEvent::Type::Wheel, e.event_x, e.event_y, 1, e.detail == 4 ? 1 : -1);
        }
        return;
    }
    if (e.detail != 1 && e.detail != 3) {
        return;
    }
    addMouse(down ? InputEvent::Type::ButtonDown : InputEvent::Type::ButtonUp, e.event_x, e.event_y,
             e.detail == 1 ? 1 : 2);
}

void X11Driver::configure(const xcb_configure_notify_event_t& e) {
    if (e.window != window_ || (e.width == hostWidth_ && e.height == hostHeight_)) {
        return;
    }
    hostWidth_ = e.width;
    hostHeight_ = e.height;
    // The next frame, in a new image, is composed whole.
    plain_.clear();
    plainNew_.clear();
    InputEvent& ev = add(InputEvent::Type::Resize);
    ev.width = std::max(hostWidth_ / scale_, 1);
    ev.height = std::max(hostHeight_ / scale_, 1);
    desktopHeight_ = ev.height;
}

// The pixels are still here; an image of another size waits for its frame.
void X11Driver::expose(const xcb_expose_event_t& e) {
    if (!mapped_ || !imageCurrent()) {
        return;
    }
    if (plain_.empty()) {
        image_.put(window_, gc_, HostRect{e.x, e.y, e.width, e.height});
    } else {
        show(Rect{e.x, desktopHeight_ - e.y - e.height, e.x + e.width, desktopHeight_ - e.y});
    }
    // The frame goes out before the icon, which would hold it back.
    xcb_flush(connection_);
    noteFrameShown();
}

void X11Driver::clientMessage(const xcb_client_message_event_t& e) {
    if (e.type == atoms_[kWmProtocols] && e.format == 32 &&
        e.data.data32[0] == atoms_[kWmDeleteWindow]) {
        add(InputEvent::Type::Quit);
    }
}

// The keymap costs several round trips to the server and a compilation:
// it is fetched when the first key is pressed, not while the program starts.
void X11Driver::setUpKeyboard() {
    keyboardTried_ = true;
    if (!xkb_x11_setup_xkb_extension(
            connection_, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &xkb_.eventBase, nullptr)) {
        std::fprintf(stderr, "the X display has no keyboard extension: keys are ignored\n");
        return;
    }
    xkb_.device = xkb_x11_get_core_keyboard_device_id(connection_);
    const uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
    const uint16_t parts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                           XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                           XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                           XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    xcb_xkb_select_events(connection_, xcb_xkb_device_spec_t(xkb_.device), events, 0, events, parts,
                          parts, nullptr);
    keyboard_ = std::make_unique<Keyboard>(Keyboard::LocaleFromEnvironment());
    loadKeymap();
}

void X11Driver::loadKeymap() {
    keymapStale_ = false;
    xkb_keymap* keymap = xkb_x11_keymap_new_from_device(keyboard_->context(), connection_,
                                                        xkb_.device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    xkb_state* state = keymap ? xkb_state_new(keymap) : nullptr;
    if (state) {
        keyboard_->use(keymap, state);
    } else {
        xkb_keymap_unref(keymap);
    }
}

// The modifiers and the layout group come with the event itself, as they
// were when the key went down, however late the event is read.
void X11Driver::keyPress(const xcb_key_press_event_t& e) {
    if (!keyboardTried_) {
        setUpKeyboard();
    } else if (keymapStale_) {
        loadKeymap();
    }
    if (!keyboard_ || !keyboard_->state()) {
        return;
    }
    xkb_state_update_mask(keyboard_->state(), e.state & 0xFF, 0, 0, 0, 0, (e.state >> 13) & 3);
    InputEvent ev;
    if (keyboard_->press(e.detail, &ev)) {
        pending_.push_back(ev);
    }
}

xcb_screen_t* ScreenNumber(xcb_connection_t* c, int number) {
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem && i < number; ++i) {
        xcb_screen_next(&it);
    }
    return it.rem ? it.data : nullptr;
}

std::string DisplayName() {
    const char* display = std::getenv("DISPLAY");
    return display && *display ? std::string("DISPLAY=") + display : "no DISPLAY";
}

}  // namespace

std::unique_ptr<Driver> CreateX11Driver(int* width, int* height, int scale, std::string* error) {
    auto fail = [error](const std::string& what) -> std::unique_ptr<Driver> {
        if (error) {
            *error = what;
        }
        return nullptr;
    };
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return fail("cannot open the X display (" + DisplayName() + ")");
    }
    xcb_screen_t* screen = ScreenNumber(c, screenNumber);
    if (!screen || !WritesOurPixels(xcb_get_setup(c), screen)) {
        xcb_disconnect(c);
        return fail("the X display does not show 24-bit true colour (" + DisplayName() + ")");
    }
    int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        xcb_disconnect(c);
        return fail("no event descriptor for the X driver");
    }
    xcb_prefetch_extension_data(c, &xcb_shm_id);
    auto resourcesAsked = AskProperty(c, screen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING);
    Atoms atoms = InternAtoms(c);
    auto workAreaAsked = AskProperty(c, screen->root, atoms[kNetWorkarea], XCB_ATOM_CARDINAL);
    Property resources, workArea;
    resources.reply = xcb_get_property_reply(c, resourcesAsked, nullptr);
    workArea.reply = xcb_get_property_reply(c, workAreaAsked, nullptr);
    Area usable = UsableArea(screen, workArea);
    HostLayout layout = FitToScreen(*width, *height, scale, ScreenDpi(screen, resources),
                                    usable.width, usable.height);
    *width = layout.width;
    *height = layout.height;
    auto driver = std::make_unique<X11Driver>(c, screen, atoms, layout, wakeFd);
    driver->createWindow();
    driver->prepareImage();
    return driver;
}

}  // namespace pm
