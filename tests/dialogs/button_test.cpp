// Push buttons, check boxes and static texts: mouse, keys, messages, and the
// look probed pixel by pixel.
#include <algorithm>

#include "harness.h"

namespace {

// Drives one dialog of push buttons, a check box and static texts with injected mouse and keyboard
// input, then checks the commands it sent and the pixels it drew. A test queues its steps with
// Then before RunButtons, which blocks while the modal dialog works through them; the expectations
// come after it returns. Steps hand their findings back through locals captured by reference, so
// those locals must outlive the RunButtons call. Commands travel through KeepOpenDlgProc into the
// shared Notices log, which Commands and Clicked count by control id.
enum : ULONG { kPush = 30, kOther = 31, kDisabled = 32, kCheck = 33, kLeft = 34, kCentred = 35 };

const char* const kTitle = "Buttons";

// Only kPush carries BS_DEFAULT, which the emphasis test relies on. The check box toggles itself
// (BS_AUTOCHECKBOX), with no help from the dialog procedure. The two static texts share x and
// width, so that only their alignment flag tells them apart.
ULONG ButtonTemplate() {
    const ULONG push = WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON;
    const ULONG text = SS_TEXT | DT_MNEMONIC;
    return AddTemplate({
        Frame(kTitle, 240, 140),
        Item(WC_BUTTON, "~Push", kPush, 10, 100, 50, 14, push | BS_DEFAULT),
        Item(WC_BUTTON, "Other", kOther, 70, 100, 50, 14, push),
        Item(WC_BUTTON, "Disabled", kDisabled, 130, 100, 50, 14, push | WS_DISABLED),
        Item(WC_BUTTON, "~Check me", kCheck, 10, 80, 80, 10, WS_TABSTOP | BS_AUTOCHECKBOX),
        Item(WC_STATIC, "Left", kLeft, 10, 60, 100, 8, text | DT_LEFT),
        Item(WC_STATIC, "Centred", kCentred, 10, 45, 100, 8, text | DT_CENTER),
    });
}

RECTL RectOf(HWND hwnd) {
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    return r;
}

size_t Commands(ULONG id) {
    return std::count_if(Notices().begin(), Notices().end(),
                         [id](const Notice& n) { return n.msg == WM_COMMAND && n.id == id; });
}

// A check box reports by WM_CONTROL, not WM_COMMAND, and the notification code must match too,
// since a control can send other notices under the same id.
size_t Clicked(ULONG id) {
    return std::count_if(Notices().begin(), Notices().end(), [id](const Notice& n) {
        return n.msg == WM_CONTROL && n.id == id && n.code == BN_CLICKED;
    });
}

// A push button or check box swallows its command here, so that the dialog
// keeps running.
MRESULT EXPENTRY KeepOpenDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // DID_ERROR is let through to LoggingDlgProc; other commands end here, because WinDefDlgProc
    // would dismiss the dialog on them.
    if (msg == WM_COMMAND && SHORT1FROMMP(mp1) != DID_ERROR) {
        // The low word of mp2 is the command's source, kept as the notice's code; a test below
        // compares it with CMDSRC_PUSHBUTTON.
        Notices().push_back({msg, SHORT1FROMMP(mp1), SHORT1FROMMP(mp2)});
        return 0;
    }
    return LoggingDlgProc(hwnd, msg, mp1, mp2);
}

ULONG RunButtons() {
    // Queued after the test's own steps, since no button can end this dialog: without it the modal
    // loop would go on.
    DismissIfOpen(kTitle);
    return RunDialog(ButtonTemplate(), KeepOpenDlgProc);
}

enum class Where { Inside, Outside };
struct MouseStep {
    enum class Kind { Down, Move, Up } kind;
    Where where;
};
struct MouseCase {
    const char* name;
    ULONG id;
    std::vector<MouseStep> steps;
    // The button's highlight, read between the first step and the second.
    bool pressedAfterFirstStep;
    size_t commands;
};

using Buttons = DialogTest;

// The command belongs to the release, and only if the pointer is over the button then; leaving and
// coming back with the button held still counts as one click.
TEST_F(Buttons, PushButtonClicksOnReleaseInside) {
    using K = MouseStep::Kind;
    const MouseCase cases[] = {
        {"down and up inside", kPush, {{K::Down, Where::Inside}, {K::Up, Where::Inside}}, true, 1},
        {"released outside",
         kPush,
         {{K::Down, Where::Inside}, {K::Move, Where::Outside}, {K::Up, Where::Outside}},
         true,
         0},
        {"back inside before release",
         kOther,
         {{K::Down, Where::Inside},
          {K::Move, Where::Outside},
          {K::Move, Where::Inside},
          {K::Up, Where::Inside}},
         true,
         1},
        {"disabled", kDisabled, {{K::Down, Where::Inside}, {K::Up, Where::Inside}}, false, 0},
    };
    for (const MouseCase& c : cases) {
        // The log is shared by the cases, and the counts expected are for one case alone.
        Notices().clear();
        bool pressed = false;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            MouseStep s = c.steps[i];
            // The step runs later, inside RunButtons, when s is gone, so s is copied; c refers to
            // an element of cases and stays valid.
            Then([&c, s] {
                HWND button = Control(kTitle, c.id);
                RECTL r = RectOf(button);
                // Coordinates are relative to the button, so xRight is already the first column
                // outside it and 20 more is well clear.
                LONG x = s.where == Where::Inside ? r.xRight / 2 : r.xRight + 20;
                LONG y = r.yTop / 2;
                if (s.kind == MouseStep::Kind::Move) {
                    pm::InjectMouseMove(button, x, y);
                } else {
                    pm::InjectButton(button, x, y, s.kind == MouseStep::Kind::Down);
                }
            });
            // Queued here, between the first mouse step and the second, so that the highlight is
            // seen while the button is still held.
            if (i == 0) {
                Then([&] {
                    pressed = WinSendMsg(Control(kTitle, c.id), BM_QUERYHILITE, 0, 0) != nullptr;
                });
            }
        }
        // An empty step keeps the last mouse event apart from the dismissal that RunButtons queues
        // next.
        Then([] {});
        RunButtons();
        EXPECT_EQ(pressed, c.pressedAfterFirstStep) << c.name;
        EXPECT_EQ(Commands(c.id), c.commands) << c.name;
    }
}

// Space goes to whichever control has the focus, hence the focus step first. BM_CLICK is sent
// straight to a button and needs no focus, but a disabled button must ignore it.
TEST_F(Buttons, SpaceAndBmClickPressAPushButton) {
    Then([] { WinSetFocus(HWND_DESKTOP, Control(kTitle, kOther)); });
    Then([] { pm::InjectKey(VK_SPACE); });
    Then([] { WinSendMsg(Control(kTitle, kPush), BM_CLICK, 0, 0); });
    Then([] { WinSendMsg(Control(kTitle, kDisabled), BM_CLICK, 0, 0); });
    Then([] {});
    RunButtons();
    EXPECT_EQ(Commands(kOther), 1u);
    EXPECT_EQ(Commands(kPush), 1u);
    EXPECT_EQ(Commands(kDisabled), 0u);
    for (const Notice& n : Notices()) {
        if (n.msg == WM_COMMAND) {
            EXPECT_EQ(n.code, CMDSRC_PUSHBUTTON) << "command " << n.id;
        }
    }
}

struct CheckStep {
    const char* name;
    std::function<void(HWND)> act;
    bool checked;
    size_t clicked;  // BN_CLICKED notices so far
};

// The steps share one dialog, so each starts from the state the last one left: the check
// alternates, while the click count goes 1, 2, 2, 3, 4. BM_SETCHECK changes the check without a
// BN_CLICKED.
TEST_F(Buttons, CheckBoxTogglesByClickSpaceAndMnemonic) {
    const CheckStep steps[] = {
        {"click", [](HWND box) { pm::ClickControl(WinQueryWindow(box, QW_PARENT), kCheck); }, true,
         1},
        {"Space", [](HWND) { pm::InjectKey(VK_SPACE); }, false, 2},
        {"BM_SETCHECK", [](HWND box) { WinSendMsg(box, BM_SETCHECK, MPFROMSHORT(1), 0); }, true, 2},
        {"Alt+mnemonic", [](HWND) { pm::InjectChar('c', KC_ALT); }, false, 3},
        {"BM_CLICK", [](HWND box) { WinSendMsg(box, BM_CLICK, 0, 0); }, true, 4},
    };
    std::vector<bool> checked;
    std::vector<size_t> clicked;
    for (const CheckStep& s : steps) {
        Then([&s] { s.act(Control(kTitle, kCheck)); });
        // The result is read in a step of its own, so that input the action merely injected has
        // been handled first.
        Then([&] {
            checked.push_back(WinSendMsg(Control(kTitle, kCheck), BM_QUERYCHECK, 0, 0) != nullptr);
            clicked.push_back(Clicked(kCheck));
        });
    }
    RunButtons();
    // Must stop the test on a mismatch: with fewer results than steps, the loop below would index
    // past the vectors' ends.
    ASSERT_EQ(checked.size(), std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(checked[i], steps[i].checked) << steps[i].name;
        EXPECT_EQ(clicked[i], steps[i].clicked) << steps[i].name;
    }
}

// ---- Look ---------------------------------------------------------------------

constexpr ULONG kBlack = 0x000000;
constexpr ULONG kWhite = 0xFFFFFF;
constexpr ULONG kGrey = 0xD4D0C8;

// The outermost column at half height, away from the corners: black when the button has the
// default emphasis, white when it has not.
ULONG LeftEdge(ULONG id) {
    HWND button = Control(kTitle, id);
    return pm::WindowPixel(button, 0, RectOf(button).yTop / 2);
}

struct EmphasisCase {
    ULONG focus;
    ULONG defaultEdge;  // the BS_DEFAULT button's outermost pixel
    ULONG otherEdge;
};

// A focused push button takes the emphasis from the BS_DEFAULT one. A focused check box is no push
// button, so the emphasis stays with kPush.
TEST_F(Buttons, DefaultEmphasisFollowsTheFocusedPushButton) {
    const EmphasisCase cases[] = {
        {kCheck, kBlack, kWhite},
        {kOther, kWhite, kBlack},
        {kPush, kBlack, kWhite},
    };
    for (const EmphasisCase& c : cases) {
        ULONG defaultEdge = 0, otherEdge = 0;
        Then([&c] { WinSetFocus(HWND_DESKTOP, Control(kTitle, c.focus)); });
        Then([&] {
            defaultEdge = LeftEdge(kPush);
            otherEdge = LeftEdge(kOther);
        });
        RunButtons();
        EXPECT_EQ(defaultEdge, c.defaultEdge) << "focus on " << c.focus;
        EXPECT_EQ(otherEdge, c.otherEdge) << "focus on " << c.focus;
    }
}

// The darkest pixel inside a control: its text colour where glyph stems are
// fully covered.
ULONG DarkestInside(HWND hwnd, LONG inset) {
    RECTL r = RectOf(hwnd);
    ULONG darkest = kWhite;
    // The sum of the three colour channels, 0 to 765. The dialog grey gives 212 + 208 + 200 = 620
    // and 0x808080 gives 384, so grey text still counts as darker than its background.
    auto brightness = [](ULONG c) { return (c >> 16) + ((c >> 8) & 0xFF) + (c & 0xFF); };
    // The inset leaves out the border, whose black edge would otherwise pass for text. A control
    // too small for it yields kWhite.
    for (LONG y = inset; y < r.yTop - inset; ++y) {
        for (LONG x = inset; x < r.xRight - inset; ++x) {
            ULONG p = pm::WindowPixel(hwnd, x, y);
            if (brightness(p) < brightness(darkest)) {
                darkest = p;
            }
        }
    }
    return darkest;
}

TEST_F(Buttons, DisabledTextIsGreyAndTheFocusMarkShows) {
    ULONG enabledText = 0, disabledText = 0, markCorner = 0, plainCorner = 0;
    // The focus goes to kOther, so that kPush can serve as the unfocused button in both
    // comparisons: its text against the disabled one, its corner against the marked one.
    Then([] { WinSetFocus(HWND_DESKTOP, Control(kTitle, kOther)); });
    Then([&] {
        enabledText = DarkestInside(Control(kTitle, kPush), 4);
        disabledText = DarkestInside(Control(kTitle, kDisabled), 4);
        // The dotted mark starts at the inner corner of the face.
        markCorner = pm::WindowPixel(Control(kTitle, kOther), 4, 4);
        plainCorner = pm::WindowPixel(Control(kTitle, kPush), 4, 4);
    });
    RunButtons();
    EXPECT_EQ(enabledText, kBlack);
    EXPECT_EQ(disabledText, 0x808080u);
    EXPECT_EQ(markCorner, kBlack);
    EXPECT_EQ(plainCorner, kGrey);
}

// Columns of a window that hold any pixel other than the background.
std::pair<LONG, LONG> InkColumns(HWND hwnd) {
    RECTL r = RectOf(hwnd);
    // Both stay -1 if the window shows nothing but background, which the caller checks before it
    // compares margins.
    LONG first = -1, last = -1;
    for (LONG x = 0; x < r.xRight; ++x) {
        for (LONG y = 0; y < r.yTop; ++y) {
            if (pm::WindowPixel(hwnd, x, y) != kGrey) {
                first = first < 0 ? x : first;
                last = x;
                // One pixel marks the column. Gaps between letters do not matter: ink in columns
                // 3, 4 and 9 gives {3, 9}.
                break;
            }
        }
    }
    return {first, last};
}

TEST_F(Buttons, StaticTextIsLeftOrCentredOnTheDialogGrey) {
    std::pair<LONG, LONG> left, centred;
    LONG width = 0;
    Then([&] {
        left = InkColumns(Control(kTitle, kLeft));
        centred = InkColumns(Control(kTitle, kCentred));
        width = RectOf(Control(kTitle, kCentred)).xRight;
    });
    RunButtons();
    ASSERT_GE(left.first, 0) << "no text drawn";
    ASSERT_GE(centred.first, 0) << "no text drawn";
    EXPECT_LE(left.first, 2);
    // The left margin against the right one, give or take 2 pixels. In a window 200 wide, ink from
    // 80 to 119 leaves 80 columns on the left and 200 - 1 - 119 = 80 on the right.
    EXPECT_NEAR(centred.first, width - 1 - centred.second, 2);
    // Equal margins alone would also fit text that fills the whole window.
    EXPECT_GT(centred.first, 10);
}

}  // namespace
