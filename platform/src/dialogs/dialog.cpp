// Dialog windows: creating them from templates, the modal loop, dismissing.
#include "dialogs/dialog.h"

#include <algorithm>
#include <map>
#include <memory>

#include "pm/dos.h"
#include "pm/gpi.h"
#include "win/handles.h"

namespace pm {

namespace {

std::map<HWND, std::unique_ptr<Dialog>> dialogs;

MRESULT EXPENTRY DialogFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

LONG ToPixelsX(LONG du, const DialogUnits& u) {
    return du * u.aveCharWidth / 4;
}
LONG ToPixelsY(LONG du, const DialogUnits& u) {
    return du * u.maxBaselineExt / 8;
}

// A template item's rectangle in pixels. Edges are converted one by one so
// that controls that meet in dialog units meet in pixels too.
RECTL ItemRect(const DLGITEM& item, const DialogUnits& u) {
    return {ToPixelsX(item.x, u), ToPixelsY(item.y, u), ToPixelsX(item.x + item.cx, u),
            ToPixelsY(item.y + item.cy, u)};
}

RECTL ParentRect(HWND hwndParent) {
    RECTL r{};
    WinQueryWindowRect(hwndParent, &r);
    if (r.xRight <= r.xLeft || r.yTop <= r.yBottom) {
        r = {0, 0, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN),
             WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN)};
    }
    return r;
}

bool Inside(const RECTL& r, const RECTL& outer) {
    return r.xLeft >= outer.xLeft && r.yBottom >= outer.yBottom && r.xRight <= outer.xRight &&
           r.yTop <= outer.yTop;
}

RECTL Placement(HWND hwndParent, const RECTL& r, bool centre) {
    RECTL parent = ParentRect(hwndParent);
    if (!centre && Inside(r, parent)) {
        return r;
    }
    LONG cx = r.xRight - r.xLeft, cy = r.yTop - r.yBottom;
    LONG x = parent.xLeft + (parent.xRight - parent.xLeft - cx) / 2;
    LONG y = parent.yBottom + (parent.yTop - parent.yBottom - cy) / 2;
    // One that does not fit keeps its title bar and its top left corner on
    // the parent: what is cut off is on the right and below, where Move can
    // bring it into view.
    x = std::max(x, parent.xLeft);
    y = std::min(y, parent.yTop - cy);
    return {x, y, x + cx, y + cy};
}

// How far the title row (title bar, system menu, min/max) reaches down from
// the frame's top, border included; 0 without one.
LONG TitleRowDepth(HWND hwndFrame) {
    RECTL r{};
    WinQueryWindowRect(hwndFrame, &r);
    LONG bottom = r.yTop;
    for (ULONG id : {FID_TITLEBAR, FID_SYSMENU, FID_MINMAX}) {
        SWP swp{};
        if (HWND part = WinWindowFromID(hwndFrame, id); part && WinQueryWindowPos(part, &swp)) {
            bottom = std::min(bottom, swp.y);
        }
    }
    return r.yTop - bottom;
}

// A template's height is the part of the dialog below its title row, where
// the controls are: the frame grows upwards by the title row.
HWND CreateFrame(HWND hwndParent, HWND hwndOwner, const DLGITEM& item, bool centre) {
    RECTL r = ItemRect(item, QueryDialogUnits());
    FRAMECDATA fcd{sizeof(FRAMECDATA), item.flCreateFlags, NULLHANDLE, item.id};
    HWND hwnd = WinCreateWindow(hwndParent, item.pszClass ? item.pszClass : WC_FRAME, item.pszText,
                                item.flStyle & ~WS_VISIBLE, r.xLeft, r.yBottom, r.xRight - r.xLeft,
                                r.yTop - r.yBottom, hwndOwner, HWND_TOP, item.id, &fcd, nullptr);
    if (hwnd) {
        r.yTop += TitleRowDepth(hwnd);
        RECTL placed = Placement(hwndParent, r, centre);
        WinSetWindowPos(hwnd, NULLHANDLE, placed.xLeft, placed.yBottom,
                        placed.xRight - placed.xLeft, placed.yTop - placed.yBottom,
                        SWP_MOVE | SWP_SIZE);
    }
    return hwnd;
}

void CreateControls(Dialog& d, const DLGTEMPLATE& tmpl) {
    DialogUnits u = QueryDialogUnits();
    for (ULONG i = 1; i < tmpl.cItems; ++i) {
        const DLGITEM& item = tmpl.items[i];
        RECTL r = ItemRect(item, u);
        HWND hwnd = WinCreateWindow(d.hwnd, item.pszClass, item.pszText, item.flStyle, r.xLeft,
                                    r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom, d.hwnd,
                                    HWND_TOP, item.id, nullptr, nullptr);
        if (hwnd) {
            d.items.push_back(hwnd);
        }
    }
}

bool CanTakeFocus(HWND hwnd) {
    return (WinQueryWindowULong(hwnd, QWL_STYLE) & WS_VISIBLE) && WinIsWindowEnabled(hwnd);
}

HWND FirstTabStop(const Dialog& d) {
    for (HWND item : d.items) {
        if ((WinQueryWindowULong(item, QWL_STYLE) & WS_TABSTOP) && CanTakeFocus(item)) {
            return item;
        }
    }
    return NULLHANDLE;
}

void ShowDialog(Dialog& d) {
    WinShowWindow(d.hwnd, TRUE);
    WinSetActiveWindow(HWND_DESKTOP, d.hwnd);
    WinSetFocus(HWND_DESKTOP, d.initialFocus ? d.initialFocus : d.hwnd);
}

// WM_INITDLG, then the first focus: the first tab stop unless the dialog
// procedure chose one itself (by returning TRUE).
void InitDialog(Dialog& d, PVOID pCreateParams) {
    HWND first = FirstTabStop(d);
    MRESULT chosen = WinSendMsg(d.hwnd, WM_INITDLG, MPFROMHWND(first), MPFROMP(pCreateParams));
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    d.initialFocus = (chosen && ItemIndexOf(d, focus) >= 0) ? focus : first;
}

HWND TopLevelOf(HWND hwnd) {
    while (hwnd && hwnd != HWND_DESKTOP) {
        HWND parent = WinQueryWindow(hwnd, QW_PARENT);
        if (!parent || parent == HWND_DESKTOP) {
            return hwnd;
        }
        hwnd = parent;
    }
    return NULLHANDLE;
}

// Runs the messages of every window until the dialog is dismissed or gone.
// A WM_QUIT met here is posted again so that the program's own loop ends
// too; the dialog then ends with DID_ERROR.
ULONG RunModalLoop(HWND hwnd) {
    QMSG qmsg{};
    for (;;) {
        Dialog* d = FindDialog(hwnd);
        if (!d) {
            return DID_ERROR;
        }
        if (d->dismissed) {
            return d->result;
        }
        if (!WinGetMsg(NULLHANDLE, &qmsg, NULLHANDLE, 0, 0)) {
            WinPostMsg(NULLHANDLE, WM_QUIT, qmsg.mp1, qmsg.mp2);
            return DID_ERROR;
        }
        WinDispatchMsg(NULLHANDLE, &qmsg);
    }
}

// While a modal dialog runs its owner's top-level window takes no input;
// afterwards it is enabled and active again, with the focus it had.
class ModalOwner {
  public:
    explicit ModalOwner(HWND hwndOwner)
        : top_(TopLevelOf(hwndOwner)), focus_(WinQueryFocus(HWND_DESKTOP)) {}

    void Disable(HWND hwndDlg) {
        if (top_ && top_ != hwndDlg && WinIsWindowEnabled(top_)) {
            WinEnableWindow(top_, FALSE);
            disabled_ = true;
        }
    }

    void Restore() {
        if (disabled_) {
            WinEnableWindow(top_, TRUE);
            disabled_ = false;
        }
        if (top_ && WinIsWindow(NULLHANDLE, top_)) {
            WinSetActiveWindow(HWND_DESKTOP, top_);
        }
        if (focus_ && WinIsWindow(NULLHANDLE, focus_) && TopLevelOf(focus_) == top_) {
            WinSetFocus(HWND_DESKTOP, focus_);
        }
    }

  private:
    HWND top_;
    HWND focus_;
    bool disabled_ = false;
};

ULONG ProcessDialog(HWND hwndDlg, ModalOwner& owner) {
    owner.Disable(hwndDlg);
    Dialog* d = FindDialog(hwndDlg);
    if (!d->dismissed && !WinIsWindowVisible(hwndDlg)) {
        ShowDialog(*d);
    }
    ULONG result = RunModalLoop(hwndDlg);
    owner.Restore();
    return result;
}

}  // namespace

Dialog* FindDialog(HWND hwnd) {
    auto it = dialogs.find(hwnd);
    if (it == dialogs.end()) {
        return nullptr;
    }
    // A dialog being destroyed is still one, so that its WM_DESTROY reaches
    // the dialog procedure and the frame.
    if (!WindowExists(hwnd)) {
        dialogs.erase(it);
        return nullptr;
    }
    return it->second.get();
}

int ItemIndexOf(const Dialog& d, HWND hwnd) {
    while (hwnd && hwnd != d.hwnd && hwnd != HWND_DESKTOP) {
        for (size_t i = 0; i < d.items.size(); ++i) {
            if (d.items[i] == hwnd) {
                return static_cast<int>(i);
            }
        }
        hwnd = WinQueryWindow(hwnd, QW_PARENT);
    }
    return -1;
}

DialogUnits QueryDialogUnits() {
    FONTMETRICS fm{};
    HPS hps = WinGetPS(HWND_DESKTOP);
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    WinReleasePS(hps);
    return {fm.lAveCharWidth > 0 ? fm.lAveCharWidth : 1,
            fm.lMaxBaselineExt > 0 ? fm.lMaxBaselineExt : 1};
}

HWND CreateDialog(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, const DLGTEMPLATE& tmpl,
                  PVOID pCreateParams, bool centre) {
    if (!tmpl.items || tmpl.cItems == 0) {
        return NULLHANDLE;
    }
    HWND hwnd =
        CreateFrame(hwndParent ? hwndParent : HWND_DESKTOP, hwndOwner, tmpl.items[0], centre);
    if (!hwnd) {
        return NULLHANDLE;
    }
    auto d = std::make_unique<Dialog>();
    d->hwnd = hwnd;
    d->dlgProc = pfnDlgProc ? pfnDlgProc : WinDefDlgProc;
    Dialog& dialog = *d;
    dialogs[hwnd] = std::move(d);
    dialog.frameProc = WinSubclassWindow(hwnd, DialogFrameProc);
    CreateControls(dialog, tmpl);
    InitDialog(dialog, pCreateParams);
    if (FindDialog(hwnd) && !dialog.dismissed && (tmpl.items[0].flStyle & WS_VISIBLE)) {
        ShowDialog(dialog);
    }
    return hwnd;
}

ULONG RunDialogBox(HWND hwndOwner, const std::function<HWND()>& create) {
    ModalOwner owner(hwndOwner);
    HWND hwndDlg = create();
    if (!hwndDlg) {
        return DID_ERROR;
    }
    ULONG result = ProcessDialog(hwndDlg, owner);
    WinDestroyWindow(hwndDlg);
    owner.Restore();
    return result;
}

namespace {

// The frame's procedure once it is a dialog: every message goes to the
// dialog procedure first. The frame always sees WM_DESTROY, even when the
// dialog procedure keeps it, and the dialog record goes with the window.
MRESULT EXPENTRY DialogFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Dialog* d = FindDialog(hwnd);
    if (!d) {
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    if (msg != WM_DESTROY) {
        return d->dlgProc(hwnd, msg, mp1, mp2);
    }
    MRESULT mr = d->dlgProc(hwnd, msg, mp1, mp2);
    if (!d->frameDestroyed) {
        d->frameDestroyed = true;
        mr = d->frameProc ? d->frameProc(hwnd, msg, mp1, mp2)
                          : WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    dialogs.erase(hwnd);
    return mr;
}

}  // namespace

}  // namespace pm

using namespace pm;

HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE, ULONG idDlg,
                PVOID pCreateParams) {
    const RESOURCE* res = PmFindResource(RT_DIALOG, idDlg);
    if (!res || !res->data) {
        return NULLHANDLE;
    }
    return CreateDialog(hwndParent, hwndOwner, pfnDlgProc,
                        *static_cast<const DLGTEMPLATE*>(res->data), pCreateParams, false);
}

ULONG WinProcessDlg(HWND hwndDlg) {
    if (!FindDialog(hwndDlg)) {
        return DID_ERROR;
    }
    ModalOwner owner(WinQueryWindow(hwndDlg, QW_OWNER));
    return ProcessDialog(hwndDlg, owner);
}

ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams) {
    return RunDialogBox(hwndOwner, [&] {
        return WinLoadDlg(hwndParent, hwndOwner, pfnDlgProc, hmod, idDlg, pCreateParams);
    });
}

BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult) {
    Dialog* d = FindDialog(hwndDlg);
    if (!d) {
        return FALSE;
    }
    d->result = usResult;
    d->dismissed = true;
    WinShowWindow(hwndDlg, FALSE);
    // Wakes a modal loop that waits for messages, as when an idle step or
    // another thread's message dismissed the dialog.
    WinPostMsg(hwndDlg, WM_NULL, 0, 0);
    return TRUE;
}

BOOL WinMapDlgPoints(HWND hwndDlg, PPOINTL prgwptl, ULONG cwpt, BOOL fCalcWindowCoords) {
    if (!prgwptl || (hwndDlg && hwndDlg != HWND_DESKTOP && !WinIsWindow(NULLHANDLE, hwndDlg))) {
        return FALSE;
    }
    DialogUnits u = QueryDialogUnits();
    for (ULONG i = 0; i < cwpt; ++i) {
        POINTL& p = prgwptl[i];
        if (fCalcWindowCoords) {
            p = {ToPixelsX(p.x, u), ToPixelsY(p.y, u)};
        } else {
            p = {p.x * 4 / u.aveCharWidth, p.y * 8 / u.maxBaselineExt};
        }
    }
    return TRUE;
}
