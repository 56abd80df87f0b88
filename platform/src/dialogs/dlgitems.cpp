// Reaching a dialog's controls by their ids.
#include <algorithm>
#include <cstring>
#include <string>

#include "pm/win.h"

MRESULT EXPENTRY WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2) {
    HWND item = WinWindowFromID(hwndDlg, idItem);
    return item ? WinSendMsg(item, msg, mp1, mp2) : MRFROMLONG(0);
}

BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText) {
    HWND item = WinWindowFromID(hwndDlg, idItem);
    return item ? WinSetWindowText(item, pszText) : FALSE;
}

// Copies as much of the text as fits with its terminator; returns the
// number of characters copied.
ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG lMaxText, PSZ pszText) {
    if (!pszText || lMaxText <= 0) {
        return 0;
    }
    pszText[0] = '\0';
    HWND item = WinWindowFromID(hwndDlg, idItem);
    if (!item) {
        return 0;
    }
    std::string text(static_cast<size_t>(WinQueryWindowTextLength(item)) + 1, '\0');
    WinQueryWindowText(item, static_cast<LONG>(text.size()), text.data());
    size_t length = std::min(strlen(text.c_str()), static_cast<size_t>(lMaxText - 1));
    memcpy(pszText, text.data(), length);
    pszText[length] = '\0';
    return static_cast<ULONG>(length);
}
