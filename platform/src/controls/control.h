// What every control has: a state record of its own (win/state.h), and
// notices to its owner.
#pragma once

#include "pm/win.h"
#include "win/state.h"

namespace pm {

// Sends the owner WM_CONTROL with the control's id and this notice.
inline void NotifyOwner(HWND hwnd, USHORT notice) {
    WinSendMsg(WinQueryWindow(hwnd, QW_OWNER), WM_CONTROL,
               MPFROM2SHORT(WinQueryWindowUShort(hwnd, QWS_ID), notice), MPFROMHWND(hwnd));
}

}  // namespace pm
