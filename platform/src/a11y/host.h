// The calls of the window system that the bridge module may make. The
// program holds the platform linked in and exports nothing, so the core
// hands the module this table; the module defines the same calls over it.
#pragma once

#include "a11y/observer.h"
#include "pm/win.h"

// X(result, name, parameters, arguments)
#define PM_A11Y_HOST_CALLS(X)                                                                     \
    X(HWND, WinQueryWindow, (HWND hwnd, LONG cmd), (hwnd, cmd))                                   \
    X(HWND, WinWindowFromID, (HWND parent, ULONG id), (parent, id))                               \
    X(LONG, WinQueryWindowText, (HWND hwnd, LONG cch, PCH text), (hwnd, cch, text))               \
    X(LONG, WinQueryWindowTextLength, (HWND hwnd), (hwnd))                                        \
    X(LONG, WinQueryClassName, (HWND hwnd, LONG cch, PCH name), (hwnd, cch, name))                \
    X(ULONG, WinQueryWindowULong, (HWND hwnd, LONG index), (hwnd, index))                         \
    X(USHORT, WinQueryWindowUShort, (HWND hwnd, LONG index), (hwnd, index))                       \
    X(MRESULT, WinSendMsg, (HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2), (hwnd, msg, mp1, mp2)) \
    X(BOOL, WinPostMsg, (HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2), (hwnd, msg, mp1, mp2))    \
    X(BOOL, WinIsWindow, (HAB hab, HWND hwnd), (hab, hwnd))                                       \
    X(BOOL, WinIsWindowEnabled, (HWND hwnd), (hwnd))                                              \
    X(BOOL, WinIsWindowVisible, (HWND hwnd), (hwnd))                                              \
    X(HWND, WinQueryFocus, (HWND desktop), (desktop))                                             \
    X(HWND, WinQueryActiveWindow, (HWND desktop), (desktop))                                      \
    X(BOOL, WinSetFocus, (HWND desktop, HWND hwnd), (desktop, hwnd))                              \
    X(BOOL, WinSetActiveWindow, (HWND desktop, HWND hwnd), (desktop, hwnd))                       \
    X(BOOL, WinQueryWindowRect, (HWND hwnd, PRECTL rect), (hwnd, rect))                           \
    X(BOOL, WinQueryWindowPos, (HWND hwnd, PSWP swp), (hwnd, swp))                                \
    X(BOOL, WinInvalidateRect, (HWND hwnd, PRECTL rect, BOOL children), (hwnd, rect, children))   \
    X(BOOL, WinMapWindowPoints, (HWND from, HWND to, PPOINTL points, LONG count),                 \
      (from, to, points, count))                                                                  \
    X(LONG, WinQuerySysValue, (HWND desktop, LONG value), (desktop, value))                       \
    X(bool, PickItem, (HWND control, const char* text), (control, text))

namespace pm {

struct A11yHost {
#define PM_A11Y_HOST_SLOT(result, name, params, args) result(*name) params;
    PM_A11Y_HOST_CALLS(PM_A11Y_HOST_SLOT)
#undef PM_A11Y_HOST_SLOT
};

}  // namespace pm

// The module's one exported symbol: starts the bridge, or returns null when
// it cannot reach the accessibility bus.
extern "C" pm::WindowObserver* PmAccessibilityStart(const pm::A11yHost* host);
using PmAccessibilityStartFn = pm::WindowObserver* (*)(const pm::A11yHost*);
