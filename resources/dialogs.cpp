// The dialog templates. Positions and sizes are dialog units, origin at the
// lower left; controls in template order, which is also their tab order.
#include "installation/percent.h"
#include "pm/pm.h"
#include "resources/ids.h"

namespace {

// WS_VISIBLE is left out, so Install Parameters and Packages to Install are created hidden and
// have to be shown; the other three templates add it themselves.
const ULONG kDialogFrame = FS_DLGBORDER | WS_CLIPSIBLINGS | WS_SAVEBITS;
// DT_MNEMONIC takes a tilde as the mark of the character to underline. In a text filled with data,
// such as a package name, that would swallow a real tilde.
const ULONG kLeftText = SS_TEXT | DT_LEFT | DT_MNEMONIC | WS_VISIBLE;
// Texts that show data carry no mnemonic marks.
const ULONG kDataText = SS_TEXT | DT_LEFT | WS_VISIBLE;
const ULONG kCentredText = SS_TEXT | DT_CENTER | DT_MNEMONIC | WS_VISIBLE;
// WS_GROUP is left to the single items, as it starts a new group for the arrow keys.
const ULONG kPushButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
// Horizontal scrolling lets entries wider than the narrow columns be read in full.
const ULONG kListBox = LS_HORZSCROLL | WS_GROUP | WS_TABSTOP | WS_VISIBLE;

// The first row is the frame, the rest are its children: class, text, id, x, y, width, height,
// style, frame flags. As y counts upwards, the buttons at 5 form the bottom row. The combo box's
// height includes its dropped list: it spans 37 to 72, which puts the closed field at the top,
// level with the "Drive" label and the directory at 62 to 71. It therefore overlaps the text at 45
// on purpose of layout only while dropped down.
const DLGITEM kInstallItems[] = {
    {WC_FRAME, "Install Parameters", IDD_FRAME, 15, 56, 234, 81, kDialogFrame,
     FCF_TITLEBAR | FCF_DLGBORDER},
    {WC_BUTTON, "~Cancel", DID_CANCEL, 179, 6, 40, 14, kPushButton, 0},
    {WC_ENTRYFIELD, "c:\\", IDC_DIRECTORY, 70, 63, 156, 8,
     ES_READONLY | ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP | WS_VISIBLE, 0},
    {WC_STATIC, "Drive", ID_NONE, 9, 62, 25, 8, kCentredText, 0},
    {WC_STATIC, "VOK will be installed in a subdirectory called \"vok\"", ID_NONE, 8, 45, 221, 11,
     kCentredText, 0},
    {WC_COMBOBOX, "C", IDC_DRIVE, 40, 37, 22, 35, CBS_DROPDOWNLIST | WS_TABSTOP | WS_VISIBLE, 0},
    {WC_BUTTON, "~Update config.sys", IDC_UPDATECONFIG, 12, 27, 84, 10,
     BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0},
    {WC_BUTTON, "~Packages", IDC_PACKAGES, 10, 5, 48, 14, kPushButton, 0},
    {WC_BUTTON, "~Start Installation", IDC_START, 80, 5, 80, 14, kPushButton, 0},
    {WC_STATIC, "Total Install Size", ID_NONE, 8, 36, 72, 9, kLeftText, 0},
    {WC_STATIC, "0 MB", IDC_SIZE, 100, 36, 67, 8, kDataText, 0},
};

// Three columns start at x 12, 124 and 236, with each heading one unit further in. Only the two
// lists that packages move between allow several selections; the required one does not. Each
// control starts its own group, so the arrow keys do not wander from one to the next. The lists
// have no text, as a template cannot carry their entries.
const DLGITEM kPackagesItems[] = {
    {WC_FRAME, "Packages to Install", IDD_FRAME, 21, 27, 347, 108, kDialogFrame,
     FCF_TITLEBAR | FCF_DLGBORDER},
    {WC_STATIC, "Packages required", ID_NONE, 13, 91, 95, 10, kLeftText | WS_GROUP, 0},
    {WC_STATIC, "Packages to Install", ID_NONE, 125, 91, 83, 8, kLeftText | WS_GROUP, 0},
    {WC_STATIC, "Packages not installed", ID_NONE, 237, 91, 95, 10, kLeftText | WS_GROUP, 0},
    {WC_LISTBOX, nullptr, IDC_REQUIRED, 12, 51, 106, 40, kListBox, 0},
    {WC_LISTBOX, nullptr, IDC_TOINSTALL, 124, 51, 106, 40, kListBox | LS_MULTIPLESEL, 0},
    {WC_LISTBOX, nullptr, IDC_NOTINSTALLED, 236, 51, 97, 40, kListBox | LS_MULTIPLESEL, 0},
    {WC_BUTTON, "Add All", IDC_ADDALL, 294, 29, 42, 14, kPushButton | WS_GROUP, 0},
    {WC_BUTTON, "Remove All", IDC_REMOVEALL, 124, 29, 52, 14, kPushButton | WS_GROUP, 0},
    {WC_BUTTON, "<< Add", IDC_ADD, 236, 29, 40, 14, kPushButton | WS_GROUP, 0},
    {WC_BUTTON, "Remove >>", IDC_REMOVE, 176, 29, 54, 14, kPushButton | WS_GROUP, 0},
    {WC_BUTTON, "~Ok", DID_OK, 68, 8, 40, 14, kPushButton | WS_GROUP, 0},
    {WC_BUTTON, "~Cancel", DID_CANCEL, 239, 9, 40, 14, kPushButton | WS_GROUP, 0},
};

// OK is the default button, so Enter closes the dialog. The to-do text has no WS_TABSTOP, and Tab
// passes it by.
const DLGITEM kAboutItems[] = {
    {WC_FRAME, "About VOK Installer", IDD_FRAME, 8, 33, 251, 165, kDialogFrame | WS_VISIBLE,
     FCF_TITLEBAR | FCF_SYSMENU},
    {WC_BUTTON, "OK", DID_OK, 100, 3, 51, 14, kPushButton | BS_DEFAULT, 0},
    {WC_STATIC, "VOK Installer, Beta 1, by the VOK installer team", ID_NONE, 11, 152, 215, 8,
     kLeftText | WS_GROUP, 0},
    {WC_STATIC, "Questions, reports and ideas are welcome:", ID_NONE, 11, 130, 215, 8,
     kLeftText | WS_GROUP, 0},
    {WC_STATIC, "E-mail: vok-installer@example.org", ID_NONE, 11, 120, 215, 8, kLeftText | WS_GROUP,
     0},
    {WC_STATIC, "Web: https://vok.example.org/installer/", ID_NONE, 11, 110, 215, 8,
     kLeftText | WS_GROUP, 0},
    {WC_STATIC, "To Do List", ID_NONE, 11, 93, 45, 8, kLeftText | WS_GROUP, 0},
    {WC_MLE, "", IDC_TODOLIST, 11, 20, 230, 69,
     MLS_READONLY | MLS_WORDWRAP | MLS_BORDER | MLS_VSCROLL | WS_GROUP | WS_VISIBLE, 0},
};

// PERCENTBAR_CLASS is not one of the system's own window classes and has to be registered before
// this dialog is loaded. Cancel is centred by hand: (151 - 51) / 2 gives x 50, to be worked out
// again if the frame's width changes.
const DLGITEM kInstallingItems[] = {
    {WC_FRAME, "Installing ...", IDD_FRAME, 8, 33, 151, 65, kDialogFrame | WS_VISIBLE,
     FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER},
    {WC_STATIC, "Package", IDC_PACKAGETEXT, 11, 52, 115, 8, kDataText, 0},
    {PERCENTBAR_CLASS, "", IDC_PERCENTBAR, 11, 27, 129, 20, WS_VISIBLE, 0},
    {WC_BUTTON, "Cancel", DID_CANCEL, 50, 3, 51, 14, kPushButton, 0},
};

// Without a system menu, Cancel is the one control that leaves this dialog, and as the default
// button it also answers Enter.
const DLGITEM kWaitItems[] = {
    {WC_FRAME, "Waiting for CONFIG.SYS", IDD_FRAME, 8, 33, 206, 56, kDialogFrame | WS_VISIBLE,
     FCF_TITLEBAR | FCF_DLGBORDER},
    {WC_STATIC, "Another installation is changing CONFIG.SYS.", ID_NONE, 8, 36, 190, 8, kDataText,
     0},
    {WC_STATIC, "This one goes on when it is done.", ID_NONE, 8, 26, 190, 8, kDataText, 0},
    {WC_BUTTON, "~Cancel", DID_CANCEL, 77, 4, 51, 14, kPushButton | BS_DEFAULT, 0},
};

// The row count comes from the array's type, so rows can be added freely; kWaitItems gives 4. The
// result points at the rows without copying them, so pass only arrays that live as long as the
// program.
template <size_t N>
constexpr DLGTEMPLATE Template(const DLGITEM (&items)[N]) {
    return DLGTEMPLATE{items, N};
}

const DLGTEMPLATE kInstall = Template(kInstallItems);
const DLGTEMPLATE kPackages = Template(kPackagesItems);
const DLGTEMPLATE kAbout = Template(kAboutItems);
const DLGTEMPLATE kInstalling = Template(kInstallingItems);
const DLGTEMPLATE kWait = Template(kWaitItems);

// The size is that of the small template struct, not of the rows it points to. A new dialog needs
// its row here as well as its template.
const RESOURCE kDialogs[] = {
    {RT_DIALOG, IDD_INSTALL, &kInstall, sizeof kInstall},
    {RT_DIALOG, IDD_PACKAGES, &kPackages, sizeof kPackages},
    {RT_DIALOG, IDD_ABOUT, &kAbout, sizeof kAbout},
    {RT_DIALOG, IDD_INSTALLING, &kInstalling, sizeof kInstalling},
    {RT_DIALOG, IDD_WAITCONFIG, &kWait, sizeof kWait},
};

// Registers the table as a side effect of construction, before main runs. The order between source
// files is not fixed, so other static initialisers must not count on finding these dialogs.
const PmResourceRegistrar registrar(kDialogs, sizeof kDialogs / sizeof kDialogs[0]);

}  // namespace
