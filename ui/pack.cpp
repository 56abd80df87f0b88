/*
 * Lets the user sort the optional packages into two lists, to install or not, beside a list of the
 * required ones. The buttons move text between the lists and leave the catalogue alone; OK writes
 * both lists back with SetSelected, so Cancel has nothing to undo. An item's description is its
 * only link to its package, which is why texts must be read back unchanged.
 */
#include "ui/pack.h"

#include "catalogue/package.h"
#include "resources/ids.h"
#include "ui/vokinst.h"

namespace {

// Holds the text of the item being moved or committed; as wide as a
// package description, so every description reads back whole.
char desc[80];

void Insert(HWND hwnd, ULONG list, const char* text) {
    WinSendDlgItemMsg(hwnd, list, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), MPFROMP(text));
}

void Empty(HWND hwnd, ULONG list) {
    WinSendDlgItemMsg(hwnd, list, LM_DELETEALL, MPVOID, MPVOID);
}

SHORT QueryShort(HWND hwnd, ULONG list, ULONG msg, MPARAM mp1) {
    return static_cast<SHORT>(SHORT1FROMMR(WinSendDlgItemMsg(hwnd, list, msg, mp1, MPVOID)));
}

void ReadItem(HWND hwnd, ULONG list, SHORT index) {
    WinSendDlgItemMsg(hwnd, list, LM_QUERYITEMTEXT, MPFROM2SHORT(index, sizeof desc),
                      MPFROMP(desc));
}

// Emptying the lists first keeps a refill from doubling items. Required packages get a list that
// no button changes.
void Fill(HWND hwnd) {
    Empty(hwnd, IDC_REQUIRED);
    Empty(hwnd, IDC_TOINSTALL);
    Empty(hwnd, IDC_NOTINSTALLED);
    for (pack* p = what.GetFirstRequired(); p; p = what.GetNextRequired()) {
        Insert(hwnd, IDC_REQUIRED, p->GetDescription());
    }
    for (pack* p = what.GetFirstOptional(); p; p = what.GetNextOptional()) {
        Insert(hwnd, p->IsSelected() ? IDC_TOINSTALL : IDC_NOTINSTALLED, p->GetDescription());
    }
}

// Moves the selected item with the lowest index; the others stay selected.
void MoveOne(HWND hwnd, ULONG from, ULONG to) {
    SHORT index = QueryShort(hwnd, from, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST));
    if (index == LIT_NONE) {
        return;
    }
    ReadItem(hwnd, from, index);
    // An item that reads back empty stays where it is. The text is already in desc, and the
    // insertion goes to the other list, so index still names the right item when it is deleted.
    if (desc[0]) {
        Insert(hwnd, to, desc);
        WinSendDlgItemMsg(hwnd, from, LM_DELETEITEM, MPFROMSHORT(index), MPVOID);
    }
}

// Rebuilds from the catalogue instead of walking the other list. The two lists together hold every
// optional package, so with two in one and three in the other, all five end up in the target.
void MoveAll(HWND hwnd, ULONG to) {
    Empty(hwnd, IDC_TOINSTALL);
    Empty(hwnd, IDC_NOTINSTALLED);
    for (pack* p = what.GetFirstOptional(); p; p = what.GetNextOptional()) {
        Insert(hwnd, to, p->GetDescription());
    }
}

// Reading and deleting the top item each time commits every item once,
// whatever the list's scroll position.
void Commit(HWND hwnd, ULONG list, ULONG flag) {
    // The count is taken once, before the loop, because each pass removes an item. The list is
    // empty afterwards, so this belongs just before the dialog closes.
    SHORT count = QueryShort(hwnd, list, LM_QUERYITEMCOUNT, MPVOID);
    for (SHORT i = 0; i < count; i++) {
        SHORT top = QueryShort(hwnd, list, LM_QUERYTOPINDEX, MPVOID);
        ReadItem(hwnd, list, top);
        what.SetSelected(flag, desc);
        WinSendDlgItemMsg(hwnd, list, LM_DELETEITEM, MPFROMSHORT(top), MPVOID);
    }
}

}  // namespace

MRESULT EXPENTRY PackagesDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_INITDLG:
            Fill(hwnd);
            return 0;

        case WM_COMMAND:
            switch (SHORT1FROMMP(mp1)) {
                case IDC_ADD:
                    MoveOne(hwnd, IDC_NOTINSTALLED, IDC_TOINSTALL);
                    return 0;
                case IDC_REMOVE:
                    MoveOne(hwnd, IDC_TOINSTALL, IDC_NOTINSTALLED);
                    return 0;
                case IDC_ADDALL:
                    MoveAll(hwnd, IDC_TOINSTALL);
                    return 0;
                case IDC_REMOVEALL:
                    MoveAll(hwnd, IDC_NOTINSTALLED);
                    return 0;
                case DID_OK:
                    // Both lists are written: a package moved out of the install list would
                    // otherwise keep its old selected flag.
                    Commit(hwnd, IDC_NOTINSTALLED, 0);
                    Commit(hwnd, IDC_TOINSTALL, 1);
                    WinDismissDlg(hwnd, 1);
                    return 0;
                case DID_CANCEL:
                    WinDismissDlg(hwnd, 1);
                    return 0;
            }
            break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
