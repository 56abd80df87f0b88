// Invalid areas, WM_PAINT, presentation spaces and the composition of the
// top-level windows' surfaces onto the screen.
#include <set>
#include <utility>

#include "win/core.h"

namespace pm {

namespace {

// Handles are plain pointers, so membership in this set is what tells a live space from a freed
// one. NewPS and FreePS keep it in step with the allocations.
std::set<HPS>& LivePS() {
    static std::set<HPS> spaces;
    return spaces;
}

HPS NewPS(HWND hwnd) {
    HPS hps = new PresentationSpace;
    hps->hwnd = hwnd;
    LivePS().insert(hps);
    return hps;
}

void FreePS(HPS hps) {
    LivePS().erase(hps);
    delete hps;
}

Rect SurfaceRect(const Window* w) {
    POINTL o = SurfaceOrigin(w->hwnd);
    return w->rect().offset(o.x, o.y);
}

void SubtractVisible(std::vector<Rect>& region, const std::vector<HWND>& windows) {
    for (HWND h : windows) {
        Window* c = FindWindow(h);
        if (c && c->visibleFlag()) {
            SubtractRect(region, SurfaceRect(c));
        }
    }
}

// The siblings drawn over w: those after it in its parent's list.
std::vector<HWND> SiblingsAbove(const Window* w) {
    // The parent must exist; VisibleRegion asks only for windows below a top-level one.
    Window* parent = FindWindow(w->parent);
    std::vector<HWND> above;
    bool seen = false;
    for (HWND h : parent->children) {
        if (seen) {
            above.push_back(h);
        }
        // Updated after the test, so that w itself is not among the windows above it.
        seen = seen || h == w->hwnd;
    }
    return above;
}

// A window comes before its children, and children go from the topmost down. A hidden window hides
// its whole subtree from painting.
HWND FirstInvalid(HWND hwnd) {
    Window* w = FindWindow(hwnd);
    if (!w || !w->visibleFlag()) {
        return NULLHANDLE;
    }
    if (!w->invalid.empty()) {
        return hwnd;
    }
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        if (HWND h = FirstInvalid(*it)) {
            return h;
        }
    }
    return NULLHANDLE;
}

void CollectInvalid(HWND hwnd, std::vector<HWND>* out) {
    Window* w = FindWindow(hwnd);
    if (!w || !w->visibleFlag()) {
        return;
    }
    if (!w->invalid.empty()) {
        out->push_back(hwnd);
    }
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        CollectInvalid(*it, out);
    }
}

void PaintSubtree(HWND hwnd) {
    // Handles are gathered first because a paint handler may create, destroy or reorder windows,
    // which would upset a walk over the child lists. Each is then looked up again, as an earlier
    // handler may have destroyed or already painted it.
    std::vector<HWND> pending;
    CollectInvalid(hwnd, &pending);
    for (HWND h : pending) {
        Window* w = FindWindow(h);
        if (w && !w->invalid.empty()) {
            DispatchPaint(h);
        }
    }
}

}  // namespace

std::vector<Rect> VisibleRegion(HWND hwnd) {
    Window* w = FindWindow(hwnd);
    if (!w || !IsShowing(hwnd) || !BackingOf(hwnd)) {
        return {};
    }
    // Top-level windows have surfaces of their own, so they take nothing away from the desktop's.
    if (hwnd == HWND_DESKTOP) {
        return {w->rect()};
    }
    Rect r = SurfaceRect(w);
    // A child shows only inside all its ancestors, up to and including the top-level window.
    for (Window* a = w; !IsTopLevel(a); a = FindWindow(a->parent)) {
        r = r.intersect(SurfaceRect(FindWindow(a->parent)));
    }
    std::vector<Rect> region{r};
    SubtractVisible(region, w->children);
    // A sibling above any ancestor covers this window too, so every level is checked. Other
    // top-level windows are left out: Compose settles their overlap.
    for (Window* a = w; !IsTopLevel(a); a = FindWindow(a->parent)) {
        SubtractVisible(region, SiblingsAbove(a));
    }
    return region;
}

void InvalidateTree(HWND hwnd, const Rect& r, bool children) {
    Window* w = FindWindow(hwnd);
    if (!w || !IsShowing(hwnd)) {
        return;
    }
    Rect area = r.intersect(w->rect());
    if (area.empty()) {
        return;
    }
    // One bounding rectangle is kept, so two distant invalid corners make everything between them
    // invalid as well.
    w->invalid = w->invalid.unite(area);
    if (!children) {
        return;
    }
    for (HWND h : w->children) {
        Window* c = FindWindow(h);
        if (c) {
            // Moves the area into the child's coordinates: {10, 10, 60, 40} for a child at (20, 5)
            // becomes {-10, 5, 40, 35}, which the call then cuts to the child's size.
            InvalidateTree(h, area.offset(-c->x, -c->y), true);
        }
    }
}

// The rectangle is in the parent's coordinates. The parent and the siblings with their children
// are invalidated, the window itself is not.
void InvalidateUnder(HWND hwnd, const Rect& r) {
    Window* w = FindWindow(hwnd);
    Window* parent = w ? FindWindow(w->parent) : nullptr;
    if (!parent) {
        return;
    }
    InvalidateTree(parent->hwnd, r, false);
    for (HWND h : parent->children) {
        Window* s = FindWindow(h);
        if (s && h != hwnd) {
            InvalidateTree(h, r.offset(-s->x, -s->y), true);
        }
    }
}

void MarkScreenDirty(const Rect& desktopRect) {
    Core& c = core();
    Window* desktop = Desktop();
    Rect bounds = desktop ? desktop->rect() : Rect{};
    c.screenDirty = c.screenDirty.unite(desktopRect.intersect(bounds));
}

namespace {

// Whether the screen already is the memory the driver offers or, when it
// offers none, a surface of the core's own; either of the desktop's size.
bool ScreenCurrent(const Surface& offered, const Window& desktop) {
    const Surface& screen = core().screen;
    bool sized = screen.width() == desktop.cx && screen.height() == desktop.cy;
    // Comparing the memory address avoids composing everything again each time the driver offers
    // the same buffer.
    bool same = offered.width() > 0 ? offered.data() == screen.data() : !screen.wraps();
    return sized && same;
}

// The screen is the driver's frame buffer when it offers one; a new screen
// is composed whole.
void AttachScreen() {
    Core& c = core();
    Window* desktop = Desktop();
    if (!desktop) {
        return;
    }
    Surface offered = c.driver ? c.driver->frameBuffer(desktop->cx, desktop->cy) : Surface();
    if (ScreenCurrent(offered, *desktop)) {
        return;
    }
    c.screen = offered.width() > 0 ? std::move(offered)
                                   : Surface(desktop->cx, desktop->cy, kDesktopColour);
    c.screenDirty = c.screen.bounds();
    c.plainScreen.clear();
}

// Where the desktop shows its plain colour, a driver that shows the frame
// buffer itself may paint it without the frame buffer, whose pages then stay
// untouched.
void ShowDesktopColour(const Rect& r) {
    Core& c = core();
    if (c.screen.wraps() && c.driver && c.driver->showPlain(r, kDesktopColour)) {
        c.plainScreen.push_back(r);
    } else {
        c.screen.fill(r, kDesktopColour, r);
    }
}

// The only window shown, wholly on a screen that is the driver's lasting
// memory: it draws there straight, with no surface of its own to fill and
// nothing to copy.
bool MayDrawOnScreen(const Window* w) {
    Core& c = core();
    Window* desktop = Desktop();
    if (!desktop || !c.driver || !c.driver->keepsFrameBuffer() || !c.screen.wraps() ||
        !w->visibleFlag() || !IsTopLevel(w)) {
        return false;
    }
    Rect at = w->rect().offset(w->x, w->y);
    Rect inside = at.intersect(c.screen.bounds());
    if (at.empty() || inside.width() != at.width() || inside.height() != at.height()) {
        return false;
    }
    for (HWND h : desktop->children) {
        Window* other = FindWindow(h);
        if (h != w->hwnd && other && other->visibleFlag()) {
            return false;
        }
    }
    return true;
}

bool DrawsOnScreen(const Window* w) {
    return w->backing && w->backing->wraps();
}

// Before anything is composed: a window whose place on the screen is no
// longer its own keeps its pixels as they are.
void KeepOwnPixelsWhereNeeded() {
    Window* desktop = Desktop();
    for (HWND h : desktop->children) {
        Window* w = FindWindow(h);
        if (w && DrawsOnScreen(w) &&
            (!MayDrawOnScreen(w) || w->x != w->drawnAt.x || w->y != w->drawnAt.y)) {
            KeepOwnPixels(w);
        }
    }
}

}  // namespace

void GiveBacking(Window* w) {
    AttachScreen();
    if (MayDrawOnScreen(w)) {
        Core& c = core();
        w->backing =
            std::make_unique<Surface>(Surface::View(c.screen, w->rect().offset(w->x, w->y)));
        w->backing->fill(w->rect(), 0xFFFFFF, w->rect());
        w->drawnAt = POINTL{w->x, w->y};
        return;
    }
    w->backing = std::make_unique<Surface>(w->cx, w->cy);
}

void ReadyToDrawOnScreen() {
    AttachScreen();
}

void KeepOwnPixels(Window* w) {
    if (DrawsOnScreen(w)) {
        *w->backing = Surface(*w->backing);
    }
}

void KeepOwnPixelsOfAll() {
    if (Window* desktop = Desktop()) {
        for (HWND h : desktop->children) {
            if (Window* w = FindWindow(h)) {
                KeepOwnPixels(w);
            }
        }
    }
}

void Compose() {
    Core& c = core();
    Window* desktop = Desktop();
    Rect dirty = c.screenDirty;
    if (!desktop || dirty.empty()) {
        return;
    }
    KeepOwnPixelsWhereNeeded();
    // The desktop shows only where no window covers it, so that each pixel
    // is written once.
    std::vector<Rect> uncovered{dirty};
    for (HWND h : desktop->children) {
        Window* top = FindWindow(h);
        if (top && top->visibleFlag() && BackingOf(h)) {
            SubtractRect(uncovered, top->backing->bounds().offset(top->x, top->y));
        }
    }
    SubtractRect(c.plainScreen, dirty);
    for (const Rect& r : uncovered) {
        if (desktop->backing) {
            c.screen.blit(*desktop->backing, r, r.left, r.bottom, r);
        } else {
            ShowDesktopColour(r);
        }
    }
    for (HWND h : desktop->children) {
        Window* top = FindWindow(h);
        if (top && top->visibleFlag() && !DrawsOnScreen(top)) {
            c.screen.blit(*top->backing, top->backing->bounds(), top->x, top->y, dirty);
        }
    }
}

void FillPlainScreen() {
    Core& c = core();
    for (const Rect& r : c.plainScreen) {
        c.screen.fill(r, kDesktopColour, r);
    }
    c.plainScreen.clear();
}

void ComposeAndPresent() {
    Core& c = core();
    // Has to come before the test, since a replaced screen makes itself dirty.
    AttachScreen();
    if (c.screenDirty.empty()) {
        return;
    }
    Compose();
    if (c.driver) {
        c.driver->present(c.screen, c.screenDirty);
    }
    c.screenDirty = Rect{};
}

// The desktop comes first, then the top-level windows from the front.
HWND NextWindowToPaint() {
    Window* desktop = Desktop();
    if (!desktop) {
        return NULLHANDLE;
    }
    if (!desktop->invalid.empty()) {
        return HWND_DESKTOP;
    }
    for (HWND top : TopLevelsTopFirst()) {
        if (HWND h = FirstInvalid(top)) {
            return h;
        }
    }
    return NULLHANDLE;
}

void DispatchPaint(HWND hwnd) {
    Window* w = FindWindow(hwnd);
    if (!w) {
        return;
    }
    w->painted = false;
    WinSendMsg(hwnd, WM_PAINT, MPVOID, MPVOID);
    // A window that ignores WM_PAINT would otherwise be asked forever.
    if ((w = FindWindow(hwnd)) && !w->painted) {
        w->invalid = Rect{};
    }
    if (WindowObserver* o = Observer(); o && w) {
        o->painted(hwnd);
    }
}

void PaintAllNow() {
    // Painting may invalidate other windows (a parent re-laying out its
    // children); a few rounds settle that without looping on a window that
    // invalidates itself on every paint.
    for (int round = 0; round < 4 && NextWindowToPaint(); ++round) {
        PaintSubtree(HWND_DESKTOP);
    }
}

// Only compares the pointer, so it may be asked about a space already freed.
bool IsLivePS(HPS hps) {
    return hps && LivePS().count(hps) != 0;
}

void ReleaseAllPS() {
    // FreePS would erase from the set during this loop and invalidate its iterator, so the set is
    // cleared afterwards.
    for (HPS hps : LivePS()) {
        delete hps;
    }
    LivePS().clear();
}

}  // namespace pm

using namespace pm;

BOOL WinInvalidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren) {
    if (hwnd == NULLHANDLE) {
        hwnd = HWND_DESKTOP;
    }
    Window* w = FindWindow(hwnd);
    if (!w) {
        return FALSE;
    }
    Rect r = prcl ? Rect{prcl->xLeft, prcl->yBottom, prcl->xRight, prcl->yTop} : w->rect();
    InvalidateTree(hwnd, r, fIncludeChildren);
    return TRUE;
}

BOOL WinUpdateWindow(HWND hwnd) {
    if (!FindWindow(hwnd)) {
        return FALSE;
    }
    PaintSubtree(hwnd);
    return TRUE;
}

HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint) {
    Window* w = FindWindow(hwnd);
    if (!w) {
        return nullptr;
    }
    Rect area = w->invalid;
    // Cleared before the program draws, so an area invalidated during painting stays recorded for
    // the next WM_PAINT.
    w->invalid = Rect{};
    w->painted = true;
    // A live space passed in is reused and remains the caller's; otherwise a new one is made and
    // marked for WinEndPaint to free.
    if (!IsLivePS(hps)) {
        hps = NewPS(hwnd);
        hps->fromBeginPaint = true;
    }
    hps->hasPaintClip = true;
    hps->paintClip = area;
    if (prclPaint) {
        *prclPaint = RECTL{area.left, area.bottom, area.right, area.top};
    }
    return hps;
}

BOOL WinEndPaint(HPS hps) {
    if (!IsLivePS(hps)) {
        return FALSE;
    }
    if (hps->fromBeginPaint) {
        FreePS(hps);
    } else {
        // The caller's own space lives on and must not stay limited to the area just painted.
        hps->hasPaintClip = false;
    }
    return TRUE;
}

// The caller keeps the space until WinReleasePS; ReleaseAllPS frees any that are left.
HPS WinGetPS(HWND hwnd) {
    if (!FindWindow(hwnd)) {
        return nullptr;
    }
    return NewPS(hwnd);
}

BOOL WinReleasePS(HPS hps) {
    if (!IsLivePS(hps)) {
        return FALSE;
    }
    FreePS(hps);
    return TRUE;
}
