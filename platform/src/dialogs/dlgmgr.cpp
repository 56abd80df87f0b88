// The dialog manager: what every dialog does with the messages its own
// procedure leaves, above all the keyboard.
#include <cctype>
#include <string>

#include "controls/paint.h"
#include "dialogs/dialog.h"
#include "win/clipboard.h"

namespace pm {

namespace {

enum class Direction { Backward = -1, Forward = 1 };

ULONG DialogCode(HWND hwnd) {
    return ULONGFROMMP(WinSendMsg(hwnd, WM_QUERYDLGCODE, 0, 0));
}

ULONG Style(HWND hwnd) {
    return WinQueryWindowULong(hwnd, QWL_STYLE);
}

bool CanTakeFocus(HWND hwnd) {
    return (Style(hwnd) & WS_VISIBLE) && WinIsWindowEnabled(hwnd);
}

bool IsTabStop(HWND hwnd) {
    return (Style(hwnd) & WS_TABSTOP) && CanTakeFocus(hwnd);
}

int FocusIndex(const Dialog& d) {
    return ItemIndexOf(d, WinQueryFocus(HWND_DESKTOP));
}

void Focus(HWND hwnd) {
    WinSetFocus(HWND_DESKTOP, hwnd);
}

// The next tab stop from index from (exclusive), wrapping round; from -1
// starts before the first control (forward) or after the last (backward).
int NextTabStop(const Dialog& d, int from, Direction dir) {
    int n = static_cast<int>(d.items.size());
    int step = static_cast<int>(dir);
    int start = from >= 0 ? from : (dir == Direction::Forward ? -1 : n);
    for (int k = 1; k <= n; ++k) {
        int i = ((start + step * k) % n + n) % n;
        if (IsTabStop(d.items[i])) {
            return i;
        }
    }
    return -1;
}

bool MoveByTab(const Dialog& d, Direction dir) {
    int i = NextTabStop(d, FocusIndex(d), dir);
    if (i >= 0) {
        Focus(d.items[i]);
    }
    return i >= 0;
}

// A group runs from a control with WS_GROUP to the control before the
// next one with WS_GROUP.
void GroupBounds(const Dialog& d, int i, int* first, int* end) {
    int n = static_cast<int>(d.items.size());
    *first = i;
    while (*first > 0 && !(Style(d.items[*first]) & WS_GROUP)) {
        --*first;
    }
    *end = i + 1;
    while (*end < n && !(Style(d.items[*end]) & WS_GROUP)) {
        ++*end;
    }
}

bool MoveInGroup(const Dialog& d, Direction dir) {
    int cur = FocusIndex(d);
    if (cur < 0 || (DialogCode(d.items[cur]) & DLGC_WANTARROWS)) {
        return false;
    }
    int first, end;
    GroupBounds(d, cur, &first, &end);
    int size = end - first;
    for (int k = 1; k < size; ++k) {
        int i = first + ((cur - first + static_cast<int>(dir) * k) % size + size) % size;
        HWND item = d.items[i];
        if (CanTakeFocus(item) && !(DialogCode(item) & DLGC_STATIC)) {
            Focus(item);
            return true;
        }
    }
    return false;
}

// Enter presses the push button that shows as the default one: the focused
// push button, else the BS_DEFAULT button.
bool PressDefault(const Dialog& d) {
    int cur = FocusIndex(d);
    if (cur >= 0 && (DialogCode(d.items[cur]) & DLGC_PUSHBUTTON)) {
        WinSendMsg(d.items[cur], BM_CLICK, MPFROMSHORT(FALSE), 0);
        return true;
    }
    for (HWND item : d.items) {
        if ((DialogCode(item) & DLGC_DEFAULT) && CanTakeFocus(item)) {
            WinSendMsg(item, BM_CLICK, MPFROMSHORT(FALSE), 0);
            return true;
        }
    }
    return false;
}

void PostCancel(HWND hwnd) {
    WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
}

// What a control does when its mnemonic is typed.
void ActivateByMnemonic(const Dialog& d, int i) {
    HWND item = d.items[i];
    ULONG code = DialogCode(item);
    if (code & DLGC_STATIC) {
        int next = NextTabStop(d, i, Direction::Forward);
        if (next >= 0) {
            Focus(d.items[next]);
        }
    } else if (code & DLGC_PUSHBUTTON) {
        WinSendMsg(item, BM_CLICK, MPFROMSHORT(FALSE), 0);
    } else if (code & (DLGC_CHECKBOX | DLGC_RADIOBUTTON)) {
        Focus(item);
        WinSendMsg(item, BM_CLICK, MPFROMSHORT(FALSE), 0);
    } else {
        Focus(item);
    }
}

// Alt+letter anywhere; the bare letter only while a button has the focus,
// so that typing into a field never triggers a control.
bool HandleMnemonic(const Dialog& d, char ch, USHORT flags) {
    if (flags & KC_CTRL) {
        return false;
    }
    if (!(flags & KC_ALT)) {
        int cur = FocusIndex(d);
        ULONG buttons = DLGC_BUTTON | DLGC_PUSHBUTTON | DLGC_CHECKBOX | DLGC_RADIOBUTTON;
        if (cur < 0 || !(DialogCode(d.items[cur]) & buttons)) {
            return false;
        }
    }
    for (size_t i = 0; i < d.items.size(); ++i) {
        HWND item = d.items[i];
        if (CanTakeFocus(item) && WinSendMsg(item, WM_MATCHMNEMONIC, MPFROMCHAR(ch), 0)) {
            ActivateByMnemonic(d, static_cast<int>(i));
            return true;
        }
    }
    return false;
}

bool HandleVirtualKey(const Dialog& d, USHORT vk, USHORT flags) {
    switch (vk) {
        case VK_TAB:
            return MoveByTab(d, (flags & KC_SHIFT) ? Direction::Backward : Direction::Forward);
        case VK_BACKTAB:
            return MoveByTab(d, Direction::Backward);
        case VK_UP:
        case VK_LEFT:
            return MoveInGroup(d, Direction::Backward);
        case VK_DOWN:
        case VK_RIGHT:
            return MoveInGroup(d, Direction::Forward);
        case VK_NEWLINE:
        case VK_ENTER:
            return PressDefault(d);
        case VK_ESC:
            // Shift+Esc belongs to the frame: it opens the system menu.
            if (flags & KC_SHIFT) {
                return false;
            }
            PostCancel(d.hwnd);
            return true;
    }
    return false;
}

// The dialog's static texts, one a line in template order and without
// their "~" marks: what a copy takes where the focus has nothing to copy.
std::string StaticTexts(const Dialog& d) {
    std::string texts;
    for (HWND item : d.items) {
        bool text = (DialogCode(item) & DLGC_STATIC) && (Style(item) & 0x000F) == SS_TEXT;
        if (!text || !(Style(item) & WS_VISIBLE)) {
            continue;
        }
        std::string shown = QueryWindowTextString(item);
        if (Style(item) & DT_MNEMONIC) {
            shown = ParseMnemonic(shown).shown;
        }
        texts += (texts.empty() ? "" : "\n") + shown;
    }
    return texts;
}

bool HandleKey(const Dialog& d, MPARAM mp1, MPARAM mp2) {
    USHORT flags = SHORT1FROMMP(mp1);
    if (flags & KC_KEYUP) {
        return false;
    }
    if (ClipboardKeyOf(flags, CHAR1FROMMP(mp2), SHORT2FROMMP(mp2)) == ClipboardKey::Copy) {
        CopyText(StaticTexts(d));
        return true;
    }
    if ((flags & KC_VIRTUALKEY) && HandleVirtualKey(d, SHORT2FROMMP(mp2), flags)) {
        return true;
    }
    char ch = static_cast<char>(SHORT1FROMMP(mp2));
    return ch && (flags & (KC_CHAR | KC_ALT)) && HandleMnemonic(d, ch, flags);
}

MRESULT CallFrame(Dialog& d, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return d.frameProc ? d.frameProc(d.hwnd, msg, mp1, mp2)
                       : WinDefWindowProc(d.hwnd, msg, mp1, mp2);
}

}  // namespace

}  // namespace pm

using namespace pm;

MRESULT EXPENTRY WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Dialog* d = FindDialog(hwndDlg);
    if (!d) {
        return WinDefWindowProc(hwndDlg, msg, mp1, mp2);
    }
    switch (msg) {
        case WM_INITDLG:
            return MRFROMLONG(FALSE);
        case WM_COMMAND:
            WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1));
            return 0;
        case WM_CONTROL:
            return 0;
        case WM_QUERYACCINFO:
            *static_cast<PACCINFO>(PVOIDFROMMP(mp1)) = ACCINFO{ACCROLE_DIALOG, 0, 0, 0};
            return MRFROMLONG(TRUE);
        // Sent, not posted: whoever asked to close sees at once whether the
        // dialog went.
        case WM_CLOSE:
            WinSendMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL),
                       MPFROM2SHORT(CMDSRC_OTHER, FALSE));
            return 0;
        // What the dialog does not use goes to the frame (Alt+Space for the
        // system menu), which keeps keys from the window below the dialog.
        case WM_CHAR:
            if (HandleKey(*d, mp1, mp2)) {
                return MRFROMLONG(TRUE);
            }
            break;
        case WM_DESTROY:
            if (d->frameDestroyed) {
                return 0;
            }
            d->frameDestroyed = true;
            break;
    }
    return CallFrame(*d, msg, mp1, mp2);
}
