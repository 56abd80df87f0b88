// The message box: a small modal dialog with an icon, a text, a caption and
// one of the standard sets of buttons, built as a template of its own size.
#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "controls/paint.h"
#include "dialogs/dialog.h"
#include "frame/frame.h"
#include "pm/gpi.h"
#include "win/clipboard.h"

namespace pm {

namespace {

constexpr SHORT kBorder = 8;  // dialog units round the text and buttons
constexpr SHORT kButtonCx = 40;
constexpr SHORT kButtonCy = 14;
constexpr SHORT kLineCy = 8;
constexpr SHORT kIconCy = 16;  // two lines of text
constexpr ULONG kTextId = 10;
constexpr ULONG kIconId = 11;
constexpr ULONG kFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;

struct Button {
    const char* text;
    ULONG id;
};

// The buttons of each MB_* set, left to right.
const std::vector<Button>& ButtonsOf(ULONG style) {
    static const std::vector<Button> sets[] = {
        {{"~OK", MBID_OK}},
        {{"~OK", MBID_OK}, {"~Cancel", MBID_CANCEL}},
        {{"~Retry", MBID_RETRY}, {"~Cancel", MBID_CANCEL}},
        {{"~Abort", MBID_ABORT}, {"~Retry", MBID_RETRY}, {"~Ignore", MBID_IGNORE}},
        {{"~Yes", MBID_YES}, {"~No", MBID_NO}},
        {{"~Yes", MBID_YES}, {"~No", MBID_NO}, {"~Cancel", MBID_CANCEL}},
        {{"~Cancel", MBID_CANCEL}},
        {{"~Enter", MBID_ENTER}},
        {{"~Enter", MBID_ENTER}, {"~Cancel", MBID_CANCEL}},
    };
    ULONG set = style & 0x000F;
    return set < std::size(sets) ? sets[set] : sets[MB_OK];
}

// The SS_SYSICON text of the style's icon; empty for none.
std::string IconText(ULONG style) {
    switch (style & 0x00F0) {
        case MB_QUERY:
            return "#" + std::to_string(SPTR_ICONQUESTION);
        case MB_WARNING:
            return "#" + std::to_string(SPTR_ICONWARNING);
        case MB_INFORMATION:
            return "#" + std::to_string(SPTR_ICONINFORMATION);
        case MB_ERROR:
            return "#" + std::to_string(SPTR_ICONERROR);
    }
    return "";
}

LONG PixelWidth(HPS hps, const std::string& text) {
    return GpiQueryTextWidth(hps, static_cast<LONG>(text.size()), text.c_str());
}

// Dialog units needed for a text as the system font shows it, rounded up.
SHORT WidthOf(HPS hps, const std::string& text, const DialogUnits& u) {
    LONG pixels = PixelWidth(hps, text);
    return static_cast<SHORT>((pixels * 4 + u.aveCharWidth - 1) / u.aveCharWidth + 1);
}

// A paragraph longer than this many average characters is broken between
// words, so that a long message stays on the desktop.
constexpr LONG kWrapChars = 60;

// Appends one paragraph: as it is when it fits in maxPixels, else its words
// with a line break before each word that would pass it (a word wider than
// that stands on a line of its own).
void WrapParagraph(HPS hps, const std::string& paragraph, LONG maxPixels, std::string& out) {
    if (PixelWidth(hps, paragraph) <= maxPixels) {
        out += paragraph;
        return;
    }
    std::string line;
    std::istringstream words(paragraph);
    for (std::string word; words >> word;) {
        std::string longer = line.empty() ? word : line + " " + word;
        if (!line.empty() && PixelWidth(hps, longer) > maxPixels) {
            out += line + "\n";
            longer = word;
        }
        line = longer;
    }
    out += line;
}

std::string Wrapped(const std::string& text) {
    DialogUnits u = QueryDialogUnits();
    LONG desktop = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG maxPixels = std::min(kWrapChars * u.aveCharWidth, desktop * 2 / 3);
    HPS hps = WinGetPS(HWND_DESKTOP);
    std::string out;
    std::istringstream in(text);
    for (std::string paragraph; std::getline(in, paragraph);) {
        WrapParagraph(hps, paragraph, maxPixels, out);
        out += "\n";
    }
    if (!out.empty()) {
        out.pop_back();
    }
    WinReleasePS(hps);
    return out;
}

// The box's height in pixels for a body of this many dialog units: the
// template's part, then the title row and border above it.
LONG BoxHeight(SHORT bodyCy) {
    DialogUnits u = QueryDialogUnits();
    LONG templateCy = (3 * kBorder + kButtonCy + bodyCy) * u.maxBaselineExt / 8;
    return templateCy + TitleBarHeight(HWND_DESKTOP) + FrameBorderWidth(kFrameFlags);
}

// A text too long for the desktop keeps the lines that fit and ends with
// one that says how many were left out; the box then fits on the desktop.
std::string CutToDesktop(const std::string& text) {
    std::vector<std::string> lines = SplitLines(text);
    LONG desktop = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    size_t fit = lines.size();
    auto bodyCy = [](size_t lines) {
        return std::max<SHORT>(static_cast<SHORT>(lines * kLineCy), kIconCy);
    };
    while (fit > 1 && BoxHeight(bodyCy(fit)) > desktop) {
        --fit;
    }
    if (fit == lines.size()) {
        return text;
    }
    size_t kept = fit - 1;
    size_t left = lines.size() - kept;
    std::string out;
    for (size_t i = 0; i < kept; ++i) {
        out += lines[i] + "\n";
    }
    return out + "... and " + std::to_string(left) + (left == 1 ? " more line" : " more lines");
}

struct TextExtent {
    SHORT cx;  // dialog units
    SHORT lines;
};

TextExtent Measure(const std::string& text) {
    DialogUnits u = QueryDialogUnits();
    HPS hps = WinGetPS(HWND_DESKTOP);
    SHORT widest = 0, lines = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line); ++lines) {
        widest = std::max(widest, WidthOf(hps, line, u));
    }
    WinReleasePS(hps);
    return {widest, std::max<SHORT>(lines, 1)};
}

// Wide enough for the longest caption among the buttons, in dialog units.
SHORT ButtonWidth(const std::vector<Button>& buttons) {
    DialogUnits u = QueryDialogUnits();
    HPS hps = WinGetPS(HWND_DESKTOP);
    SHORT cx = kButtonCx;
    for (const Button& b : buttons) {
        cx = std::max<SHORT>(cx, WidthOf(hps, b.text, u) + kBorder);
    }
    WinReleasePS(hps);
    return cx;
}

// An icon as high as two lines, and square in pixels.
SHORT IconWidth() {
    DialogUnits u = QueryDialogUnits();
    LONG pixels = kIconCy * u.maxBaselineExt / 8;
    return static_cast<SHORT>((pixels * 4 + u.aveCharWidth - 1) / u.aveCharWidth);
}

struct MessageBoxTemplate {
    std::string message;  // as given, whole: what Ctrl+C copies
    std::string text;
    std::string icon;
    std::vector<DLGITEM> items;
    DLGTEMPLATE tmpl{};
};

size_t DefaultIndex(ULONG style, size_t count) {
    size_t index = style & MB_DEFBUTTON3 ? 2 : style & MB_DEFBUTTON2 ? 1 : 0;
    return std::min(index, count - 1);
}

void AddButtons(MessageBoxTemplate& m, ULONG style, SHORT cx) {
    const std::vector<Button>& buttons = ButtonsOf(style);
    SHORT width = ButtonWidth(buttons);
    SHORT count = static_cast<SHORT>(buttons.size());
    SHORT x = (cx - count * width - (count - 1) * kBorder) / 2;
    size_t byDefault = DefaultIndex(style, buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i, x += width + kBorder) {
        ULONG flags = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | (i == 0 ? WS_GROUP : 0) |
                      (i == byDefault ? BS_DEFAULT : 0);
        m.items.push_back(
            {WC_BUTTON, buttons[i].text, buttons[i].id, x, kBorder, width, kButtonCy, flags, 0});
    }
}

void Build(MessageBoxTemplate& m, PCSZ text, PCSZ caption, ULONG id, ULONG style) {
    m.message = text;
    m.text = CutToDesktop(Wrapped(text));
    TextExtent extent = Measure(m.text);
    m.icon = IconText(style);
    SHORT iconCx = m.icon.empty() ? 0 : IconWidth();
    SHORT textX = kBorder + (iconCx ? iconCx + kBorder : 0);
    const std::vector<Button>& buttons = ButtonsOf(style);
    SHORT count = static_cast<SHORT>(buttons.size());
    SHORT buttonsCx = count * ButtonWidth(buttons) + (count - 1) * kBorder;
    SHORT cx = std::max<SHORT>(textX + extent.cx, buttonsCx + kBorder) + kBorder;
    SHORT textY = kBorder + kButtonCy + kBorder;
    SHORT textCy = extent.lines * kLineCy;
    SHORT bodyCy = std::max<SHORT>(textCy, iconCx ? kIconCy : 0);
    SHORT cy = textY + bodyCy + kBorder;
    m.items = {
        {WC_FRAME, caption, id, 0, 0, cx, cy,
         FS_DLGBORDER | WS_CLIPSIBLINGS | WS_SAVEBITS | WS_VISIBLE, kFrameFlags},
        {WC_STATIC, m.text.c_str(), kTextId, textX, static_cast<SHORT>(textY + bodyCy - textCy),
         static_cast<SHORT>(cx - textX - kBorder), textCy,
         WS_VISIBLE | WS_GROUP | SS_TEXT | DT_LEFT, 0},
    };
    if (iconCx) {
        m.items.push_back({WC_STATIC, m.icon.c_str(), kIconId, kBorder,
                           static_cast<SHORT>(textY + bodyCy - kIconCy), iconCx, kIconCy,
                           WS_VISIBLE | SS_SYSICON, 0});
    }
    AddButtons(m, style, cx);
    m.tmpl = {m.items.data(), static_cast<ULONG>(m.items.size())};
}

std::vector<HWND> ButtonsIn(HWND hwnd) {
    std::vector<HWND> buttons;
    for (HWND w = WinQueryWindow(hwnd, QW_BOTTOM); w; w = WinQueryWindow(w, QW_PREV)) {
        if (LONGFROMMR(WinSendMsg(w, WM_QUERYDLGCODE, MPVOID, MPVOID)) & DLGC_PUSHBUTTON) {
            buttons.push_back(w);
        }
    }
    return buttons;
}

// The button that has the focus at the start: the default one.
HWND DefaultButton(HWND hwnd) {
    for (HWND button : ButtonsIn(hwnd)) {
        if (LONGFROMMR(WinSendMsg(button, WM_QUERYDLGCODE, MPVOID, MPVOID)) & DLGC_DEFAULT) {
            return button;
        }
    }
    return NULLHANDLE;
}

// What Esc and Close answer: Cancel where there is one; a box with a single
// button closes as that button does; otherwise the box waits for an answer.
ULONG EscapeResult(HWND hwnd) {
    if (WinWindowFromID(hwnd, MBID_CANCEL)) {
        return MBID_CANCEL;
    }
    std::vector<HWND> buttons = ButtonsIn(hwnd);
    return buttons.size() == 1 ? WinQueryWindowUShort(buttons[0], QWS_ID) : 0;
}

// The whole message of each open box, for Ctrl+C and Ctrl+Insert.
std::map<HWND, std::string>& Messages() {
    static std::map<HWND, std::string> messages;
    return messages;
}

MRESULT EXPENTRY MessageBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_CHAR:
            if (ClipboardKeyOf(SHORT1FROMMP(mp1), CHAR1FROMMP(mp2), SHORT2FROMMP(mp2)) ==
                ClipboardKey::Copy) {
                CopyText(Messages()[hwnd]);
                return MRFROMLONG(TRUE);
            }
            break;
        case WM_DESTROY:
            Messages().erase(hwnd);
            break;
        case WM_INITDLG:
            Messages()[hwnd] = static_cast<const MessageBoxTemplate*>(PVOIDFROMMP(mp2))->message;
            if (HWND button = DefaultButton(hwnd)) {
                WinSetFocus(HWND_DESKTOP, button);
                return MRFROMLONG(TRUE);
            }
            return MRFROMLONG(FALSE);
        case WM_COMMAND: {
            ULONG id = SHORT1FROMMP(mp1);
            bool button = id != kTextId && id != kIconId && WinWindowFromID(hwnd, id);
            ULONG result = button ? id : id == DID_CANCEL ? EscapeResult(hwnd) : 0;
            if (result) {
                WinDismissDlg(hwnd, result);
            }
            return 0;
        }
        case WM_QUERYACCINFO:
            *static_cast<PACCINFO>(PVOIDFROMMP(mp1)) = ACCINFO{ACCROLE_ALERT, 0, 0, 0};
            return MRFROMLONG(TRUE);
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
                            m.tmpl, &m, true);
    });
    return result == DID_ERROR ? MBID_ERROR : result;
}
