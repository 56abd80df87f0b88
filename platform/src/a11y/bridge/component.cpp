// Where an accessible lies on the screen. The desktop's origin is at its
// lower left; the screen's is at the top left.
#include "a11y/bridge/node.h"

namespace pm::a11y {

namespace {

HWND WindowOf(const Node* node) {
    return node->kind == Kind::Application ? NULLHANDLE : node->hwnd;
}

void GetExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                AtkCoordType coords) {
    *x = *y = *width = *height = 0;
    Node* node = NodeOf(component);
    HWND hwnd = Answers(node) ? WindowOf(node) : NULLHANDLE;
    RECTL r;
    if (!hwnd || !WinQueryWindowRect(hwnd, &r)) {
        return;
    }
    POINTL corners[2] = {{r.xLeft, r.yBottom}, {r.xRight, r.yTop}};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, corners, 2);
    LONG desktopHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    *x = corners[0].x;
    *y = desktopHeight - corners[1].y;
    *width = corners[1].x - corners[0].x;
    *height = corners[1].y - corners[0].y;
    if (coords == ATK_XY_WINDOW) {
        HWND top = hwnd;
        while (WinQueryWindow(top, QW_PARENT) != HWND_DESKTOP) {
            top = WinQueryWindow(top, QW_PARENT);
        }
        SWP swp{};
        WinQueryWindowPos(top, &swp);
        *x -= swp.x;
        *y -= desktopHeight - (swp.y + swp.cy);
    }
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

void InitComponent(AtkComponentIface* iface) {
    iface->get_extents = GetExtents;
    iface->grab_focus = GrabFocus;
}

}  // namespace pm::a11y
