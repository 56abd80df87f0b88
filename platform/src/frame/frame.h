// What a frame window and its parts (title bar, system menu, min/max
// buttons, menu bar) share: private classes and messages, part sizes.
#pragma once

#include "pm/resources.h"
#include "pm/win.h"

namespace pm {

// Classes of frame parts that programs never create themselves.
#define WC_MINMAX ((PCSZ) "#MinMax")
#define WC_MENUPOPUP ((PCSZ) "#MenuPopup")

// Private messages between a frame and its parts; below WM_USER and above
// every public control message.
enum : ULONG {
    FM_QUERYICON = 0x0E00,  // result: the frame's const ICONTEMPLATE*, or null
    FM_QUERYSTATE,          // result: a FrameState
    MM_STARTMENUMODE,       // menu: mp1 bar item, mp2 TRUE to drop its submenu down
    MM_TRANSLATEKEY,        // menu: mp1/mp2 of a WM_CHAR; TRUE when it is the menu's key
    MM_SETHILITE,           // drop-down: mp1 item index or -1
    MM_QUERYHILITE,         // drop-down: result the highlighted index or -1
    MM_ITEMFROMPOINT,       // drop-down: mp1 MPFROM2SHORT(x, y); result index or -1
    TBM_TRACKMOVE,          // title bar: move the frame by keys and pointer until ended
    MM_QUERYITEMINFO,       // menu: mp1 MPFROM2SHORT(bar item, item or -1), mp2 MenuItemInfo*
    MM_SELECTITEM,          // menu: mp1 item id; chosen as a click on it chooses it
    MM_QUERYOPENITEM,       // menu: result the bar item whose drop-down shows, or -1
    MM_QUERYITEMRECT,       // menu: mp1 as MM_QUERYITEMINFO, mp2 RECTL*: on the desktop,
                            // where the item's drop-down shows it or would
    MMM_QUERYBUTTON,        // min/max: mp1 button index, mp2 MinMaxButtonInfo*
};

// What MMM_QUERYBUTTON fills in; TRUE when there is such a button.
struct MinMaxButtonInfo {
    USHORT shows;  // the SC_* its face shows: SC_MINIMIZE, SC_MAXIMIZE or SC_RESTORE
    RECTL rect;    // in the window's coordinates
};

// What MM_QUERYITEMINFO fills in; TRUE when there is such an item.
struct MenuItemInfo {
    ULONG id;
    ULONG style;
    ULONG attribute;
    LONG submenuItems;
    LONG hilite;  // bar item: the highlighted item of its open drop-down, or -1
    char text[64];
};

enum class FrameState { Normal, Minimized, Maximized };

// Class styles of the parts.
#define MS_SYSMENU 0x0001     // WC_MENU: a system menu button, commands as WM_SYSCOMMAND
#define MMS_MINBUTTON 0x0001  // WC_MINMAX: has a minimise button
#define MMS_MAXBUTTON 0x0002  // WC_MINMAX: has a maximise button

// Heights of the title bar row and of the menu bar, from the system font.
LONG TitleBarHeight(HWND hwnd);
// The title bar's height for a font of this maximum baseline extent.
LONG TitleBarHeightFor(LONG fontHeight);
// The width of the border that these FCF_* flags give a frame.
LONG FrameBorderWidth(ULONG flCreateFlags);
LONG MenuBarHeight(HWND hwnd);

// Places the frame's parts and client for its current size.
void UpdateFrameLayout(HWND hwndFrame);

// The system menu button of a frame with FCF_SYSMENU, FID_SYSMENU.
HWND CreateSystemMenu(HWND hwndFrame, ULONG flCreateFlags);
// Draws the system menu button: the icon when there is one, else a mark.
void DrawSystemMenuButton(HPS hps, const RECTL& rcl, const ICONTEMPLATE* icon, bool selected);

FrameState QueryFrameState(HWND hwndFrame);

}  // namespace pm
