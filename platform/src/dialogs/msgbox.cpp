// The message box: a small modal dialog with a text, a caption and OK (and
// Cancel when asked for), built as a template of its own size.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "dialogs/dialog.h"
#include "pm/gpi.h"

namespace pm {

namespace {

constexpr SHORT kBorder = 8;  // dialog units round the text and buttons
constexpr SHORT kButtonCx = 40;
constexpr SHORT kButtonCy = 14;
constexpr SHORT kLineCy = 8;
constexpr ULONG kTextId = 10;

struct TextExtent {
    SHORT cx;  // dialog units
    SHORT lines;
};

TextExtent Measure(const std::string& text) {
    DialogUnits u = QueryDialogUnits();
    HPS hps = WinGetPS(HWND_DESKTOP);
    LONG widest = 0;
    SHORT lines = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line); ++lines) {
        widest =
            std::max(widest, GpiQueryTextWidth(hps, static_cast<LONG>(line.size()), line.c_str()));
    }
    WinReleasePS(hps);
    return {static_cast<SHORT>((widest * 4 + u.aveCharWidth - 1) / u.aveCharWidth + 1),
            std::max<SHORT>(lines, 1)};
}

struct MessageBoxTemplate {
    std::vector<DLGITEM> items;
    DLGTEMPLATE tmpl{};
};

void Build(MessageBoxTemplate& m, PCSZ text, PCSZ caption, ULONG id, ULONG style) {
    TextExtent extent = Measure(text);
    bool withCancel = (style & 0x000F) == MB_OKCANCEL;
    SHORT buttonsCx = withCancel ? 2 * kButtonCx + kBorder : kButtonCx;
    SHORT cx = std::max(extent.cx, buttonsCx) + 2 * kBorder;
    SHORT textY = kBorder + kButtonCy + kBorder;
    SHORT textCy = extent.lines * kLineCy;
    SHORT cy = textY + textCy + kBorder;
    SHORT buttonX = (cx - buttonsCx) / 2;
    const ULONG button = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    m.items = {
        {WC_FRAME, caption, id, 0, 0, cx, cy,
         FS_DLGBORDER | WS_CLIPSIBLINGS | WS_SAVEBITS | WS_VISIBLE,
         FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER},
        {WC_STATIC, text, kTextId, kBorder, textY, static_cast<SHORT>(cx - 2 * kBorder), textCy,
         WS_VISIBLE | WS_GROUP | SS_TEXT | DT_LEFT, 0},
        {WC_BUTTON, "OK", MBID_OK, buttonX, kBorder, kButtonCx, kButtonCy,
         button | WS_GROUP | BS_DEFAULT, 0},
    };
    if (withCancel) {
        m.items.push_back({WC_BUTTON, "Cancel", MBID_CANCEL,
                           static_cast<SHORT>(buttonX + kButtonCx + kBorder), kBorder, kButtonCx,
                           kButtonCy, button, 0});
    }
    m.tmpl = {m.items.data(), static_cast<ULONG>(m.items.size())};
}

// OK gives MBID_OK; Cancel and Esc give MBID_CANCEL when there is a Cancel
// button, and close a box with OK alone as OK does.
MRESULT EXPENTRY MessageBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_COMMAND) {
        bool cancel = SHORT1FROMMP(mp1) == DID_CANCEL && WinWindowFromID(hwnd, MBID_CANCEL);
        WinDismissDlg(hwnd, cancel ? MBID_CANCEL : MBID_OK);
        return 0;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

}  // namespace

}  // namespace pm

using namespace pm;

ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                    ULONG flStyle) {
    MessageBoxTemplate m;
    Build(m, pszText ? pszText : "", pszCaption ? pszCaption : "", idWindow, flStyle);
    ULONG result = RunDialogBox(hwndOwner, [&] {
        return CreateDialog(hwndParent ? hwndParent : HWND_DESKTOP, hwndOwner, MessageBoxProc,
                            m.tmpl, nullptr, true);
    });
    return result == DID_ERROR ? MBID_ERROR : result;
}
