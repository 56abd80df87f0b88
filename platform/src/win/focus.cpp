// Focus, mouse capture and the active top-level window.
#include <algorithm>

#include "win/core.h"

namespace pm {

namespace {

// Judges whether a window may take over from the one leaving. A handle FindWindow does not know
// fails first, so w is not read when null. A window lying inside the leaving one is refused too,
// since it goes away with it.
bool IsUsableTopLevel(HWND hwnd, HWND leaving) {
    Window* w = FindWindow(hwnd);
    return w && IsTopLevel(w) && !w->destroying && hwnd != leaving && IsShowing(hwnd) &&
           !IsDescendant(hwnd, leaving);
}

// Where activation goes when the active window goes away: its owner's
// window first, as a closing dialog returns to the window that opened it.
HWND SuccessorOf(HWND leaving) {
    HWND owner = OwningTopLevel(leaving);
    // The owner is accepted even while disabled; only the windows tried after it must have their
    // enabled flag set.
    if (IsUsableTopLevel(owner, leaving)) {
        return owner;
    }
    for (HWND h : TopLevelsTopFirst()) {
        if (IsUsableTopLevel(h, leaving) && FindWindow(h)->enabledFlag()) {
            return h;
        }
    }
    return NULLHANDLE;
}

// Follows the whole owner chain, so indirect owners count: if C is owned by B and B by A,
// OwnedBy(C, A) is true. The start window itself is not compared.
bool OwnedBy(HWND top, HWND ownerTop) {
    size_t steps = core().windows.size();  // an owner cycle must not hang us
    for (HWND o = OwningTopLevel(top); o && steps > 0; o = OwningTopLevel(o), --steps) {
        if (o == ownerTop) {
            return true;
        }
    }
    return false;
}

// lastFocus is only a remembered handle. It is used if that window still exists, still lies in
// this top-level window and is showing; otherwise the top-level window takes the focus itself.
HWND RestorableFocus(Window* top) {
    HWND last = top->lastFocus;
    if (last && FindWindow(last) && IsDescendant(last, top->hwnd) && IsShowing(last)) {
        return last;
    }
    return top->hwnd;
}

}  // namespace

void RaiseTopLevel(HWND top) {
    Window* desktop = Desktop();
    if (!desktop || !FindWindow(top)) {
        return;
    }
    auto& order = desktop->children;
    // The end of the child list is the top of the stacking order. Owned windows go up with their
    // owner and keep their order above it: raising A in [A, D, B], where A owns D, gives [B, A,
    // D].
    std::vector<HWND> lifted{top};
    for (HWND h : order) {
        if (h != top && OwnedBy(h, top)) {
            lifted.push_back(h);
        }
    }
    std::vector<HWND> rest;
    for (HWND h : order) {
        if (std::find(lifted.begin(), lifted.end(), h) == lifted.end()) {
            rest.push_back(h);
        }
    }
    rest.insert(rest.end(), lifted.begin(), lifted.end());
    // An unchanged order marks nothing dirty, so raising the window already on top costs no
    // redraw.
    if (rest == order) {
        return;
    }
    order = rest;
    for (HWND h : lifted) {
        MarkScreenDirty(DesktopRect(h));
    }
}

void UpdateDriverTitle() {
    Core& c = core();
    Window* w = FindWindow(c.active);
    if (!c.driver) {
        return;
    }
    c.driver->setTitle(w ? w->text : std::string());
    // The host icon is set once, from the first active window that answers with one. A null answer
    // leaves the flag clear, so the next title update asks again.
    if (w && !c.hostIconShown) {
        auto icon =
            static_cast<const ICONTEMPLATE*>(PVOIDFROMMR(WinSendMsg(w->hwnd, WM_QUERYICON, 0, 0)));
        if (icon) {
            c.driver->setIcon(*icon);
            c.hostIconShown = true;
        }
    }
}

void ActivateTopLevel(HWND top, bool restoreFocus) {
    Core& c = core();
    Window* w = FindWindow(top);
    if (!w || !IsTopLevel(w)) {
        return;
    }
    if (c.active != top) {
        HWND old = c.active;
        // The new window is recorded before any message goes out, so handlers that query the
        // active window see it, and a nested activation of the same window only raises it.
        c.active = top;
        if (FindWindow(old)) {
            WinSendMsg(old, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(old));
        }
        RaiseTopLevel(top);
        WinSendMsg(top, WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(top));
        UpdateDriverTitle();
        if (WindowObserver* o = Observer()) {
            o->activeChanged(old, top);
        }
    } else {
        RaiseTopLevel(top);
    }
    // The handlers called above may have destroyed this window or activated another, so it is
    // looked up again and must still be active. Focus already inside it is left alone.
    w = FindWindow(top);
    if (restoreFocus && w && c.active == top && !IsDescendant(c.focus, top)) {
        WinSetFocus(HWND_DESKTOP, RestorableFocus(w));
    }
}

void MoveFocusAwayFrom(HWND hwnd) {
    Core& c = core();
    if (c.capture && IsDescendant(c.capture, hwnd)) {
        WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    }
    if (c.active && IsDescendant(c.active, hwnd)) {
        if (HWND next = SuccessorOf(c.active)) {
            ActivateTopLevel(next, true);
        } else {
            HWND old = c.active;
            // Cleared before the message, so the old window's handler already finds no window
            // active.
            c.active = NULLHANDLE;
            WinSendMsg(old, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(old));
            UpdateDriverTitle();
            if (WindowObserver* o = Observer()) {
                o->activeChanged(old, NULLHANDLE);
            }
        }
    }
    // Activating a successor normally moves the focus out already. This catches focus still inside
    // hwnd, as when hwnd is a child of a window that stays active: its parent gets the focus, or
    // nobody if the parent is the desktop.
    if (c.focus && IsDescendant(c.focus, hwnd)) {
        Window* w = FindWindow(hwnd);
        HWND parent = w ? w->parent : NULLHANDLE;
        WinSetFocus(HWND_DESKTOP, parent == HWND_DESKTOP ? NULLHANDLE : parent);
    }
}

}  // namespace pm

using namespace pm;

BOOL WinSetFocus(HWND, HWND hwndSetFocus) {
    Core& c = core();
    HWND hwnd = hwndSetFocus == HWND_DESKTOP ? NULLHANDLE : hwndSetFocus;
    if (!c.running || (hwnd && !FindWindow(hwnd))) {
        return FALSE;
    }
    HWND old = c.focus;
    if (old == hwnd) {
        return TRUE;
    }
    HWND top = TopLevelOf(hwnd);
    // Passing false keeps ActivateTopLevel from restoring the remembered focus, which would call
    // back into this function for a different window than the one asked for.
    if (top && top != c.active) {
        ActivateTopLevel(top, false);
    }
    c.focus = hwnd;
    if (Window* t = FindWindow(top)) {
        t->lastFocus = hwnd;
    }
    if (old && FindWindow(old)) {
        WinSendMsg(old, WM_SETFOCUS, MPFROMHWND(hwnd), MPFROMSHORT(FALSE));
    }
    // The window losing focus may have moved it elsewhere in its handler; then hwnd is not told
    // that it gained it.
    if (hwnd && c.focus == hwnd) {
        WinSendMsg(hwnd, WM_SETFOCUS, MPFROMHWND(old), MPFROMSHORT(TRUE));
    }
    if (WindowObserver* o = Observer(); o && c.focus == hwnd) {
        o->focusChanged(old, hwnd);
    }
    return TRUE;
}

HWND WinQueryFocus(HWND) {
    return core().focus;
}

BOOL WinSetCapture(HWND, HWND hwnd) {
    Core& c = core();
    if (hwnd && !FindWindow(hwnd)) {
        return FALSE;
    }
    HWND old = c.capture;
    // Stored before the old holder is notified, so its handler sees the new state. NULLHANDLE
    // releases the capture, and setting the same window again sends nothing.
    c.capture = hwnd;
    if (old && old != hwnd && FindWindow(old)) {
        WinSendMsg(old, WM_CAPTURECHANGED, MPFROMHWND(hwnd), MPVOID);
    }
    return TRUE;
}

HWND WinQueryCapture(HWND) {
    return core().capture;
}

BOOL WinSetActiveWindow(HWND, HWND hwnd) {
    HWND top = TopLevelOf(hwnd);
    if (!top) {
        return FALSE;
    }
    ActivateTopLevel(top, true);
    return TRUE;
}

HWND WinQueryActiveWindow(HWND) {
    return core().active;
}
