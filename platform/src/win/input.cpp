// Turns driver and injected input into messages: keys to the focus window,
// mouse to the capture window or the window under the pointer.
#include <algorithm>

#include "win/core.h"

namespace pm {

namespace {

constexpr USHORT kModifiers = KC_SHIFT | KC_CTRL | KC_ALT;

bool KeyMessage(const InputEvent& e, QMSG* msg) {
    Core& c = core();
    HWND target = c.focus ? c.focus : c.active;
    if (!FindWindow(target)) {
        return false;
    }
    USHORT flags = e.flags & kModifiers;
    USHORT vk = e.type == InputEvent::Type::Key ? e.vkey : 0;
    if (vk == VK_TAB && (flags & KC_SHIFT)) {
        vk = VK_BACKTAB;
    }
    if (vk) {
        flags |= KC_VIRTUALKEY;
    }
    // Space is a character as well, whichever way it was pressed.
    char ch = e.ch == 0 && vk == VK_SPACE ? ' ' : e.ch;
    if (ch) {
        flags |= KC_CHAR;
    }
    MPARAM mp2 = MPFROM2SHORT(static_cast<unsigned char>(ch), vk);
    *msg = QMSG{target, WM_CHAR, MPFROM2SHORT(flags, 1), mp2, 0, POINTL{0, 0}};
    return true;
}

// The window that keeps input from blocked: a window it owns, or the one
// that window in turn opened.
HWND ModalFor(HWND blocked, size_t depth) {
    if (depth == 0) {
        return NULLHANDLE;
    }
    for (HWND h : TopLevelsTopFirst()) {
        Window* t = FindWindow(h);
        if (!t || !IsShowing(h) || !t->owner || !IsDescendant(t->owner, blocked) ||
            IsDescendant(h, blocked)) {
            continue;
        }
        if (t->enabledFlag()) {
            return h;
        }
        HWND inner = ModalFor(h, depth - 1);
        return inner ? inner : h;
    }
    return NULLHANDLE;
}

ULONG MouseMessageFor(const InputEvent& e) {
    using T = InputEvent::Type;
    switch (e.type) {
        case T::MouseMove:
            return WM_MOUSEMOVE;
        case T::ButtonDown:
            return e.button == 2 ? WM_BUTTON2DOWN : WM_BUTTON1DOWN;
        case T::ButtonUp:
            return e.button == 2 ? WM_BUTTON2UP : WM_BUTTON1UP;
        default:
            return WM_MOUSEWHEEL;
    }
}

// A press activates and raises its top-level window, or, on a window kept
// disabled by a dialog it opened, brings that dialog forward instead.
bool ActivateForPress(HWND target, HWND blocked) {
    if (blocked) {
        if (HWND modal = ModalFor(blocked, core().windows.size())) {
            ActivateTopLevel(modal, true);
            return false;
        }
    }
    if (!target) {
        return false;
    }
    if (HWND top = TopLevelOf(target)) {
        ActivateTopLevel(top, true);
    }
    return FindWindow(target) != nullptr;
}

QMSG MouseMessageTo(HWND target, const InputEvent& e) {
    POINTL o = DesktopOrigin(target);
    MPARAM pos = MPFROM2SHORT(e.x - o.x, e.y - o.y);
    MPARAM mp2 = e.type == InputEvent::Type::Wheel ? MPFROMSHORT(e.wheel) : MPVOID;
    return QMSG{target, MouseMessageFor(e), pos, mp2, 0, POINTL{e.x, e.y}};
}

bool MouseMessage(const InputEvent& e, QMSG* msg) {
    Core& c = core();
    HWND blocked = NULLHANDLE;
    HWND target = c.capture;
    if (!target) {
        target = HitTest(e.x, e.y, &blocked);
        if (e.type == InputEvent::Type::ButtonDown && !ActivateForPress(target, blocked)) {
            return false;
        }
    }
    if (!FindWindow(target)) {
        return false;
    }
    *msg = MouseMessageTo(target, e);
    return true;
}

// After the desktop shrank: every top-level window keeps its top edge on
// the desktop, with some of its top and of its width, so that its title bar
// can still be taken hold of.
void MoveIntoReach(Window* w, int width, int height) {
    constexpr int kReach = 48;
    int reachX = std::min(w->cx, kReach), reachY = std::min(w->cy, kReach);
    int x = std::clamp(w->x, reachX - w->cx, std::max(width - reachX, reachX - w->cx));
    int top = std::clamp(w->y + w->cy, reachY, std::max(height, reachY));
    if (x != w->x || top != w->y + w->cy) {
        WinSetWindowPos(w->hwnd, NULLHANDLE, x, top - w->cy, 0, 0, SWP_MOVE);
    }
}

void ResizeDesktop(int width, int height) {
    Core& c = core();
    Window* d = Desktop();
    if (!d || width <= 0 || height <= 0) {
        return;
    }
    // The driver's memory goes with the old size.
    KeepOwnPixelsOfAll();
    int oldCx = d->cx, oldCy = d->cy;
    d->cx = width;
    d->cy = height;
    if (d->backing) {
        d->backing->resize(width, height, kDesktopColour);
    }
    d->invalid = d->rect();
    c.screenDirty = d->rect();
    WinSendMsg(HWND_DESKTOP, WM_SIZE, MPFROM2SHORT(oldCx, oldCy), MPFROM2SHORT(width, height));
    if (width < oldCx || height < oldCy) {
        for (HWND h : TopLevelsTopFirst()) {
            if (Window* w = FindWindow(h)) {
                MoveIntoReach(w, width, height);
            }
        }
    }
}

bool Route(const InputEvent& e, QMSG* msg) {
    using T = InputEvent::Type;
    switch (e.type) {
        case T::Key:
        case T::Char:
            return KeyMessage(e, msg);
        case T::MouseMove:
        case T::ButtonDown:
        case T::ButtonUp:
        case T::Wheel:
            return MouseMessage(e, msg);
        case T::Resize:
            ResizeDesktop(e.width, e.height);
            return false;
        case T::Quit:
            // Handled where messages are dispatched, not in the middle of
            // taking the next one.
            WinPostMsg(HWND_DESKTOP, WM_HOSTCLOSE, MPVOID, MPVOID);
            return false;
        default:
            return false;
    }
}

}  // namespace

namespace {

bool IsFrame(HWND hwnd) {
    Window* w = FindWindow(hwnd);
    return w && w->className == WC_FRAME;
}

void AskToClose(HWND top) {
    if (IsFrame(top)) {
        WinSendMsg(top, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
    } else {
        WinSendMsg(top, WM_CLOSE, MPVOID, MPVOID);
    }
}

}  // namespace

// The frames from the active window down its owners are asked to close as
// their system menus' Close does, innermost first: modal dialogs end as
// their Cancel ends them, then the main window, the one at the end, closes.
// A frame that does not go (a dialog that refuses its Cancel) stops the
// rest. Owned windows that are no frames (a dropped list) are passed over.
void CloseFromHost() {
    HWND top = core().active;
    if (!top) {
        WinPostMsg(NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
        return;
    }
    for (size_t steps = core().windows.size(); top && steps > 0; --steps) {
        HWND next = OwningTopLevel(top);
        if (!FindWindow(next) || next == top) {
            AskToClose(top);
            return;
        }
        if (IsFrame(top)) {
            AskToClose(top);
            if (FindWindow(top) && IsShowing(top)) {
                return;
            }
        }
        top = next;
    }
}

void PassPressOn(const QMSG& press) {
    InputEvent e;
    e.type = InputEvent::Type::ButtonDown;
    e.button = press.msg == WM_BUTTON2DOWN ? 2 : 1;
    e.x = press.ptl.x;
    e.y = press.ptl.y;
    QMSG msg;
    if (!core().capture && MouseMessage(e, &msg)) {
        WinSendMsg(msg.hwnd, msg.msg, msg.mp1, msg.mp2);
    }
}

void QueueInput(const InputEvent& e) {
    core().input.push_back(e);
}

bool NextInputMessage(QMSG* msg) {
    auto& input = core().input;
    while (!input.empty()) {
        InputEvent e = input.front();
        input.pop_front();
        if (Route(e, msg)) {
            return true;
        }
    }
    return false;
}

}  // namespace pm
