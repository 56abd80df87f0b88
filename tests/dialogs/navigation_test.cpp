// The dialog manager's keyboard: tab stops, groups, Enter, mnemonics and the
// first focus.
#include "harness.h"

namespace {

enum : ULONG {
    kAlpha = 10,
    kName = 11,
    kBeta = 12,
    kGamma = 13,
    kDelta = 14,
    kLabel = 15,
    kLabelled = 16,
    kDisabled = 17,
    kCancel = 18,
    kOk = DID_OK,
};

const char* const kTitle = "Navigation";

// Tab stops 10, 11, 12, 16, 18 and 1; 12 to 14 form a group of check
// boxes; 17 is a disabled tab stop; 15 is a label for 16.
ULONG NavigationTemplate(bool withDefault) {
    // Each push button starts its own group, so an arrow key on one has nowhere else to go. Gamma
    // and Delta have neither WS_TABSTOP nor WS_GROUP and so belong to Beta's group; the WS_GROUP
    // on the label ends it.
    const ULONG push = WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON;
    const ULONG entry = ES_MARGIN | ES_AUTOSCROLL;
    return AddTemplate({
        Frame(kTitle, 240, 160),
        Item(WC_BUTTON, "~Alpha", kAlpha, 10, 130, 50, 14, push),
        Item(WC_ENTRYFIELD, "", kName, 80, 133, 100, 8, WS_TABSTOP | WS_GROUP | entry),
        Item(WC_BUTTON, "~Beta", kBeta, 10, 110, 80, 10, WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX),
        Item(WC_BUTTON, "Gamma", kGamma, 10, 98, 80, 10, BS_AUTOCHECKBOX),
        Item(WC_BUTTON, "Delta", kDelta, 10, 86, 80, 10, BS_AUTOCHECKBOX),
        Item(WC_STATIC, "~Name", kLabel, 10, 70, 40, 8, WS_GROUP | SS_TEXT | DT_LEFT | DT_MNEMONIC),
        Item(WC_ENTRYFIELD, "", kLabelled, 60, 70, 100, 8, WS_TABSTOP | entry),
        Item(WC_BUTTON, "Disabled", kDisabled, 10, 40, 50, 14, push | WS_DISABLED),
        Item(WC_BUTTON, "~Cancel", kCancel, 70, 10, 50, 14, push),
        Item(WC_BUTTON, "OK", kOk, 130, 10, 50, 14, push | (withDefault ? BS_DEFAULT : 0)),
    });
}

// Takes a finished template id, so the caller chooses whether there is a default button. Queue the
// test's steps before calling it, since the dismissal is added here.
ULONG RunNavigation(ULONG id) {
    DismissIfOpen(kTitle);
    return RunDialog(id);
}

// Only queues the change of focus: the control is looked up when the step runs, since no dialog
// exists yet at the time of the call.
void FocusOn(ULONG id) {
    Then([id] { WinSetFocus(HWND_DESKTOP, Control(kTitle, id)); });
}

struct KeyStep {
    USHORT vk;
    USHORT flags;
    ULONG focus;  // expected afterwards
};

using Navigation = DialogTest;

TEST_F(Navigation, TabAndArrowsFollowTabStopsAndGroups) {
    // From Beta, Tab passes over 13 and 14, which are no tab stops, and goes to 16; from there it
    // skips the disabled 17 and goes to 18. Down runs 12, 13, 14 and back to 12, and Up from 12
    // wraps to 14. Tab from 14 leaves the group for 16, just as it does from 12.
    const KeyStep steps[] = {
        {VK_TAB, 0, kName},         {VK_TAB, 0, kBeta},       {VK_TAB, 0, kLabelled},
        {VK_TAB, 0, kCancel},       {VK_TAB, 0, kOk},         {VK_TAB, 0, kAlpha},
        {VK_TAB, KC_SHIFT, kOk},    {VK_BACKTAB, 0, kCancel}, {VK_DOWN, 0, kCancel},
        {VK_BACKTAB, 0, kLabelled}, {VK_BACKTAB, 0, kBeta},   {VK_DOWN, 0, kGamma},
        {VK_DOWN, 0, kDelta},       {VK_DOWN, 0, kBeta},      {VK_UP, 0, kDelta},
        {VK_RIGHT, 0, kBeta},       {VK_LEFT, 0, kDelta},     {VK_TAB, 0, kLabelled},
    };
    std::vector<ULONG> seen;
    // Records the focus before any key, so seen gets one entry more than there are steps: 19 for
    // the 18 keys.
    Then([&] { seen.push_back(FocusId()); });
    for (const KeyStep& s : steps) {
        // Key and reading are separate steps, so the dialog can act on the key before the focus is
        // read.
        Then([s] { pm::InjectKey(s.vk, s.flags); });
        Then([&] { seen.push_back(FocusId()); });
    }
    RunNavigation(NavigationTemplate(true));
    std::vector<ULONG> expected{kAlpha};
    for (const KeyStep& s : steps) {
        expected.push_back(s.focus);
    }
    EXPECT_EQ(seen, expected);
}

struct EnterCase {
    const char* name;
    bool withDefault;
    ULONG focus;
    // The dialog's result: the id of the button that Enter pressed, or DID_ERROR if it pressed
    // none and the dismissal had to end the dialog.
    ULONG expected;
};

TEST_F(Navigation, EnterPressesTheButtonShownAsDefault) {
    // A focused push button takes Enter over from the default one, so Cancel wins over OK. A check
    // box does not, and Enter on Beta still gives OK.
    const EnterCase cases[] = {
        {"field, default button", true, kName, kOk},
        {"check box, default button", true, kBeta, kOk},
        {"focused push button", true, kCancel, kCancel},
        {"focused push button, no default", false, kAlpha, kAlpha},
        {"field, no default: nothing", false, kName, DID_ERROR},
    };
    for (const EnterCase& c : cases) {
        ULONG id = NavigationTemplate(c.withDefault);
        FocusOn(c.focus);
        Then([] { pm::InjectKey(VK_NEWLINE); });
        EXPECT_EQ(RunNavigation(id), c.expected) << c.name;
    }
}

// Alt+Space opens the system menu and Esc closes it: Enter then is the
// dialog's again, and presses the default button.
TEST_F(Navigation, EnterAfterTheSystemMenuWasClosedPressesTheDefault) {
    ULONG id = NavigationTemplate(true);
    FocusOn(kName);
    // Each key has its own step, as the menu must be open before Esc arrives. Otherwise Esc would
    // go to the dialog and cancel it, and the result would not be OK.
    Then([] { pm::InjectChar(' ', KC_ALT); });
    Then([] { pm::InjectKey(VK_ESC); });
    Then([] { pm::InjectKey(VK_NEWLINE); });
    EXPECT_EQ(RunNavigation(id), kOk);
}

struct MnemonicCase {
    const char* name;
    ULONG focus;
    char ch;
    USHORT flags;
    ULONG result;  // DID_ERROR: the dialog stayed open, and then:
    ULONG focusAfter;
    bool betaChecked;
    const char* nameText;  // the text of field 11
};

TEST_F(Navigation, MnemonicsAnswerAltAnywhereAndBareLettersOnButtons) {
    // The same letter "a" is text in a field but presses Alpha when a check box has the focus, and
    // the capital B finds "~Beta" all the same. A static cannot take the focus, so the label's "n"
    // passes it on to field 16.
    const MnemonicCase cases[] = {
        {"Alt in a field presses a button", kName, 'a', KC_ALT, kAlpha, kName, false, ""},
        {"bare letter in a field is typed", kName, 'a', 0, DID_ERROR, kName, false, "a"},
        {"bare letter on a check box", kBeta, 'a', 0, kAlpha, kBeta, false, ""},
        {"bare capital on a push button", kAlpha, 'B', 0, DID_ERROR, kBeta, true, ""},
        {"Alt toggles a check box", kName, 'b', KC_ALT, DID_ERROR, kBeta, true, ""},
        {"label moves to the next tab stop", kName, 'n', KC_ALT, DID_ERROR, kLabelled, false, ""},
        {"no such mnemonic", kName, 'q', KC_ALT, DID_ERROR, kName, false, ""},
    };
    for (const MnemonicCase& c : cases) {
        ULONG id = NavigationTemplate(true);
        // These stay at their start values if the key ends the dialog, because RunDialog then
        // drops the reading step. They are compared only for cases that expect DID_ERROR.
        ULONG focusAfter = 0;
        bool checked = false;
        std::string text;
        FocusOn(c.focus);
        Then([&c] { pm::InjectChar(c.ch, c.flags); });
        Then([&] {
            focusAfter = FocusId();
            checked = LONGFROMMR(WinSendMsg(Control(kTitle, kBeta), BM_QUERYCHECK, 0, 0));
            text = pm::WindowText(Control(kTitle, kName));
        });
        // A wrong result stops the whole test, since the values checked below would then mean
        // nothing.
        ASSERT_EQ(RunNavigation(id), c.result) << c.name;
        if (c.result == DID_ERROR) {
            EXPECT_EQ(focusAfter, c.focusAfter) << c.name;
            EXPECT_EQ(checked, c.betaChecked) << c.name;
            EXPECT_EQ(text, c.nameText) << c.name;
        }
    }
}

// A dialog procedure that puts the focus on field 16 itself when asked to.
bool chooseFocus = false;
MRESULT EXPENTRY FocusChoosingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_INITDLG && chooseFocus) {
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, kLabelled));
        // TRUE keeps the focus chosen above; after FALSE the dialog manager would set it to the
        // first tab stop.
        return MRFROMLONG(TRUE);
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

TEST_F(Navigation, FirstFocusIsTheFirstTabStopUnlessTheProcedureChose) {
    const struct {
        bool choose;
        ULONG focus;
    } cases[] = {{false, kAlpha}, {true, kLabelled}};
    for (const auto& c : cases) {
        // Must be set before RunDialog, because the procedure reads it on WM_INITDLG, while the
        // dialog is being created.
        chooseFocus = c.choose;
        ULONG focus = 0;
        Then([&] { focus = FocusId(); });
        // RunNavigation has no parameter for a procedure, so the dismissal and the run are spelled
        // out here.
        DismissIfOpen(kTitle);
        RunDialog(NavigationTemplate(true), FocusChoosingDlgProc);
        EXPECT_EQ(focus, c.focus) << "procedure chooses: " << c.choose;
    }
}

}  // namespace
