// The frame window (WC_FRAME): border, the parts its creation flags ask for,
// layout of the parts and the client, sizing, minimise and maximise.
#include "frame/frame.h"

#include <algorithm>
#include <memory>
#include <string>

#include "pm/dos.h"
#include "pm/gpi.h"
#include "win/classes.h"
#include "win/state.h"

namespace pm {

namespace {

constexpr LONG kSizeBorder = 4;
constexpr LONG kDialogBorder = 3;
constexpr LONG kThinBorder = 1;
constexpr LONG kMinimizedWidth = 200;

// Separate bits, so that a corner can move two sides at once: kLeft | kTop is 9.
enum Edge { kLeft = 1, kRight = 2, kBottom = 4, kTop = 8 };

// One per frame window, attached in Create and deleted on WM_DESTROY.
struct FrameData {
    ULONG flags = 0;  // FCF_*, with the border styles folded in
    // Points into the resource's data and is not owned; null when there is no icon.
    const ICONTEMPLATE* icon = nullptr;
    FrameState state = FrameState::Normal;
    SWP normal{};  // where a minimised or maximised frame returns to
    // Edge bits of the sizing drag in progress, 0 when there is none.
    int sizingEdges = 0;
    POINTL dragStart{};  // parent coordinates
    SWP dragFrom{};
};

// Borders can be asked for by window style or by creation flag. After folding, the rest of the
// code tests only the FCF_ bits.
ULONG FoldBorderStyles(ULONG flags, ULONG style) {
    if (style & FS_SIZEBORDER) {
        flags |= FCF_SIZEBORDER;
    }
    if (style & FS_DLGBORDER) {
        flags |= FCF_DLGBORDER;
    }
    if (style & FS_BORDER) {
        flags |= FCF_BORDER;
    }
    return flags;
}

// The bits are tested from the widest border down, so a frame with both FCF_SIZEBORDER and
// FCF_BORDER gets 4 and not 1.
LONG BorderWidth(ULONG flags) {
    if (flags & FCF_SIZEBORDER) {
        return kSizeBorder;
    }
    if (flags & FCF_DLGBORDER) {
        return kDialogBorder;
    }
    return (flags & FCF_BORDER) ? kThinBorder : 0;
}

bool HasTitleRow(ULONG flags) {
    return (flags & (FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX)) != 0;
}

LONG MinMaxButtons(ULONG flags) {
    return ((flags & FCF_MINBUTTON) ? 1 : 0) + ((flags & FCF_MAXBUTTON) ? 1 : 0);
}

LONG FontHeight(HWND hwnd) {
    FONTMETRICS fm{};
    HPS hps = WinGetPS(hwnd);
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    WinReleasePS(hps);
    return fm.lMaxBaselineExt;
}

POINTL ParentSize(HWND hwnd) {
    HWND parent = WinQueryWindow(hwnd, QW_PARENT);
    if (parent == HWND_DESKTOP || !parent) {
        return {WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN),
                WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN)};
    }
    RECTL r;
    WinQueryWindowRect(parent, &r);
    return {r.xRight, r.yTop};
}

// The casts to SHORT keep the sign: with the mouse captured the pointer can be left of or below
// the frame, and 0xFFFB must read as -5, not 65531. Parent coordinates are used because the
// frame's own origin moves during a drag.
POINTL ToParent(HWND hwnd, MPARAM mp) {
    POINTL pt = {SHORT(SHORT1FROMMP(mp)), SHORT(SHORT2FROMMP(mp))};
    WinMapWindowPoints(hwnd, WinQueryWindow(hwnd, QW_PARENT), &pt, 1);
    return pt;
}

// A missing part is skipped, so callers need not test for it, and sizes that come out negative in
// a very small frame become 0.
void Place(HWND part, LONG x, LONG y, LONG cx, LONG cy) {
    if (part) {
        WinSetWindowPos(part, NULLHANDLE, x, y, std::max(cx, LONG(0)), std::max(cy, LONG(0)),
                        SWP_MOVE | SWP_SIZE);
    }
}

void ShowPart(HWND part, bool show) {
    // Tests the part's own style bit, which stays set while the frame itself is hidden.
    // WinIsWindowVisible would also depend on the windows above it.
    bool shown = (WinQueryWindowULong(part, QWL_STYLE) & WS_VISIBLE) != 0;
    if (part && shown != show) {
        WinShowWindow(part, show);
    }
}

// Lays out the title row and returns the top of what lies below it.
LONG LayoutTitleRow(HWND hwnd, const FrameData& fd, LONG left, LONG right, LONG top) {
    // The system menu and each button are squares as high as the row, and the title bar gets what
    // is left. With height 20, left 4, right 300 and both buttons, the menu takes 4 to 24, the
    // buttons 260 to 300 and the title bar 24 to 260.
    LONG height = TitleBarHeight(hwnd);
    LONG y = top - height;
    if (fd.flags & FCF_SYSMENU) {
        Place(WinWindowFromID(hwnd, FID_SYSMENU), left, y, height, height);
        left += height;
    }
    if (fd.flags & FCF_MINMAX) {
        LONG width = height * MinMaxButtons(fd.flags);
        Place(WinWindowFromID(hwnd, FID_MINMAX), right - width, y, width, height);
        right -= width;
    }
    Place(WinWindowFromID(hwnd, FID_TITLEBAR), left, y, right - left, height);
    return y;
}

// The area below the title row and the menu, inside the border.
RECTL Interior(HWND hwnd, const FrameData& fd) {
    // Coordinates start at the bottom left, so the title row and menu are taken off yTop. Layout
    // places the client by this rectangle and Paint fills it, so both rely on the same sums.
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    LONG b = BorderWidth(fd.flags);
    RECTL inside = {b, b, r.xRight - b, r.yTop - b};
    if (HasTitleRow(fd.flags)) {
        inside.yTop -= TitleBarHeight(hwnd);
    }
    if (WinWindowFromID(hwnd, FID_MENU) && fd.state != FrameState::Minimized) {
        inside.yTop -= MenuBarHeight(hwnd);
    }
    // A frame too low for its parts gets an empty interior instead of an inverted rectangle.
    inside.yTop = std::max(inside.yTop, inside.yBottom);
    return inside;
}

// Works from the top edge down: title row, menu, then the client in the remaining space. It is run
// again whenever the size or state changes.
void Layout(HWND hwnd, const FrameData& fd) {
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    LONG b = BorderWidth(fd.flags);
    LONG top = r.yTop - b;
    if (HasTitleRow(fd.flags)) {
        top = LayoutTitleRow(hwnd, fd, b, r.xRight - b, top);
    }
    // In a minimised frame the menu and client are hidden but not moved; they get a new place when
    // the frame opens again.
    bool open = fd.state != FrameState::Minimized;
    HWND menu = WinWindowFromID(hwnd, FID_MENU);
    if (menu && open) {
        LONG height = MenuBarHeight(hwnd);
        Place(menu, b, top - height, r.xRight - 2 * b, height);
    }
    ShowPart(menu, open);
    HWND client = WinWindowFromID(hwnd, FID_CLIENT);
    if (client && open) {
        RECTL inside = Interior(hwnd, fd);
        Place(client, inside.xLeft, inside.yBottom, inside.xRight - inside.xLeft,
              inside.yTop - inside.yBottom);
    }
    ShowPart(client, open);
}

void FillRing(HPS hps, const RECTL& r, LONG width, LONG colour) {
    // The strips lie inside r and overlap at the corners, which does no harm as they share one
    // colour.
    RECTL sides[4] = {{r.xLeft, r.yBottom, r.xLeft + width, r.yTop},
                      {r.xRight - width, r.yBottom, r.xRight, r.yTop},
                      {r.xLeft, r.yBottom, r.xRight, r.yBottom + width},
                      {r.xLeft, r.yTop - width, r.xRight, r.yTop}};
    for (RECTL& side : sides) {
        WinFillRect(hps, &side, colour);
    }
}

void DrawFrameBorder(HPS hps, const RECTL& r, ULONG flags) {
    LONG width = BorderWidth(flags);
    if (width == kThinBorder) {
        FillRing(hps, r, width, SYSCLR_BUTTONDARK);
        return;
    }
    if (width == 0) {
        return;
    }
    RECTL outer = r;
    FillRing(hps, r, width, SYSCLR_DIALOGBACKGROUND);
    WinDrawBorder(hps, &outer, 1, 1, SYSCLR_BUTTONLIGHT, SYSCLR_BUTTONDARK, 0);
    if (flags & FCF_SIZEBORDER) {
        // Covers the innermost pixel of the border. With width 4 and a frame from 0 to 100, the
        // ring's outer bounds are 3 and 97, so it fills pixels 3 and 96.
        RECTL inner = {r.xLeft + width - 1, r.yBottom + width - 1, r.xRight - width + 1,
                       r.yTop - width + 1};
        FillRing(hps, inner, 1, SYSCLR_BUTTONMIDDLE);
    }
}

// A frame with a client erases the client's area when the client asks for
// it; a frame without one (a dialog) shows its interior in dialog grey.
void Paint(HWND hwnd, const FrameData& fd) {
    HPS hps = WinBeginPaint(hwnd, nullptr, nullptr);
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    DrawFrameBorder(hps, r, fd.flags);
    RECTL inside = Interior(hwnd, fd);
    HWND client = WinWindowFromID(hwnd, FID_CLIENT);
    if (!client) {
        WinFillRect(hps, &inside, SYSCLR_DIALOGBACKGROUND);
    } else if (LONGFROMMR(WinSendMsg(client, WM_ERASEBACKGROUND, MPFROMP(hps), MPFROMP(&inside)))) {
        WinFillRect(hps, &inside, SYSCLR_WINDOW);
    }
    WinEndPaint(hps);
}

int EdgesAt(HWND hwnd, const FrameData& fd, LONG x, LONG y) {
    // Minimised and maximised frames have sizes set by TargetPosition, so their borders cannot be
    // dragged.
    if (!(fd.flags & FCF_SIZEBORDER) || fd.state != FrameState::Normal) {
        return 0;
    }
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    LONG b = BorderWidth(fd.flags);
    if (x >= b && x < r.xRight - b && y >= b && y < r.yTop - b) {
        return 0;
    }
    // Near a corner both of its sides move.
    LONG corner = TitleBarHeight(hwnd);
    // With a title height of 20 in a frame 300 by 200, a press at (2, 190) gives kLeft | kTop,
    // since 2 < 20 and 190 >= 180. A press at (2, 100) gives kLeft alone.
    int edges = 0;
    edges |= x < corner ? kLeft : x >= r.xRight - corner ? kRight : 0;
    edges |= y < corner ? kBottom : y >= r.yTop - corner ? kTop : 0;
    return edges;
}

void TrackSizing(HWND hwnd, const FrameData& fd, MPARAM mp) {
    POINTL pt = ToParent(hwnd, mp);
    // Measured from the start of the drag and not from the last move. After the pointer overshoots
    // a limit and comes back, the edge meets it again at the same spot.
    LONG dx = pt.x - fd.dragStart.x, dy = pt.y - fd.dragStart.y;
    const SWP& from = fd.dragFrom;
    LONG left = from.x, bottom = from.y, right = from.x + from.cx, top = from.y + from.cy;
    LONG title = TitleBarHeight(hwnd);
    // Leaves one square for the system menu, one for the title bar and one for each button. With
    // border 4, title height 20 and both buttons that is 8 + 20 * 4 = 88.
    LONG minWidth = 2 * BorderWidth(fd.flags) + title * (2 + MinMaxButtons(fd.flags));
    LONG minHeight = 2 * BorderWidth(fd.flags) + title + MenuBarHeight(hwnd);
    if (fd.sizingEdges & kLeft) {
        // Only the dragged side is limited, so the opposite one stays put. With right at 300 and a
        // least width of 88, left stops at 212.
        left = std::min(left + dx, right - minWidth);
    }
    if (fd.sizingEdges & kRight) {
        right = std::max(right + dx, left + minWidth);
    }
    if (fd.sizingEdges & kBottom) {
        bottom = std::min(bottom + dy, top - minHeight);
    }
    if (fd.sizingEdges & kTop) {
        // The title bar stays on the desktop, where it can be taken hold of.
        LONG highest = std::max(ParentSize(hwnd).y, from.y + from.cy);
        top = std::clamp(top + dy, bottom + minHeight, highest);
    }
    WinSetWindowPos(hwnd, NULLHANDLE, left, bottom, right - left, top - bottom,
                    SWP_MOVE | SWP_SIZE);
}

bool ButtonDown(HWND hwnd, FrameData& fd, MPARAM mp) {
    // Away from a sizing border this is 0, and the caller passes the press on to the default
    // procedure.
    fd.sizingEdges = EdgesAt(hwnd, fd, SHORT(SHORT1FROMMP(mp)), SHORT(SHORT2FROMMP(mp)));
    if (!fd.sizingEdges) {
        return false;
    }
    fd.dragStart = ToParent(hwnd, mp);
    WinQueryWindowPos(hwnd, &fd.dragFrom);
    // Capture keeps the moves and the release coming here after the pointer has left the thin
    // border.
    WinSetCapture(HWND_DESKTOP, hwnd);
    return true;
}

bool Sizing(HWND hwnd, const FrameData& fd) {
    return fd.sizingEdges && WinQueryCapture(HWND_DESKTOP) == hwnd;
}

void EndSizing(HWND hwnd, FrameData& fd) {
    fd.sizingEdges = 0;
    // Capture is released only while this frame holds it, so another window's capture is left
    // alone.
    if (WinQueryCapture(HWND_DESKTOP) == hwnd) {
        WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    }
}

SWP TargetPosition(HWND hwnd, const FrameData& fd) {
    POINTL parent = ParentSize(hwnd);
    // In the normal state the saved position is returned unchanged.
    SWP target = fd.normal;
    if (fd.state == FrameState::Maximized) {
        target.x = target.y = 0;
        target.cx = parent.x;
        target.cy = parent.y;
    } else if (fd.state == FrameState::Minimized) {
        // A minimised frame is a title row at the parent's bottom edge, kept within its width. A
        // frame 640 wide at x 900 in a parent 1024 wide becomes 200 wide at x 824.
        target.cx = std::min(fd.normal.cx, kMinimizedWidth);
        target.cy = 2 * BorderWidth(fd.flags) + TitleBarHeight(hwnd);
        target.x = std::max(LONG(0), std::min(fd.normal.x, parent.x - target.cx));
        target.y = 0;
    }
    return target;
}

void SetState(HWND hwnd, FrameData& fd, FrameState state) {
    if (state == fd.state) {
        return;
    }
    // Saved only when leaving the normal state. Going from maximised to minimised must not
    // overwrite the position that SC_RESTORE returns to.
    if (fd.state == FrameState::Normal) {
        WinQueryWindowPos(hwnd, &fd.normal);
    }
    // Set before the window is resized, because TargetPosition and the Layout run by WM_SIZE both
    // read it.
    fd.state = state;
    SWP target = TargetPosition(hwnd, fd);
    WinSetWindowPos(hwnd, NULLHANDLE, target.x, target.y, target.cx, target.cy,
                    SWP_MOVE | SWP_SIZE);
    // Run here as well as on WM_SIZE, so the menu and client are shown or hidden even if the new
    // size equals the old one.
    Layout(hwnd, fd);
    WinInvalidateRect(hwnd, nullptr, TRUE);
}

MRESULT SysCommand(HWND hwnd, FrameData& fd, USHORT command) {
    switch (command) {
        case SC_CLOSE: {
            HWND client = WinWindowFromID(hwnd, FID_CLIENT);
            // The client gets to decide about closing; a frame without one, such as a dialog, gets
            // the message itself.
            return WinSendMsg(client ? client : hwnd, WM_CLOSE, 0, 0);
        }
        case SC_MINIMIZE:
            SetState(hwnd, fd, FrameState::Minimized);
            break;
        case SC_MAXIMIZE:
            SetState(hwnd, fd, FrameState::Maximized);
            break;
        case SC_RESTORE:
            SetState(hwnd, fd, FrameState::Normal);
            break;
        case SC_MOVE:
            if (HWND titlebar = WinWindowFromID(hwnd, FID_TITLEBAR); titlebar) {
                WinSendMsg(titlebar, TBM_TRACKMOVE, 0, 0);
            }
            break;
    }
    return 0;
}

bool IsSystemMenuKey(USHORT fs, MPARAM mp2) {
    // The virtual key field counts only when KC_VIRTUALKEY is set; otherwise it is treated as no
    // key.
    USHORT vk = (fs & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : 0;
    bool space = CHAR1FROMMP(mp2) == ' ' || vk == VK_SPACE;
    // Window managers take Alt+Space for their own menu; Shift+Esc is free.
    return ((fs & KC_ALT) && space) || ((fs & KC_SHIFT) && vk == VK_ESC);
}

// Keys the client and the controls left: Alt+Space and Shift+Esc open the
// system menu, Alt+F7 is its Move (also for frames without one), the menu
// bar takes Alt+letter and F10.
bool FrameKey(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    USHORT fs = SHORT1FROMMP(mp1);
    if (fs & KC_KEYUP) {
        return false;
    }
    HWND sysmenu = WinWindowFromID(hwnd, FID_SYSMENU);
    if (IsSystemMenuKey(fs, mp2) && sysmenu) {
        WinSendMsg(sysmenu, MM_STARTMENUMODE, MPFROMLONG(0), MPFROMLONG(TRUE));
        return true;
    }
    // A maximised frame has no Move, so there the key falls through to the menu bar.
    if ((fs & KC_ALT) && (fs & KC_VIRTUALKEY) && SHORT2FROMMP(mp2) == VK_F7 &&
        QueryFrameState(hwnd) != FrameState::Maximized) {
        SysCommand(hwnd, *StateOf<FrameData>(hwnd), SC_MOVE);
        return true;
    }
    HWND menu = WinWindowFromID(hwnd, FID_MENU);
    // The visibility test keeps a minimised frame's hidden menu from taking keys.
    return menu && WinIsWindowVisible(menu) && WinSendMsg(menu, MM_TRANSLATEKEY, mp1, mp2);
}

void CopyTextToTitleBar(HWND hwnd) {
    HWND titlebar = WinWindowFromID(hwnd, FID_TITLEBAR);
    if (!titlebar) {
        return;
    }
    // One more than the length, for the terminating zero that WinQueryWindowText writes.
    std::string text(WinQueryWindowTextLength(hwnd) + 1, '\0');
    WinQueryWindowText(hwnd, LONG(text.size()), text.data());
    WinSetWindowText(titlebar, text.c_str());
}

void CreateParts(HWND hwnd, const FrameData& fd, ULONG idResources, PCSZ title) {
    // Parts are created with no size, and Create calls Layout afterwards to place them. Each is
    // found again later by its FID_ identifier, not through a stored handle.
    if (fd.flags & FCF_SYSMENU) {
        CreateSystemMenu(hwnd, fd.flags);
    }
    if (fd.flags & FCF_TITLEBAR) {
        WinCreateWindow(hwnd, WC_TITLEBAR, title, WS_VISIBLE, 0, 0, 0, 0, hwnd, HWND_TOP,
                        FID_TITLEBAR, nullptr, nullptr);
    }
    if (fd.flags & FCF_MINMAX) {
        ULONG buttons = ((fd.flags & FCF_MINBUTTON) ? MMS_MINBUTTON : 0) |
                        ((fd.flags & FCF_MAXBUTTON) ? MMS_MAXBUTTON : 0);
        WinCreateWindow(hwnd, WC_MINMAX, "", WS_VISIBLE | buttons, 0, 0, 0, 0, hwnd, HWND_TOP,
                        FID_MINMAX, nullptr, nullptr);
    }
    // If the resource is not found, no menu window is made, and Interior and Layout then reserve
    // no space for one.
    const RESOURCE* menu = (fd.flags & FCF_MENU) ? PmFindResource(RT_MENU, idResources) : nullptr;
    if (menu) {
        WinCreateWindow(hwnd, WC_MENU, "", WS_VISIBLE, 0, 0, 0, 0, hwnd, HWND_TOP, FID_MENU,
                        const_cast<void*>(menu->data), nullptr);
    }
}

void Create(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    auto cs = static_cast<const CREATESTRUCT*>(mp2);
    auto fcd = static_cast<const FRAMECDATA*>(mp1);
    auto state = std::make_unique<FrameData>();
    // A frame created without control data has no creation flags or resources, and only the border
    // styles apply.
    ULONG idResources = fcd ? fcd->idResources : 0;
    state->flags = FoldBorderStyles(fcd ? fcd->flCreateFlags : 0, cs->flStyle);
    if (state->flags & FCF_ICON) {
        const RESOURCE* icon = PmFindResource(RT_POINTER, idResources);
        state->icon = icon ? static_cast<const ICONTEMPLATE*>(icon->data) : nullptr;
    }
    // Attached before the parts are created, so that messages reaching the frame meanwhile find
    // its state.
    FrameData& fd = AttachState(hwnd, std::move(state));
    CreateParts(hwnd, fd, idResources, cs->pszText);
    Layout(hwnd, fd);
}

MRESULT EXPENTRY FrameWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Looked up before the switch, so it is still null during WM_CREATE, which does not use it.
    FrameData* fd = StateOf<FrameData>(hwnd);
    switch (msg) {
        case WM_CREATE:
            Create(hwnd, mp1, mp2);
            return MRFROMLONG(FALSE);
        case WM_DESTROY:
            DeleteState<FrameData>(hwnd);
            return 0;
        case WM_SIZE:
            Layout(hwnd, *fd);
            return 0;
        case WM_PAINT:
            Paint(hwnd, *fd);
            return 0;
        case WM_ERASEBACKGROUND:
            // Nothing is erased separately; Paint fills the border and the interior itself.
            return MRFROMLONG(FALSE);
        case WM_ACTIVATE: {
            HWND titlebar = WinWindowFromID(hwnd, FID_TITLEBAR);
            if (titlebar) {
                WinSendMsg(titlebar, WM_ACTIVATE, mp1, mp2);
            }
            return 0;
        }
        case WM_SETWINDOWPARAMS:
            CopyTextToTitleBar(hwnd);
            return MRFROMLONG(TRUE);
        // The keyboard belongs to the client while it shows.
        case WM_SETFOCUS: {
            HWND client = WinWindowFromID(hwnd, FID_CLIENT);
            // A nonzero mp2 means the focus is being gained. While the frame is minimised its
            // client is hidden and the frame keeps the keyboard, so the keys in FrameKey still
            // work.
            if (SHORT1FROMMP(mp2) && client && WinIsWindowVisible(client)) {
                WinSetFocus(HWND_DESKTOP, client);
            }
            return 0;
        }
        case WM_COMMAND: {
            HWND client = WinWindowFromID(hwnd, FID_CLIENT);
            if (client) {
                return WinSendMsg(client, WM_COMMAND, mp1, mp2);
            }
            break;
        }
        case WM_SYSCOMMAND:
            return SysCommand(hwnd, *fd, SHORT1FROMMP(mp1));
        // Keys end here: the owner of a frame is another window, perhaps one
        // kept disabled below a modal dialog.
        case WM_CHAR:
            return MRFROMLONG(FrameKey(hwnd, mp1, mp2));
        case WM_BUTTON1DOWN:
            if (ButtonDown(hwnd, *fd, mp1)) {
                return MRFROMLONG(TRUE);
            }
            break;
        case WM_MOUSEMOVE:
            if (Sizing(hwnd, *fd)) {
                TrackSizing(hwnd, *fd, mp1);
                return MRFROMLONG(TRUE);
            }
            break;
        case WM_BUTTON1UP:
            if (fd->sizingEdges) {
                EndSizing(hwnd, *fd);
                return MRFROMLONG(TRUE);
            }
            break;
        case WM_CAPTURECHANGED:
            // Losing the capture ends the drag at the size reached so far; there is nothing left
            // to release.
            fd->sizingEdges = 0;
            return 0;
        case FM_QUERYICON:
        case WM_QUERYICON:
            return MRFROMP(fd->icon);
        case FM_QUERYSTATE:
            return MRFROMLONG(LONG(fd->state));
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

// A const object at namespace scope is private to its source file unless declared extern.
extern const ClassDescriptor kFrameClass = {WC_FRAME, FrameWndProc, 0, 4};

LONG TitleBarHeight(HWND hwnd) {
    return TitleBarHeightFor(FontHeight(hwnd));
}

// Lets the height be worked out from a font height alone, without a window: a font of 14 gives 20.
LONG TitleBarHeightFor(LONG fontHeight) {
    return fontHeight + 6;
}

LONG FrameBorderWidth(ULONG flCreateFlags) {
    return BorderWidth(flCreateFlags);
}

LONG MenuBarHeight(HWND hwnd) {
    return FontHeight(hwnd) + 6;
}

void UpdateFrameLayout(HWND hwndFrame) {
    // A window with no frame state attached is left as it is.
    if (FrameData* fd = StateOf<FrameData>(hwndFrame)) {
        Layout(hwndFrame, *fd);
    }
}

FrameState QueryFrameState(HWND hwndFrame) {
    // Asks by message instead of reading FrameData; FM_QUERYSTATE sends the enum as a LONG, which
    // is turned back here.
    return FrameState(LONGFROMMR(WinSendMsg(hwndFrame, FM_QUERYSTATE, 0, 0)));
}

}  // namespace pm
