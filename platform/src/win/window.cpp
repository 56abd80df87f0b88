// Classes, window records and the calls that change a window's place in the
// tree, its geometry and its state.
#include <algorithm>
#include <cstring>

#include "win/core.h"

namespace pm {

namespace {

void UnlinkFromParent(Window* w) {
    Window* parent = FindWindow(w->parent);
    if (!parent) {
        return;
    }
    auto& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), w->hwnd), siblings.end());
}

// Children run bottom to top, so going behind a sibling means standing before it in the list: W
// behind B turns [A, B, C] into [A, W, B, C]. HWND_TOP or a handle that is no sibling puts the
// window last, on top.
void LinkToParent(Window* w, Window* parent, HWND insertBehind) {
    w->parent = parent->hwnd;
    auto& siblings = parent->children;
    if (insertBehind == HWND_BOTTOM) {
        siblings.insert(siblings.begin(), w->hwnd);
        return;
    }
    auto it = std::find(siblings.begin(), siblings.end(), insertBehind);
    siblings.insert(it == siblings.end() ? siblings.end() : it, w->hwnd);
}

// A top-level window's surface is made when it is first drawn on or
// shown, when it is known whether it may draw on the screen.
void AttachBacking(Window* w) {
    if (!IsTopLevel(w)) {
        w->backing.reset();
    }
}

// Everything the window looks like on screen must be drawn again.
void RedrawWhereShown(Window* w) {
    if (!IsShowing(w->hwnd)) {
        return;
    }
    if (IsTopLevel(w)) {
        MarkScreenDirty(DesktopRect(w->hwnd));
    }
    InvalidateTree(w->hwnd, w->rect(), true);
}

// What the window covered must show again once it is gone from there.
void ExposeUnder(Window* w, const Rect& parentRect) {
    // The parent is asked, not w itself, since WinShowWindow has already cleared w's visible flag
    // when it calls this.
    if (!IsShowing(w->parent)) {
        return;
    }
    if (IsTopLevel(w)) {
        MarkScreenDirty(parentRect);
    } else {
        InvalidateUnder(w->hwnd, parentRect);
    }
}

// Controls look disabled when they or a parent below their top-level
// window are: what lies inside a window whose state changed is drawn again,
// except below a window that stays disabled anyway.
void RedrawEnabledLook(Window* w) {
    InvalidateTree(w->hwnd, w->rect(), false);
    for (HWND h : w->children) {
        Window* c = FindWindow(h);
        if (c && c->enabledFlag()) {
            RedrawEnabledLook(c);
        }
    }
}

Rect RectInParent(const Window* w) {
    return w->rect().offset(w->x, w->y);
}

// Size and style come from the record, so WM_CREATE sees negative sizes as 0 and never WS_VISIBLE;
// the name and class stay the caller's pointers.
void FillCreateStruct(CREATESTRUCT* cs, const Window* w, PCSZ name, PCSZ cls, HWND behind,
                      PVOID ctl, PVOID pres) {
    cs->pPresParams = pres;
    cs->pCtlData = ctl;
    cs->id = w->id;
    cs->hwndInsertBehind = behind;
    cs->hwndOwner = w->owner;
    cs->cy = w->cy;
    cs->cx = w->cx;
    cs->y = w->y;
    cs->x = w->x;
    cs->flStyle = w->style;
    cs->pszText = name;
    cs->pszClass = cls;
    cs->hwndParent = w->parent;
}

void ReleaseRecord(HWND hwnd) {
    Window* w = FindWindow(hwnd);
    if (!w) {
        return;
    }
    UnlinkFromParent(w);
    // Owners are kept as plain handles, so windows still naming this one must be cleared before it
    // goes.
    for (auto& entry : core().windows) {
        if (entry.second->owner == hwnd) {
            entry.second->owner = NULLHANDLE;
        }
    }
    RegisterLiveHandle(hwnd, false);
    core().windows.erase(hwnd);
}

void DestroyTree(HWND hwnd, bool expose);

// Works on copies of the handles, as DestroyTree takes entries out of the child list and the
// window map. A handle already gone by its turn is passed over: DestroyTree returns when it finds
// no record.
void DestroyChildrenAndOwned(HWND hwnd) {
    Window* w = FindWindow(hwnd);
    std::vector<HWND> children = w ? w->children : std::vector<HWND>{};
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        DestroyTree(*it, false);
    }
    std::vector<HWND> owned;
    for (auto& entry : core().windows) {
        if (entry.second->owner == hwnd && !entry.second->destroying) {
            owned.push_back(entry.first);
        }
    }
    for (HWND o : owned) {
        DestroyTree(o, true);
    }
}

// WM_DESTROY goes to the window before its children and owned windows go.
void DestroyTree(HWND hwnd, bool expose) {
    Window* w = FindWindow(hwnd);
    if (!w || w->destroying) {
        return;
    }
    MoveFocusAwayFrom(hwnd);
    w = FindWindow(hwnd);
    if (!w || w->destroying) {
        return;
    }
    bool shown = expose && IsShowing(hwnd);
    w->destroying = true;
    if (WindowObserver* o = Observer()) {
        o->destroying(hwnd);
    }
    WinSendMsg(hwnd, WM_DESTROY, MPVOID, MPVOID);
    DestroyChildrenAndOwned(hwnd);
    w = FindWindow(hwnd);
    if (!w) {
        return;
    }
    Rect under = RectInParent(w);
    HWND parent = w->parent;
    bool top = IsTopLevel(w);
    if (WindowObserver* o = Observer()) {
        o->destroyed(hwnd);
    }
    ReleaseRecord(hwnd);
    if (shown && FindWindow(parent)) {
        if (top) {
            MarkScreenDirty(under);
        } else {
            InvalidateTree(parent, under, true);
        }
    }
}

void SendSize(HWND hwnd, int oldCx, int oldCy, int cx, int cy) {
    WinSendMsg(hwnd, WM_SIZE, MPFROM2SHORT(oldCx, oldCy), MPFROM2SHORT(cx, cy));
}

void ResizeTopLevel(Window* w, int oldCx, int oldCy) {
    if (w->backing) {
        w->backing->resize(w->cx, w->cy);
    }
    if (w->classStyle & CS_SIZEREDRAW) {
        InvalidateTree(w->hwnd, w->rect(), false);
        return;
    }
    if (w->cx > oldCx) {
        InvalidateTree(w->hwnd, {oldCx, 0, w->cx, w->cy}, false);
    }
    if (w->cy > oldCy) {
        InvalidateTree(w->hwnd, {0, oldCy, w->cx, w->cy}, false);
    }
}

void Reorder(Window* w, HWND behind) {
    Window* parent = FindWindow(w->parent);
    // Behind itself is no move: once unlinked, w would not be found among its siblings and would
    // land on top.
    if (!parent || behind == w->hwnd) {
        return;
    }
    UnlinkFromParent(w);
    LinkToParent(w, parent, behind);
}

}  // namespace

MRESULT EXPENTRY DesktopWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_HOSTCLOSE) {
        CloseFromHost();
        return 0;
    }
    if (msg == WM_PAINT) {
        RECTL r;
        HPS hps = WinBeginPaint(hwnd, nullptr, &r);
        if (Desktop()->backing) {
            FillRgb(hps, r, kDesktopColour);
        } else {
            MarkScreenDirty(Rect{r.xLeft, r.yBottom, r.xRight, r.yTop});
        }
        WinEndPaint(hps);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void DestroyAllWindows() {
    Core& c = core();
    c.focus = c.capture = c.active = NULLHANDLE;
    for (HWND top : TopLevelsTopFirst()) {
        DestroyTree(top, false);
    }
    core().windows.clear();
}

}  // namespace pm

using namespace pm;

BOOL WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData) {
    if (!core().running || !pszClassName || !*pszClassName || !pfnWndProc) {
        return FALSE;
    }
    // Registering a name again replaces the entry; existing windows keep the procedure and style
    // copied from the old one.
    core().classes[pszClassName] = WindowClass{pfnWndProc, flStyle, cbWindowData};
    return TRUE;
}

HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y,
                     LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id,
                     PVOID pCtlData, PVOID pPresParams) {
    Core& c = core();
    Window* parent = FindWindow(hwndParent);
    if (!c.running || !parent || parent->destroying || !pszClass) {
        return NULLHANDLE;
    }
    auto cls = c.classes.find(pszClass);
    if (cls == c.classes.end()) {
        return NULLHANDLE;
    }
    auto record = std::make_unique<Window>();
    Window* w = record.get();
    w->hwnd = c.nextHandle++;
    w->className = pszClass;
    w->classStyle = cls->second.style;
    w->proc = cls->second.proc;
    w->style = flStyle & ~WS_VISIBLE;
    w->id = id;
    w->owner = FindWindow(hwndOwner) ? hwndOwner : NULLHANDLE;
    w->x = x;
    w->y = y;
    w->cx = std::max<LONG>(cx, 0);
    w->cy = std::max<LONG>(cy, 0);
    w->text = pszName ? pszName : "";
    w->words.assign((cls->second.cbWindowData + 3) / 4, nullptr);
    c.windows[w->hwnd] = std::move(record);
    RegisterLiveHandle(w->hwnd, true);
    LinkToParent(w, parent, hwndInsertBehind);
    AttachBacking(w);

    HWND hwnd = w->hwnd;
    CREATESTRUCT cs;
    FillCreateStruct(&cs, w, pszName, pszClass, hwndInsertBehind, pCtlData, pPresParams);
    if (WinSendMsg(hwnd, WM_CREATE, MPFROMP(pCtlData), MPFROMP(&cs))) {
        // A refused creation never saw a complete window: no WM_DESTROY.
        if (Window* failed = FindWindow(hwnd)) {
            failed->destroying = true;
            DestroyChildrenAndOwned(hwnd);
            ReleaseRecord(hwnd);
        }
        return NULLHANDLE;
    }
    if (!FindWindow(hwnd)) {
        return NULLHANDLE;
    }
    if (cx > 0 || cy > 0) {
        SendSize(hwnd, 0, 0, w->cx, w->cy);
    }
    if (WindowObserver* o = Observer(); o && FindWindow(hwnd)) {
        o->created(hwnd);
    }
    if ((flStyle & WS_VISIBLE) && FindWindow(hwnd)) {
        WinShowWindow(hwnd, TRUE);
    }
    return FindWindow(hwnd) ? hwnd : NULLHANDLE;
}

BOOL WinDestroyWindow(HWND hwnd) {
    Window* w = FindWindow(hwnd);
    if (!w || hwnd == HWND_DESKTOP || w->destroying) {
        return FALSE;
    }
    DestroyTree(hwnd, true);
    return TRUE;
}

// False as soon as destruction begins, though FindWindow still finds the record while WM_DESTROY
// is being handled.
BOOL WinIsWindow(HAB, HWND hwnd) {
    Window* w = FindWindow(hwnd);
    return w && !w->destroying;
}

// ---- Window words -----------------------------------------------------------------

static PVOID* WordSlot(HWND hwnd, LONG index) {
    // The index is a byte offset and must be a multiple of 4, but each slot holds a whole pointer:
    // 8 means words[2], and with three slots 12 is refused.
    Window* w = FindWindow(hwnd);
    if (!w || index < 0 || index % 4 != 0 || size_t(index / 4) >= w->words.size()) {
        return nullptr;
    }
    return &w->words[index / 4];
}

BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p) {
    PVOID* slot = WordSlot(hwnd, index);
    if (!slot) {
        return FALSE;
    }
    *slot = p;
    return TRUE;
}

PVOID WinQueryWindowPtr(HWND hwnd, LONG index) {
    PVOID* slot = WordSlot(hwnd, index);
    return slot ? *slot : nullptr;
}

BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul) {
    if (index == QWL_STYLE) {
        Window* w = FindWindow(hwnd);
        if (!w) {
            return FALSE;
        }
        // Keeps the window's present visible bit, since showing and hiding must go through
        // WinShowWindow, which also redraws, moves the focus and sends WM_SHOW.
        w->style = (ul & ~WS_VISIBLE) | (w->style & WS_VISIBLE);
        return TRUE;
    }
    // The number shares its slot with WinSetWindowPtr, so either call overwrites what the other
    // stored there.
    return WinSetWindowPtr(hwnd, index, reinterpret_cast<PVOID>(uintptr_t(ul)));
}

ULONG WinQueryWindowULong(HWND hwnd, LONG index) {
    if (index == QWL_STYLE) {
        Window* w = FindWindow(hwnd);
        return w ? w->style : 0;
    }
    return ULONG(reinterpret_cast<uintptr_t>(WinQueryWindowPtr(hwnd, index)));
}

USHORT WinQueryWindowUShort(HWND hwnd, LONG index) {
    Window* w = FindWindow(hwnd);
    if (!w) {
        return 0;
    }
    if (index == QWS_ID) {
        return USHORT(w->id);
    }
    return USHORT(WinQueryWindowULong(hwnd, index));
}

// ---- Relations ----------------------------------------------------------------------

static HWND Sibling(const Window* w, int step) {
    Window* parent = FindWindow(w->parent);
    if (!parent) {
        return NULLHANDLE;
    }
    auto& s = parent->children;
    auto it = std::find(s.begin(), s.end(), w->hwnd);
    if (it == s.end()) {
        return NULLHANDLE;
    }
    // A step of +1 goes towards the top: in [A, B, C], B gives C, and C gives NULLHANDLE.
    long i = long(it - s.begin()) + step;
    return i >= 0 && i < long(s.size()) ? s[i] : NULLHANDLE;
}

HWND WinQueryWindow(HWND hwnd, LONG cmd) {
    Window* w = FindWindow(hwnd);
    if (!w) {
        return NULLHANDLE;
    }
    switch (cmd) {
        case QW_NEXT:
            return Sibling(w, -1);
        case QW_PREV:
            return Sibling(w, +1);
        case QW_TOP:
            return w->children.empty() ? NULLHANDLE : w->children.back();
        case QW_BOTTOM:
            return w->children.empty() ? NULLHANDLE : w->children.front();
        case QW_OWNER:
            return w->owner;
        case QW_PARENT:
            return w->parent;
        default:
            return NULLHANDLE;
    }
}

HWND WinWindowFromID(HWND hwndParent, ULONG id) {
    Window* parent = FindWindow(hwndParent);
    if (!parent) {
        return NULLHANDLE;
    }
    // Ids need not be unique: among direct children with the same id the topmost wins, and one
    // being destroyed is passed over.
    for (auto it = parent->children.rbegin(); it != parent->children.rend(); ++it) {
        Window* c = FindWindow(*it);
        if (c && c->id == id && !c->destroying) {
            return c->hwnd;
        }
    }
    return NULLHANDLE;
}

// The point is in hwnd's own coordinates. Unlike HitTest, this finds disabled children too.
// Without fChildren it stops at the direct child under the point; with it, it goes down to the
// deepest visible one.
HWND WinWindowFromPoint(HWND hwnd, PPOINTL pptl, BOOL fChildren) {
    Window* w = FindWindow(hwnd);
    if (!w || !pptl || !w->rect().contains(pptl->x, pptl->y)) {
        return NULLHANDLE;
    }
    int x = pptl->x, y = pptl->y;
    for (;;) {
        Window* hit = nullptr;
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
            Window* c = FindWindow(*it);
            if (c && c->visibleFlag() && RectInParent(c).contains(x, y)) {
                hit = c;
                break;
            }
        }
        if (!hit) {
            return w->hwnd;
        }
        if (!fChildren) {
            return hit->hwnd;
        }
        x -= hit->x;
        y -= hit->y;
        w = hit;
    }
}

BOOL WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL) {
    Window* w = FindWindow(hwnd);
    Window* parent = FindWindow(hwndNewParent);
    // IsDescendant also holds for the window itself, so neither it nor anything inside it can
    // become its parent; a ring would keep the upward walks from ending.
    if (!w || !parent || hwnd == HWND_DESKTOP || IsDescendant(hwndNewParent, hwnd)) {
        return FALSE;
    }
    if (w->parent == hwndNewParent) {
        return TRUE;
    }
    // Exposing comes first, while the window is still linked to the old parent. x and y are kept
    // and count from the new parent afterwards.
    ExposeUnder(w, RectInParent(w));
    UnlinkFromParent(w);
    LinkToParent(w, parent, HWND_TOP);
    AttachBacking(w);
    RedrawWhereShown(w);
    return TRUE;
}

// Keys and notices travel up the owners: a window must not come to own
// itself, however far round.
static bool Owns(HWND owner, HWND hwnd) {
    // A chain without a ring has at most as many links as there are windows, so the count ends the
    // walk even if a ring exists.
    size_t steps = core().windows.size();
    for (Window* w = FindWindow(hwnd); w && steps > 0; w = FindWindow(w->owner), --steps) {
        if (w->hwnd == owner) {
            return true;
        }
    }
    return false;
}

BOOL WinSetOwner(HWND hwnd, HWND hwndNewOwner) {
    Window* w = FindWindow(hwnd);
    // NULLHANDLE takes the owner away. If A owns B, making B the owner of A fails, as the walk
    // from B reaches A.
    if (!w || (hwndNewOwner && (!FindWindow(hwndNewOwner) || Owns(hwnd, hwndNewOwner)))) {
        return FALSE;
    }
    w->owner = hwndNewOwner;
    return TRUE;
}

LONG WinQueryClassName(HWND hwnd, LONG cchMax, PCH pch) {
    Window* w = FindWindow(hwnd);
    if (!w || !pch || cchMax <= 0) {
        return 0;
    }
    // One place is kept for the terminator, which the result does not count: with cchMax 5, a name
    // of six characters gives its first four and returns 4.
    LONG n = std::min<LONG>(LONG(w->className.size()), cchMax - 1);
    std::memcpy(pch, w->className.data(), n);
    pch[n] = '\0';
    return n;
}

PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp) {
    Window* w = FindWindow(hwnd);
    if (!w || !pfnwp) {
        return nullptr;
    }
    PFNWP old = w->proc;
    // Changes this window alone, not its class. The old procedure is returned so that the new one
    // can pass messages on to it.
    w->proc = pfnwp;
    return old;
}

// ---- Text -------------------------------------------------------------------------

BOOL WinSetWindowText(HWND hwnd, PCSZ pszText) {
    Window* w = FindWindow(hwnd);
    if (!w) {
        return FALSE;
    }
    w->text = pszText ? pszText : "";
    WinSendMsg(hwnd, WM_SETWINDOWPARAMS, MPVOID, MPVOID);
    if (hwnd == core().active) {
        UpdateDriverTitle();
    }
    if (WindowObserver* o = Observer()) {
        o->textChanged(hwnd);
    }
    return TRUE;
}

LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer) {
    Window* w = FindWindow(hwnd);
    if (!w || !pchBuffer || cchBufferMax <= 0) {
        return 0;
    }
    LONG n = std::min<LONG>(LONG(w->text.size()), cchBufferMax - 1);
    std::memcpy(pchBuffer, w->text.data(), n);
    pchBuffer[n] = '\0';
    return n;
}

LONG WinQueryWindowTextLength(HWND hwnd) {
    Window* w = FindWindow(hwnd);
    return w ? LONG(w->text.size()) : 0;
}

// ---- State --------------------------------------------------------------------------

BOOL WinEnableWindow(HWND hwnd, BOOL fEnable) {
    Window* w = FindWindow(hwnd);
    if (!w || hwnd == HWND_DESKTOP) {
        return FALSE;
    }
    if (w->enabledFlag() == bool(fEnable)) {
        return TRUE;
    }
    if (fEnable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        if (IsDescendant(core().capture, hwnd)) {
            WinSetCapture(HWND_DESKTOP, NULLHANDLE);
        }
    }
    if (!IsTopLevel(w)) {
        RedrawEnabledLook(w);
    }
    WinSendMsg(hwnd, WM_ENABLE, MPFROMSHORT(fEnable ? TRUE : FALSE), MPVOID);
    if (WindowObserver* o = Observer()) {
        o->enabledChanged(hwnd);
    }
    return TRUE;
}

BOOL WinIsWindowEnabled(HWND hwnd) {
    return IsEnabledTree(hwnd);
}

BOOL WinShowWindow(HWND hwnd, BOOL fShow) {
    Window* w = FindWindow(hwnd);
    if (!w || hwnd == HWND_DESKTOP) {
        return FALSE;
    }
    if (w->visibleFlag() == bool(fShow)) {
        return TRUE;
    }
    if (fShow) {
        w->style |= WS_VISIBLE;
        RedrawWhereShown(w);
    } else {
        MoveFocusAwayFrom(hwnd);
        w = FindWindow(hwnd);
        if (!w) {
            return FALSE;
        }
        bool wasShowing = IsShowing(hwnd);
        w->style &= ~WS_VISIBLE;
        w->invalid = Rect{};
        if (wasShowing) {
            ExposeUnder(w, RectInParent(w));
        }
    }
    WinSendMsg(hwnd, WM_SHOW, MPFROMSHORT(fShow ? TRUE : FALSE), MPVOID);
    if (WindowObserver* o = Observer()) {
        o->shown(hwnd, fShow);
    }
    return TRUE;
}

BOOL WinIsWindowVisible(HWND hwnd) {
    return IsShowing(hwnd);
}

// ---- Geometry -----------------------------------------------------------------------

BOOL WinQueryWindowRect(HWND hwnd, PRECTL prcl) {
    Window* w = FindWindow(hwnd);
    if (!w || !prcl) {
        return FALSE;
    }
    *prcl = RECTL{0, 0, w->cx, w->cy};
    return TRUE;
}

BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp) {
    Window* w = FindWindow(hwnd);
    if (!w || !pswp) {
        return FALSE;
    }
    pswp->fl = w->visibleFlag() ? SWP_SHOW : SWP_HIDE;
    pswp->cx = w->cx;
    pswp->cy = w->cy;
    pswp->x = w->x;
    pswp->y = w->y;
    pswp->hwndInsertBehind = WinQueryWindow(hwnd, QW_PREV);
    pswp->hwnd = hwnd;
    return TRUE;
}

// Hiding comes first, showing and activating last, so that a hidden window appears already at its
// new place and size.
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
    Window* w = FindWindow(hwnd);
    if (!w || hwnd == HWND_DESKTOP) {
        return FALSE;
    }
    if (fl & SWP_HIDE) {
        WinShowWindow(hwnd, FALSE);
    }
    w = FindWindow(hwnd);
    if (!w) {
        return FALSE;
    }
    Rect oldRect = RectInParent(w);
    int oldCx = w->cx, oldCy = w->cy;
    // Values equal to the present ones count as no change: no redraw for them and no message.
    bool moved = (fl & SWP_MOVE) && (x != w->x || y != w->y);
    bool sized =
        (fl & SWP_SIZE) && (std::max<LONG>(cx, 0) != w->cx || std::max<LONG>(cy, 0) != w->cy);
    bool reordered = (fl & SWP_ZORDER) != 0;
    if (moved) {
        w->x = x;
        w->y = y;
    }
    if (sized) {
        w->cx = std::max<LONG>(cx, 0);
        w->cy = std::max<LONG>(cy, 0);
    }
    if (reordered) {
        Reorder(w, hwndInsertBehind);
    }
    if (moved || sized || reordered) {
        ExposeUnder(w, oldRect);
        if (IsTopLevel(w)) {
            if (sized) {
                // Also done for a hidden window, since the surface must keep the window's size.
                ResizeTopLevel(w, oldCx, oldCy);
            }
            MarkScreenDirty(DesktopRect(hwnd));
        } else {
            RedrawWhereShown(w);
        }
    }
    if (sized) {
        SendSize(hwnd, oldCx, oldCy, w->cx, w->cy);
    }
    // Looked up again, as the WM_SIZE handler may have destroyed the window; a class without
    // CS_MOVENOTIFY gets no WM_MOVE.
    if (moved && (w = FindWindow(hwnd)) && (w->classStyle & CS_MOVENOTIFY)) {
        WinSendMsg(hwnd, WM_MOVE, MPVOID, MPVOID);
    }
    if (fl & SWP_SHOW) {
        WinShowWindow(hwnd, TRUE);
    }
    if ((fl & SWP_ACTIVATE) && FindWindow(hwnd)) {
        WinSetActiveWindow(HWND_DESKTOP, hwnd);
    }
    return FindWindow(hwnd) != nullptr;
}

BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt) {
    if (!FindWindow(hwndFrom) || !FindWindow(hwndTo) || (cwpt > 0 && !prgptl)) {
        return FALSE;
    }
    // Points go through desktop coordinates: from an origin of (110, 70) to one of (100, 50), the
    // point (5, 5) becomes (15, 25).
    POINTL from = DesktopOrigin(hwndFrom);
    POINTL to = DesktopOrigin(hwndTo);
    for (LONG i = 0; i < cwpt; ++i) {
        prgptl[i].x += from.x - to.x;
        prgptl[i].y += from.y - to.y;
    }
    return TRUE;
}

LONG WinQuerySysValue(HWND, LONG iSysValue) {
    Window* d = Desktop();
    if (!d) {
        return 0;
    }
    switch (iSysValue) {
        case SV_CXSCREEN:
            return d->cx;
        case SV_CYSCREEN:
            return d->cy;
        default:
            return 0;
    }
}
