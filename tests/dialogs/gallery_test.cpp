// A dialog holding every control, kept as a screenshot for looking at.
#include <filesystem>

#include "harness.h"

namespace {

enum : ULONG {
    kDefault = 1,
    kCancel = 2,
    kDisabled = 50,
    kChecked = 51,
    kUnchecked = 52,
    kField = 53,
    kReadOnly = 54,
    kList = 55,
    kCombo = 56,
    kMle = 57,
    kLabel = 58,
    kCentred = 59,
};

const char* const kTitle = "Every Control";

ULONG GalleryTemplate() {
    // Every tab stop in this dialog also carries WS_GROUP, so each one begins a group of its own.
    const ULONG push = WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON;
    const ULONG check = WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX;
    const ULONG field = WS_TABSTOP | WS_GROUP | ES_MARGIN | ES_AUTOSCROLL;
    DLGITEM frame = Frame(kTitle, 300, 190);
    // Replaces the position 20, 20 that Frame gives.
    frame.x = 10;
    frame.y = 10;
    return AddTemplate({
        frame,
        Item(WC_STATIC, "~Directory", kLabel, 8, 158, 50, 8, SS_TEXT | DT_LEFT | DT_MNEMONIC),
        Item(WC_ENTRYFIELD, "d:\\vok\\tools", kField, 62, 158, 120, 8, field),
        Item(WC_ENTRYFIELD, "c:\\", kReadOnly, 192, 158, 90, 8, field | ES_READONLY),
        Item(WC_STATIC, "Centred static text", kCentred, 8, 142, 280, 8, SS_TEXT | DT_CENTER),
        Item(WC_LISTBOX, "", kList, 8, 80, 100, 56, WS_TABSTOP | WS_GROUP | LS_MULTIPLESEL),
        Item(WC_COMBOBOX, "", kCombo, 120, 90, 40, 46, WS_TABSTOP | WS_GROUP | CBS_DROPDOWNLIST),
        Item(WC_BUTTON, "~Update config.sys", kChecked, 170, 124, 100, 10, check),
        Item(WC_BUTTON, "~Keep backup", kUnchecked, 170, 110, 100, 10, check),
        Item(WC_MLE, "", kMle, 8, 30, 280, 44,
             WS_TABSTOP | WS_GROUP | MLS_READONLY | MLS_WORDWRAP | MLS_BORDER | MLS_VSCROLL),
        Item(WC_BUTTON, "~Start", kDefault, 8, 6, 50, 14, push | BS_DEFAULT),
        Item(WC_BUTTON, "~Cancel", kCancel, 66, 6, 50, 14, push),
        Item(WC_BUTTON, "Disabled", kDisabled, 124, 6, 50, 14, push | WS_DISABLED),
    });
}

// Fills the controls while the dialog is being set up, so that the screenshot step finds them
// complete. Other messages go straight to the default procedure, and nothing is logged here.
MRESULT EXPENTRY GalleryDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_INITDLG) {
        for (const char* item : {"Base system", "Compiler", "Documentation", "Samples", "Tools"}) {
            WinSendDlgItemMsg(hwnd, kList, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(item));
        }
        // Indexes start at 0, so this selects "Compiler"; in the combo box below, index 1 is "d".
        WinSendDlgItemMsg(hwnd, kList, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
        for (const char* drive : {"c", "d", "e"}) {
            WinSendDlgItemMsg(hwnd, kCombo, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING),
                              MPFROMP(drive));
        }
        WinSendDlgItemMsg(hwnd, kCombo, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
        WinSendDlgItemMsg(hwnd, kChecked, BM_SETCHECK, MPFROMSHORT(1), 0);
        WinSetDlgItemText(hwnd, kMle,
                          "- A read-only text that wraps at the field's width and scrolls "
                          "with its bar\n- Second item\n- Third item\n- Fourth item\n- Fifth "
                          "item");
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, kField));
        // TRUE says that the procedure has set the focus itself; with FALSE the dialog manager
        // would choose the first focus.
        return MRFROMLONG(TRUE);
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

using Gallery = DialogTest;

TEST_F(Gallery, EveryControlInOneDialog) {
    std::filesystem::create_directories(TEST_OUTPUT_DIR);
    const std::string path = std::string(TEST_OUTPUT_DIR) + "/every_control.png";
    // An old picture is removed first, so the file found at the end must come from this run.
    std::filesystem::remove(path);
    bool saved = false;
    ULONG background = 0;
    // Queued before the dismissal, because the picture and the pixel can be taken only while the
    // dialog is open.
    Then([&] {
        HWND dlg = pm::FindWindowByTitle(kTitle);
        saved = pm::Screenshot(path.c_str(), dlg);
        // Between the centred text and the list: plain dialog grey.
        HWND list = WinWindowFromID(dlg, kList);
        SWP swp{};
        WinQueryWindowPos(list, &swp);
        // The list's position is relative to the dialog and y grows upwards, so y + cy is its top
        // edge. In the template the list ends at 80 + 56 = 136 and the text above starts at 142;
        // three pixels up lies in that gap.
        background = pm::WindowPixel(dlg, swp.x + swp.cx / 2, swp.y + swp.cy + 3);
    });
    DismissIfOpen(kTitle);
    RunDialog(GalleryTemplate(), GalleryDlgProc);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(background, 0xD4D0C8u);
}

TEST_F(Gallery, MessageBox) {
    std::filesystem::create_directories(TEST_OUTPUT_DIR);
    const std::string path = std::string(TEST_OUTPUT_DIR) + "/message_box.png";
    std::filesystem::remove(path);
    bool saved = false;
    // The picture has to come before the Enter key, which closes the box.
    WhenShown("Installation failed", [&](HWND box) {
        saved = pm::Screenshot(path.c_str(), box);
        pm::InjectKey(VK_NEWLINE);
    });
    // Ends the box should Enter not have closed it; otherwise WinMessageBox would not return.
    DismissIfOpen("Installation failed");
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP,
                  "These archives could not be extracted:\nvokbase.zip\nvoktools.zip\n"
                  "CONFIG.SYS has not been changed.",
                  "Installation failed", 0, MB_OK | MB_ERROR | MB_MOVEABLE);
    // The box does not go through RunDialog, so leftover steps have to be dropped here.
    pm::ClearIdleSteps();
    EXPECT_TRUE(saved);
}

}  // namespace
