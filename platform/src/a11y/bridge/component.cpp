// Where an accessible lies on the screen. The desktop's origin is at its
// lower left; the screen's is at the top left.
#include "a11y/bridge/node.h"
#include "frame/frame.h"

namespace pm::a11y {

namespace {

// On the desktop: a window's rectangle, or the row or item of a list or a
// menu, where it is shown or would be.
bool DesktopRect(const Node* node, RECTL* r) {
    switch (node->kind) {
        case Kind::Application:
            return false;
        case Kind::ListItem:
            return WinSendMsg(node->hwnd, LM_QUERYITEMRECT, MPFROMSHORT(node->bar), MPFROMP(r));
        case Kind::MenuItem:
            return WinSendMsg(node->hwnd, MM_QUERYITEMRECT, MPFROM2SHORT(node->bar, node->item),
                              MPFROMP(r));
        case Kind::FrameButton: {
            MinMaxButtonInfo info{};
            if (!WinSendMsg(node->hwnd, MMM_QUERYBUTTON, MPFROMLONG(node->bar), &info)) {
                return false;
            }
            *r = info.rect;
            break;
        }
        case Kind::Window:
            if (!WinQueryWindowRect(node->hwnd, r)) {
                return false;
            }
            break;
    }
    POINTL corners[2] = {{r->xLeft, r->yBottom}, {r->xRight, r->yTop}};
    WinMapWindowPoints(node->hwnd, HWND_DESKTOP, corners, 2);
    *r = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    return true;
}

// A departed node answers the place it had as its window went: a screen
// reader passes over a value change of a bar without a size.
void GetExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                AtkCoordType coords) {
    Node* node = NodeOf(component);
    Extents e = !node || node->defunct ? Extents{} : node->departed ? node->place : ExtentsOf(node);
    *x = coords == ATK_XY_WINDOW ? e.x - e.windowX : e.x;
    *y = coords == ATK_XY_WINDOW ? e.y - e.windowY : e.y;
    *width = e.width;
    *height = e.height;
}

gboolean GrabFocus(AtkComponent* component) {
    Node* node = NodeOf(component);
    if (!Answers(node) || node->kind != Kind::Window ||
        !(StatesOf(node) >> ATK_STATE_SENSITIVE & 1)) {
        return FALSE;
    }
    AtkObject* object = ATK_OBJECT(g_object_ref(node->object));
    Defer([object] {
        Node* n = NodeOf(object);
        if (Answers(n)) {
            WinSetFocus(HWND_DESKTOP, n->hwnd);
        }
        g_object_unref(object);
    });
    return TRUE;
}

}  // namespace

Extents ExtentsOf(const Node* node) {
    RECTL r;
    if (!Answers(node) || !DesktopRect(node, &r)) {
        return {};
    }
    LONG desktopHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    HWND top = node->hwnd;
    while (WinQueryWindow(top, QW_PARENT) != HWND_DESKTOP) {
        top = WinQueryWindow(top, QW_PARENT);
    }
    SWP swp{};
    WinQueryWindowPos(top, &swp);
    Extents e;
    e.x = r.xLeft;
    e.y = desktopHeight - r.yTop;
    e.width = r.xRight - r.xLeft;
    e.height = r.yTop - r.yBottom;
    e.windowX = swp.x;
    e.windowY = desktopHeight - (swp.y + swp.cy);
    return e;
}

void InitComponent(AtkComponentIface* iface) {
    iface->get_extents = GetExtents;
    iface->grab_focus = GrabFocus;
}

}  // namespace pm::a11y
