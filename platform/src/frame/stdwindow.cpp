// WinCreateStdWindow: a frame with its parts and a client, placed, shown
// and activated.
#include <string>

#include "frame/frame.h"

namespace pm {

namespace {

constexpr LONG kCascadeStep = 24;
constexpr LONG kCascadeSlots = 8;

// Counts the parent's direct children of the frame class, hidden ones included; other windows,
// such as drop-downs, do not move the cascade on.
LONG CountFrames(HWND parent) {
    LONG count = 0;
    for (HWND w = WinQueryWindow(parent, QW_TOP); w; w = WinQueryWindow(w, QW_NEXT)) {
        char name[16] = "";
        WinQueryClassName(w, sizeof name, name);
        count += std::string(name) == WC_FRAME;
    }
    return count;
}

// About 60% of the desktop, each new frame a step lower and to the right
// of the one before.
SWP ShellPosition(HWND parent) {
    LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    if (parent != HWND_DESKTOP) {
        RECTL r;
        WinQueryWindowRect(parent, &r);
        cx = r.xRight;
        cy = r.yTop;
    }
    // The new frame does not exist yet, so the first gets step 0 and the eighth 168; the ninth
    // starts again at 0.
    LONG step = kCascadeStep * (CountFrames(parent) % kCascadeSlots);
    SWP swp{};
    swp.cx = cx * 6 / 10;
    swp.cy = cy * 6 / 10;
    swp.x = cx / 10 + step;
    // y is the lower edge and grows upwards. On a desktop 1000 high the frame is 600 high and the
    // first has y = 1000 - 100 - 600 = 300; taking off the step moves later ones down.
    swp.y = cy - cy / 10 - swp.cy - step;
    return swp;
}

}  // namespace

}  // namespace pm

using namespace pm;

HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG styleClient, HMODULE hmod, ULONG idResources,
                        PHWND phwndClient) {
    // Cleared first, so each failure return below leaves a null client handle.
    if (phwndClient) {
        *phwndClient = NULLHANDLE;
    }
    ULONG flags = pflCreateFlags ? *pflCreateFlags : 0;
    FRAMECDATA fcd = {USHORT(sizeof fcd), flags, hmod, idResources};
    SWP pos = (flags & FCF_SHELLPOSITION) ? ShellPosition(hwndParent) : SWP{};
    HWND frame =
        WinCreateWindow(hwndParent, WC_FRAME, pszTitle ? pszTitle : "", flStyle & ~WS_VISIBLE,
                        pos.x, pos.y, pos.cx, pos.cy, NULLHANDLE, HWND_TOP, 0, &fcd, nullptr);
    if (!frame) {
        return NULLHANDLE;
    }
    HWND client = NULLHANDLE;
    if (pszClientClass && *pszClientClass) {
        // The client starts with no size, so the layout has to run after it is created.
        client = WinCreateWindow(frame, pszClientClass, nullptr, styleClient | WS_VISIBLE, 0, 0, 0,
                                 0, frame, HWND_BOTTOM, FID_CLIENT, nullptr, nullptr);
        if (!client) {
            // A frame whose client failed is of no use to the caller, so it goes too.
            WinDestroyWindow(frame);
            return NULLHANDLE;
        }
    }
    UpdateFrameLayout(frame);
    if (flStyle & WS_VISIBLE) {
        WinShowWindow(frame, TRUE);
        WinSetActiveWindow(HWND_DESKTOP, frame);
        WinSetFocus(HWND_DESKTOP, client ? client : frame);
    }
    if (phwndClient) {
        *phwndClient = client;
    }
    return frame;
}
