#include "win/core.h"
#include "win/handles.h"

namespace pm {

Core& core() {
    static Core instance;
    return instance;
}

// The pointer belongs to the map and stays good until the record is erased, so after a call that
// may destroy windows it must be looked up again.
Window* FindWindow(HWND hwnd) {
    auto& windows = core().windows;
    auto it = windows.find(hwnd);
    return it == windows.end() ? nullptr : it->second.get();
}

bool WindowExists(HWND hwnd) {
    return FindWindow(hwnd) != nullptr;
}

Window* Desktop() {
    return FindWindow(HWND_DESKTOP);
}

bool IsTopLevel(const Window* w) {
    return w && w->parent == HWND_DESKTOP;
}

HWND TopLevelOf(HWND hwnd) {
    for (Window* w = FindWindow(hwnd); w; w = FindWindow(w->parent)) {
        if (IsTopLevel(w)) {
            return w->hwnd;
        }
    }
    return NULLHANDLE;
}

bool IsDescendant(HWND hwnd, HWND ancestor) {
    for (Window* w = FindWindow(hwnd); w; w = FindWindow(w->parent)) {
        if (w->hwnd == ancestor) {
            return true;
        }
    }
    return false;
}

bool IsShowing(HWND hwnd) {
    Window* w = FindWindow(hwnd);
    if (!w) {
        return false;
    }
    // The desktop's own flag counts too, since the walk does not stop at the top-level window.
    for (; w; w = FindWindow(w->parent)) {
        if (!w->visibleFlag()) {
            return false;
        }
    }
    return true;
}

bool IsEnabledTree(HWND hwnd) {
    Window* w = FindWindow(hwnd);
    if (!w) {
        return false;
    }
    for (; w; w = FindWindow(w->parent)) {
        if (!w->enabledFlag()) {
            return false;
        }
    }
    return true;
}

POINTL DesktopOrigin(HWND hwnd) {
    POINTL p{0, 0};
    // A child at (10, 20) in a top-level window at (100, 50) gives (110, 70).
    for (Window* w = FindWindow(hwnd); w && w->hwnd != HWND_DESKTOP; w = FindWindow(w->parent)) {
        p.x += w->x;
        p.y += w->y;
    }
    return p;
}

Rect DesktopRect(HWND hwnd) {
    Window* w = FindWindow(hwnd);
    if (!w) {
        return Rect{};
    }
    POINTL p = DesktopOrigin(hwnd);
    return w->rect().offset(p.x, p.y);
}

POINTL SurfaceOrigin(HWND hwnd) {
    POINTL p{0, 0};
    // The top-level window's own position is left out, as the surface starts there: the child at
    // (10, 20) gives (10, 20), not (110, 70).
    for (Window* w = FindWindow(hwnd); w && !IsTopLevel(w) && w->hwnd != HWND_DESKTOP;
         w = FindWindow(w->parent)) {
        p.x += w->x;
        p.y += w->y;
    }
    return p;
}

// The desktop gets a surface of its own only once something draws on it;
// until then the composition shows it in the desktop colour.
Surface* BackingOf(HWND hwnd) {
    if (hwnd == HWND_DESKTOP) {
        Window* d = Desktop();
        if (d && !d->backing) {
            d->backing = std::make_unique<Surface>(d->cx, d->cy, kDesktopColour);
        }
        return d ? d->backing.get() : nullptr;
    }
    Window* top = FindWindow(TopLevelOf(hwnd));
    if (top && !top->backing) {
        GiveBacking(top);
    } else if (top && top->backing->wraps()) {
        ReadyToDrawOnScreen();
    }
    return top ? top->backing.get() : nullptr;
}

std::vector<HWND> TopLevelsTopFirst() {
    Window* d = Desktop();
    if (!d) {
        return {};
    }
    return std::vector<HWND>(d->children.rbegin(), d->children.rend());
}

// Descends from w through the topmost visible child under (x, y), given in
// w's coordinates.
static HWND DeepestChildAt(Window* w, int x, int y, HWND* blockedBy) {
    for (;;) {
        Window* hit = nullptr;
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
            Window* c = FindWindow(*it);
            if (c && c->visibleFlag() && c->rect().offset(c->x, c->y).contains(x, y)) {
                hit = c;
                break;
            }
        }
        if (!hit) {
            return w->hwnd;
        }
        if (!hit->enabledFlag()) {
            *blockedBy = hit->hwnd;
            return w->hwnd;
        }
        // The point must follow into the child's coordinates before that child's own children are
        // tested.
        x -= hit->x;
        y -= hit->y;
        w = hit;
    }
}

// A disabled top-level window gives NULLHANDLE, a disabled child gives its parent; either way
// blockedBy names the disabled window. A point on no visible top-level window gives the desktop.
HWND HitTest(int x, int y, HWND* blockedBy) {
    *blockedBy = NULLHANDLE;
    for (HWND h : TopLevelsTopFirst()) {
        Window* top = FindWindow(h);
        if (!top->visibleFlag() || !top->rect().offset(top->x, top->y).contains(x, y)) {
            continue;
        }
        if (!top->enabledFlag()) {
            *blockedBy = h;
            return NULLHANDLE;
        }
        return DeepestChildAt(top, x - top->x, y - top->y, blockedBy);
    }
    return HWND_DESKTOP;
}

HWND OwningTopLevel(HWND hwnd) {
    Window* w = FindWindow(hwnd);
    if (!w || !w->owner) {
        return NULLHANDLE;
    }
    return TopLevelOf(w->owner);
}

}  // namespace pm
