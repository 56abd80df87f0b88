// Window system: anchor block, queue, windows, classes, frames, menus,
// dialogs and the standard controls.
#pragma once

#include "pm/types.h"

// ---- Special windows --------------------------------------------------------
#define HWND_DESKTOP ((HWND)1)
#define HWND_TOP ((HWND)3)
#define HWND_BOTTOM ((HWND)4)

// ---- Messages ---------------------------------------------------------------
#define WM_NULL 0x0000
#define WM_CREATE 0x0001  // mp1: control data, mp2: PCREATESTRUCT
#define WM_DESTROY 0x0002
#define WM_ENABLE 0x0004  // mp1: TRUE when enabled
#define WM_SHOW 0x0005    // mp1: TRUE when shown
#define WM_MOVE 0x0006
#define WM_SIZE 0x0007      // mp1: old (cx, cy), mp2: new (cx, cy), as MPFROM2SHORT
#define WM_ACTIVATE 0x000D  // mp1: TRUE when activated, mp2: the window
#define WM_SETFOCUS 0x000F  // mp1: other window, mp2: TRUE when gaining the focus
#define WM_COMMAND 0x0020   // mp1: MPFROMSHORT(id), mp2: MPFROM2SHORT(source, fPointer)
#define WM_SYSCOMMAND 0x0021
#define WM_PAINT 0x0023
#define WM_CLOSE 0x0029
#define WM_QUIT 0x002A
#define WM_CONTROL 0x0030  // mp1: MPFROM2SHORT(id, notice), mp2: control data
#define WM_VSCROLL 0x0031  // mp1: MPFROMSHORT(id), mp2: MPFROM2SHORT(position, SB_*)
#define WM_HSCROLL 0x0032
#define WM_QUERYICON 0x0035        // to a frame; result: its const ICONTEMPLATE*, or null
#define WM_QUERYDLGCODE 0x003A     // result: DLGC_* of the control
#define WM_INITDLG 0x003B          // mp1: focus window suggested, mp2: creation data
#define WM_MATCHMNEMONIC 0x003D    // mp1: MPFROMCHAR(c); result TRUE when the control's mnemonic
#define WM_SETWINDOWPARAMS 0x0040  // sent after WinSetWindowText stored a new text
#define WM_QUERYACCINFO 0x0044     // mp1: PACCINFO to fill; result TRUE when filled
#define WM_ERASEBACKGROUND 0x004F  // mp1: HPS, mp2: PRECTL; result TRUE lets the frame erase
#define WM_MOUSEMOVE 0x0070        // mp1: MPFROM2SHORT(x, y) in window coordinates
#define WM_BUTTON1DOWN 0x0071
#define WM_BUTTON1UP 0x0072
#define WM_BUTTON1DBLCLK 0x0073
#define WM_BUTTON2DOWN 0x0074
#define WM_BUTTON2UP 0x0075
#define WM_MOUSEWHEEL 0x0079  // mp1: position, mp2: MPFROMSHORT(notches, positive = up)
#define WM_CHAR 0x007A        // mp1: MPFROM2SHORT(KC_*, repeat), mp2: MPFROM2SHORT(char, VK_*)
#define WM_CAPTURECHANGED 0x007B
#define WM_MENUEND 0x0083
#define WM_USER 0x1000

// ---- WM_CHAR ------------------------------------------------------------------
#define KC_CHAR 0x0001
#define KC_VIRTUALKEY 0x0002
#define KC_SHIFT 0x0008
#define KC_CTRL 0x0010
#define KC_ALT 0x0020
#define KC_KEYUP 0x0040

#define VK_BUTTON1 0x01
#define VK_BACKSPACE 0x05
#define VK_TAB 0x06
#define VK_BACKTAB 0x07  // Shift+Tab
#define VK_NEWLINE 0x08  // Enter on the main keyboard
#define VK_SHIFT 0x09
#define VK_CTRL 0x0A
#define VK_ALT 0x0B
#define VK_ESC 0x0F
#define VK_SPACE 0x10
#define VK_PAGEUP 0x11
#define VK_PAGEDOWN 0x12
#define VK_END 0x13
#define VK_HOME 0x14
#define VK_LEFT 0x15
#define VK_UP 0x16
#define VK_RIGHT 0x17
#define VK_DOWN 0x18
#define VK_INSERT 0x1A
#define VK_DELETE 0x1B
#define VK_ENTER 0x1E  // Enter on the keypad
#define VK_F1 0x20
#define VK_F7 0x26
#define VK_F10 0x29
#define VK_F11 0x2A
#define VK_F12 0x2B

// ---- WM_QUERYACCINFO ---------------------------------------------------------
// What a window is to assistive technology where its class does not say: a
// program's own control, a kind of dialog. The default procedures answer
// FALSE; a window that answers fills in its role and, for a value, the range.
#define ACCROLE_NONE 0
#define ACCROLE_DIALOG 1
#define ACCROLE_ALERT 2
#define ACCROLE_PROGRESSBAR 3
#define ACCROLE_PANEL 4

struct ACCINFO {
    ULONG role;
    LONG value;
    LONG minimum;
    LONG maximum;
};
typedef ACCINFO* PACCINFO;

// ---- WM_COMMAND sources -----------------------------------------------------
#define CMDSRC_PUSHBUTTON 1
#define CMDSRC_MENU 2
#define CMDSRC_OTHER 0

// ---- WM_SYSCOMMAND ------------------------------------------------------------
#define SC_MOVE 0x8001
#define SC_CLOSE 0x8004
#define SC_MINIMIZE 0x8002
#define SC_MAXIMIZE 0x8003
#define SC_RESTORE 0x8008

// ---- Window styles (high half common, low half class-specific) --------------
#define WS_VISIBLE 0x80000000UL
#define WS_DISABLED 0x40000000UL
#define WS_CLIPCHILDREN 0x20000000UL
#define WS_CLIPSIBLINGS 0x10000000UL
#define WS_PARENTCLIP 0x08000000UL
#define WS_SAVEBITS 0x04000000UL
#define WS_SYNCPAINT 0x02000000UL
#define WS_MINIMIZED 0x01000000UL
#define WS_MAXIMIZED 0x00800000UL
#define WS_GROUP 0x00010000UL
#define WS_TABSTOP 0x00020000UL

// ---- Class styles -------------------------------------------------------------
#define CS_MOVENOTIFY 0x00000001UL
#define CS_SIZEREDRAW 0x00000004UL
#define CS_SYNCPAINT 0x02000000UL

// ---- Frame creation flags and frame styles ----------------------------------
#define FCF_TITLEBAR 0x00000001UL
#define FCF_SYSMENU 0x00000002UL
#define FCF_MENU 0x00000004UL
#define FCF_SIZEBORDER 0x00000008UL
#define FCF_MINBUTTON 0x00000010UL
#define FCF_MAXBUTTON 0x00000020UL
#define FCF_MINMAX (FCF_MINBUTTON | FCF_MAXBUTTON)
#define FCF_VERTSCROLL 0x00000040UL
#define FCF_HORZSCROLL 0x00000080UL
#define FCF_DLGBORDER 0x00000100UL
#define FCF_BORDER 0x00000200UL
#define FCF_SHELLPOSITION 0x00000400UL
#define FCF_TASKLIST 0x00000800UL
#define FCF_NOBYTEALIGN 0x00001000UL
#define FCF_NOMOVEWITHOWNER 0x00002000UL
#define FCF_ICON 0x00004000UL
#define FCF_ACCELTABLE 0x00008000UL
#define FCF_STANDARD 0x0000CC3FUL

#define FS_BORDER 0x00000100UL
#define FS_DLGBORDER 0x00000080UL
#define FS_SIZEBORDER 0x00000008UL

// Frame control ids.
#define FID_SYSMENU 0x8002
#define FID_TITLEBAR 0x8003
#define FID_MINMAX 0x8004
#define FID_MENU 0x8005
#define FID_CLIENT 0x8008

// ---- Predefined window classes ----------------------------------------------
#define WC_FRAME ((PCSZ) "#Frame")
#define WC_BUTTON ((PCSZ) "#Button")
#define WC_STATIC ((PCSZ) "#Static")
#define WC_ENTRYFIELD ((PCSZ) "#EntryField")
#define WC_LISTBOX ((PCSZ) "#ListBox")
#define WC_COMBOBOX ((PCSZ) "#ComboBox")
#define WC_MLE ((PCSZ) "#MLE")
#define WC_SCROLLBAR ((PCSZ) "#ScrollBar")
#define WC_TITLEBAR ((PCSZ) "#TitleBar")
#define WC_MENU ((PCSZ) "#Menu")

// ---- Window queries ---------------------------------------------------------
#define QW_NEXT 0
#define QW_PREV 1
#define QW_TOP 2
#define QW_BOTTOM 3
#define QW_OWNER 4
#define QW_PARENT 5

#define QWS_ID (-1)
#define QWL_STYLE (-2)

// WinSetWindowPos flags.
#define SWP_SIZE 0x0001
#define SWP_MOVE 0x0002
#define SWP_ZORDER 0x0004
#define SWP_SHOW 0x0008
#define SWP_HIDE 0x0010
#define SWP_ACTIVATE 0x0080

struct SWP {
    ULONG fl;
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    HWND hwndInsertBehind;
    HWND hwnd;
};
typedef SWP* PSWP;

// The record behind WM_CREATE's second parameter.
struct CREATESTRUCT {
    PVOID pPresParams;
    PVOID pCtlData;
    ULONG id;
    HWND hwndInsertBehind;
    HWND hwndOwner;
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    ULONG flStyle;
    PCSZ pszText;
    PCSZ pszClass;
    HWND hwndParent;
};
typedef CREATESTRUCT* PCREATESTRUCT;

// Control data of a frame window (WinCreateWindow with WC_FRAME): which
// frame parts to create, and the resources (menu, icon) they come from.
struct FRAMECDATA {
    USHORT cb;
    ULONG flCreateFlags;
    HMODULE hmodResources;
    ULONG idResources;
};
typedef FRAMECDATA* PFRAMECDATA;

// System values.
#define SV_CXSCREEN 20
#define SV_CYSCREEN 21

// ---- Anchor block and message queue -----------------------------------------
HAB WinInitialize(ULONG flOptions);
BOOL WinTerminate(HAB hab);
HMQ WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL WinDestroyMsgQueue(HMQ hmq);

// ---- Messages ---------------------------------------------------------------
#define PM_REMOVE 0x0001
#define PM_NOREMOVE 0x0000

BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFirst, ULONG msgLast);
BOOL WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFirst, ULONG msgLast, ULONG fl);
MRESULT WinDispatchMsg(HAB hab, PQMSG pqmsg);
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// ---- Classes and windows ----------------------------------------------------
BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle,
                      ULONG cbWindowData);
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y,
                     LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id,
                     PVOID pCtlData, PVOID pPresParams);
HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG styleClient, HMODULE hmod, ULONG idResources,
                        PHWND phwndClient);
BOOL WinDestroyWindow(HWND hwnd);
BOOL WinIsWindow(HAB hab, HWND hwnd);

// Window words: each index names a pointer-sized slot; the class's byte count
// is rounded up to whole 4-byte slots, each able to hold a pointer.
BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p);
PVOID WinQueryWindowPtr(HWND hwnd, LONG index);
BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul);
ULONG WinQueryWindowULong(HWND hwnd, LONG index);    // also QWL_STYLE
USHORT WinQueryWindowUShort(HWND hwnd, LONG index);  // QWS_ID

HWND WinQueryWindow(HWND hwnd, LONG cmd);
HWND WinWindowFromID(HWND hwndParent, ULONG id);
HWND WinWindowFromPoint(HWND hwnd, PPOINTL pptl, BOOL fChildren);
BOOL WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw);
BOOL WinSetOwner(HWND hwnd, HWND hwndNewOwner);
LONG WinQueryClassName(HWND hwnd, LONG cchMax, PCH pch);
// Replaces the window's procedure; returns the previous one, which the new
// procedure passes unhandled messages to.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp);

BOOL WinSetWindowText(HWND hwnd, PCSZ pszText);
LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer);
LONG WinQueryWindowTextLength(HWND hwnd);

BOOL WinEnableWindow(HWND hwnd, BOOL fEnable);
BOOL WinIsWindowEnabled(HWND hwnd);
BOOL WinShowWindow(HWND hwnd, BOOL fShow);
BOOL WinIsWindowVisible(HWND hwnd);

BOOL WinQueryWindowRect(HWND hwnd, PRECTL prcl);  // (0, 0, cx, cy)
BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp);     // position in the parent
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt);
LONG WinQuerySysValue(HWND hwndDesktop, LONG iSysValue);

BOOL WinSetFocus(HWND hwndDesktop, HWND hwndSetFocus);
HWND WinQueryFocus(HWND hwndDesktop);
BOOL WinSetCapture(HWND hwndDesktop, HWND hwnd);  // NULLHANDLE releases
HWND WinQueryCapture(HWND hwndDesktop);
BOOL WinSetActiveWindow(HWND hwndDesktop, HWND hwnd);
HWND WinQueryActiveWindow(HWND hwndDesktop);

// ---- Painting ---------------------------------------------------------------
BOOL WinInvalidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren);
BOOL WinUpdateWindow(HWND hwnd);
HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint);
BOOL WinEndPaint(HPS hps);
HPS WinGetPS(HWND hwnd);
BOOL WinReleasePS(HPS hps);

// ---- Dialogs ----------------------------------------------------------------
#define DID_OK 1
#define DID_CANCEL 2
#define DID_ERROR 0xFFFF

ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams);
HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams);
ULONG WinProcessDlg(HWND hwndDlg);
// Converts points between dialog units and pixels (TRUE: to pixels).
BOOL WinMapDlgPoints(HWND hwndDlg, PPOINTL prgwptl, ULONG cwpt, BOOL fCalcWindowCoords);
BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult);
MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText);
ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG lMaxText, PSZ pszText);

// Message box styles: one button set, one icon, the default button.
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_RETRYCANCEL 0x0002
#define MB_ABORTRETRYIGNORE 0x0003
#define MB_YESNO 0x0004
#define MB_YESNOCANCEL 0x0005
#define MB_CANCEL 0x0006
#define MB_ENTER 0x0007
#define MB_ENTERCANCEL 0x0008
#define MB_NOICON 0x0000
#define MB_QUERY 0x0010
#define MB_WARNING 0x0020
#define MB_INFORMATION 0x0030
#define MB_ERROR 0x0040
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_MOVEABLE 0x4000
// Message box results: the button pressed.
#define MBID_OK 1
#define MBID_CANCEL 2
#define MBID_ABORT 3
#define MBID_RETRY 4
#define MBID_IGNORE 5
#define MBID_YES 6
#define MBID_NO 7
#define MBID_ENTER 9
#define MBID_ERROR 0xFFFF

ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                    ULONG flStyle);

// WM_QUERYDLGCODE results.
#define DLGC_ENTRYFIELD 0x0001
#define DLGC_BUTTON 0x0002
#define DLGC_RADIOBUTTON 0x0004
#define DLGC_STATIC 0x0008
#define DLGC_DEFAULT 0x0010
#define DLGC_PUSHBUTTON 0x0020
#define DLGC_CHECKBOX 0x0040
#define DLGC_SCROLLBAR 0x0080
#define DLGC_MENU 0x0100
#define DLGC_TABONCLICK 0x0200
#define DLGC_MLE 0x0400
#define DLGC_WANTARROWS 0x0800  // the control uses Up and Down itself

// ---- Buttons ----------------------------------------------------------------
#define BS_PUSHBUTTON 0x0000
#define BS_CHECKBOX 0x0001
#define BS_AUTOCHECKBOX 0x0002
#define BS_DEFAULT 0x0400

#define BM_CLICK 0x0120
#define BM_QUERYCHECKINDEX 0x0121
#define BM_QUERYHILITE 0x0122
#define BM_SETHILITE 0x0123
#define BM_QUERYCHECK 0x0124
#define BM_SETCHECK 0x0125
#define BM_SETDEFAULT 0x0126

#define BN_CLICKED 1

// ---- Static text --------------------------------------------------------------
#define SS_TEXT 0x0001
#define SS_SYSICON 0x000B  // shows the system icon whose id its text gives as "#id"
#define SPTR_ICONINFORMATION 10
#define SPTR_ICONQUESTION 11
#define SPTR_ICONERROR 12
#define SPTR_ICONWARNING 13
#define DT_LEFT 0x0000
#define DT_CENTER 0x0100
#define DT_RIGHT 0x0200
#define DT_TOP 0x0000
#define DT_VCENTER 0x0400
#define DT_BOTTOM 0x0800
#define DT_MNEMONIC 0x2000
#define DT_WORDBREAK 0x4000
#define DT_ERASERECT 0x8000
#define DT_HALFTONE 0x1000
#define DT_QUERYEXTENT 0x0002

// ---- Entry field --------------------------------------------------------------
#define ES_LEFT 0x0000
#define ES_AUTOSCROLL 0x0004
#define ES_MARGIN 0x0008
#define ES_READONLY 0x0040

#define EM_QUERYCHANGED 0x0140
#define EM_QUERYSEL 0x0141
#define EM_SETSEL 0x0142
#define EM_SETTEXTLIMIT 0x0143
#define EM_SETREADONLY 0x014C

#define EN_CHANGE 4

// ---- List box -----------------------------------------------------------------
#define LS_MULTIPLESEL 0x0001
#define LS_HORZSCROLL 0x0004
#define LS_NOADJUSTPOS 0x0008

#define LM_QUERYITEMCOUNT 0x0160
#define LM_INSERTITEM 0x0161  // mp1: index or LIT_*, mp2: text; result: index or LIT_ERROR
#define LM_SETTOPINDEX 0x0162
#define LM_DELETEITEM 0x0163      // mp1: index; result: items left
#define LM_SELECTITEM 0x0164      // mp1: index (LIT_NONE deselects all), mp2: TRUE to select
#define LM_QUERYSELECTION 0x0165  // mp1: LIT_FIRST or the index to search after
#define LM_SETITEMTEXT 0x0166
#define LM_QUERYITEMTEXTLENGTH 0x0167
#define LM_QUERYITEMTEXT 0x0168  // mp1: MPFROM2SHORT(index, cchMax), mp2: buffer
#define LM_SEARCHSTRING 0x016B
#define LM_QUERYTOPINDEX 0x016D
#define LM_DELETEALL 0x016E
// mp1: MPFROM2SHORT(x, y) in the list's coordinates; result: the index of the
// item drawn there, or LIT_NONE.
#define LM_ITEMFROMPOINT 0x017E
// mp1: index, mp2: PRECTL; the item's row on the desktop, shown or scrolled
// out of sight (for a combo box, in its list as it drops down).
#define LM_QUERYITEMRECT 0x017F

#define LIT_CURSOR (-4)
#define LIT_ERROR (-3)
#define LIT_MEMERROR (-2)
#define LIT_NONE (-1)
#define LIT_FIRST (-1)
#define LIT_END (-1)
#define LIT_SORTASCENDING (-2)
#define LIT_SORTDESCENDING (-3)

#define LN_SELECT 1
#define LN_SETFOCUS 2
#define LN_KILLFOCUS 3
#define LN_SCROLL 4
#define LN_ENTER 5

// ---- Combo box ----------------------------------------------------------------
#define CBS_SIMPLE 0x0001
#define CBS_DROPDOWN 0x0002
#define CBS_DROPDOWNLIST 0x0004

#define CBM_SHOWLIST 0x0170  // mp1: TRUE to drop the list down
#define CBM_ISLISTSHOWING 0x0171

#define CBN_EFCHANGE 1
#define CBN_LBSELECT 2  // an item of the list was selected
#define CBN_SHOWLIST 4

// ---- Multi-line entry field ---------------------------------------------------
#define MLS_WORDWRAP 0x0001
#define MLS_BORDER 0x0002
#define MLS_VSCROLL 0x0004
#define MLS_HSCROLL 0x0008
#define MLS_READONLY 0x0010

#define MLM_QUERYFIRSTLINE 0x01B0  // index of the first visible (wrapped) line
#define MLM_QUERYLINECOUNT 0x01B1  // number of wrapped lines
#define MLM_QUERYLINETEXT 0x01B2   // mp1: MPFROM2SHORT(line, cchMax), mp2: buffer
#define MLM_SETREADONLY 0x01B3
#define MLM_QUERYSEL 0x01B4  // mp1: MLFQS_*; the offset in the text
#define MLM_SETSEL 0x01B5    // mp1: anchor, mp2: cursor, offsets in the text
#define MLFQS_ANCHORSEL 3    // the fixed end of the selection
#define MLFQS_CURSORSEL 4    // the moving end, the caret

// ---- Scroll bar -----------------------------------------------------------------
#define SBS_HORZ 0x0000
#define SBS_VERT 0x0001

#define SBM_SETSCROLLBAR 0x01A0  // mp1: position, mp2: MPFROM2SHORT(first, last)
#define SBM_SETPOS 0x01A1
#define SBM_QUERYPOS 0x01A2
#define SBM_QUERYRANGE 0x01A3    // result: MRFROM2SHORT(first, last)
#define SBM_SETTHUMBSIZE 0x01A6  // mp1: MPFROM2SHORT(visible, total)

#define SB_LINEUP 1
#define SB_LINEDOWN 2
#define SB_LINELEFT 1
#define SB_LINERIGHT 2
#define SB_PAGEUP 3
#define SB_PAGEDOWN 4
#define SB_PAGELEFT 3
#define SB_PAGERIGHT 4
#define SB_SLIDERTRACK 5
#define SB_SLIDERPOSITION 6
#define SB_ENDSCROLL 7

// ---- Menus ----------------------------------------------------------------------
#define MIS_TEXT 0x0001
#define MIS_SUBMENU 0x0010
#define MIS_SEPARATOR 0x0004
#define MIA_DISABLED 0x4000
#define MIA_CHECKED 0x2000
#define MIT_END (-1)
