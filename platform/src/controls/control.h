// What every control has: a state record of its own (win/state.h), and
// notices to its owner.
#pragma once

#include "pm/win.h"
#include "win/state.h"

namespace pm {

// Whether the control is drawn enabled: it and its parents are, up to its
// top-level window, whose own state does not count. A modal dialog disables
// the window that opened it only to keep input from it; what that window
// shows meanwhile keeps its look.
inline bool DrawsEnabled(HWND hwnd) {
    for (HWND w = hwnd; w && w != HWND_DESKTOP; w = WinQueryWindow(w, QW_PARENT)) {
        bool topLevel = WinQueryWindow(w, QW_PARENT) == HWND_DESKTOP;
        if (topLevel && w != hwnd) {
            return true;
        }
        if (WinQueryWindowULong(w, QWL_STYLE) & WS_DISABLED) {
            return false;
        }
    }
    return true;
}

// Sends the owner WM_CONTROL with the control's id and this notice.
inline void NotifyOwner(HWND hwnd, USHORT notice) {
    WinSendMsg(WinQueryWindow(hwnd, QW_OWNER), WM_CONTROL,
               MPFROM2SHORT(WinQueryWindowUShort(hwnd, QWS_ID), notice), MPFROMHWND(hwnd));
}

}  // namespace pm
