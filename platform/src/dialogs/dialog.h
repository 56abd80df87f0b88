// What the dialog loader, the dialog manager and the message box share: the
// record kept for every dialog window.
#pragma once

#include <functional>
#include <vector>

#include "pm/resources.h"
#include "pm/win.h"

namespace pm {

struct Dialog {
    HWND hwnd = NULLHANDLE;
    PFNWP dlgProc = nullptr;    // the program's dialog procedure
    PFNWP frameProc = nullptr;  // the frame's own procedure, for what the dialog leaves
    std::vector<HWND> items;    // the controls in template order: the tab order
    HWND initialFocus = NULLHANDLE;
    bool dismissed = false;
    bool frameDestroyed = false;  // the frame's procedure has had WM_DESTROY
    ULONG result = DID_ERROR;
};

// The record of a dialog window, or null when hwnd is not a live dialog.
Dialog* FindDialog(HWND hwnd);

// Creates the dialog of a template: the frame, its controls in template
// order, WM_INITDLG; shows it when the frame item asks for WS_VISIBLE.
// With centre set, or when the template would put it outside its parent, it
// is centred on the parent.
HWND CreateDialog(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, const DLGTEMPLATE& tmpl,
                  PVOID pCreateParams, bool centre);

// A modal run: creates the dialog, disables its owner's top-level window,
// runs the modal loop, destroys the dialog and gives the owner back its
// activation and focus. Returns the WinDismissDlg value, or DID_ERROR.
ULONG RunDialogBox(HWND hwndOwner, const std::function<HWND()>& create);

// The index in d.items of the control that holds hwnd (the control itself
// or a window inside it), or -1.
int ItemIndexOf(const Dialog& d, HWND hwnd);

// The system font's dialog unit in pixels, as numerator over 4 (x) and 8 (y).
struct DialogUnits {
    LONG aveCharWidth;
    LONG maxBaselineExt;
};
DialogUnits QueryDialogUnits();

// Before the window system starts: widens and heightens a desktop size to
// hold the largest dialog among the program's resources.
void GrowDesktopForDialogs(int* width, int* height);

}  // namespace pm
