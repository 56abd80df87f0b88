// Loading, running and ending dialogs; nested modal dialogs; reading item
// texts; the message box.
#include <algorithm>
#include <cstring>

#include "harness.h"
#include "win/core.h"

namespace {

constexpr ULONG kOk = DID_OK;
constexpr ULONG kEntry = 11;
// The push button of the outer dialog whose command opens the inner one.
constexpr ULONG kOpenInner = 20;

// Returns the id of a new template with an entry field and a default OK button. The title matters
// most: the tests find the running dialog by it, and hook their steps to it.
ULONG SimpleTemplate(const char* title) {
    return AddTemplate({
        Frame(title),
        Item(WC_ENTRYFIELD, "", kEntry, 10, 60, 100, 8, WS_TABSTOP | ES_MARGIN | ES_AUTOSCROLL),
        Item(WC_BUTTON, "OK", kOk, 10, 10, 40, 14, WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT),
    });
}

// The action gets the dialog's window once it is shown, and expected is what the modal run must
// then return.
struct EndCase {
    const char* name;
    std::function<void(HWND)> action;
    ULONG expected;
};

using DialogEnd = DialogTest;

TEST_F(DialogEnd, EachWayOfEndingGivesItsResult) {
    // No control has the id 77: the default dialog procedure ends a dialog with whatever command
    // id reaches it. The other entries come in by keyboard, by the system menu or by a direct
    // dismissal.
    const EndCase cases[] = {
        {"WinDismissDlg", [](HWND h) { WinDismissDlg(h, 1234); }, 1234},
        {"WM_COMMAND reaching WinDefDlgProc",
         [](HWND h) { WinPostMsg(h, WM_COMMAND, MPFROMSHORT(77), MPFROM2SHORT(CMDSRC_OTHER, 0)); },
         77},
        {"Esc", [](HWND) { pm::InjectKey(VK_ESC); }, DID_CANCEL},
        {"Enter presses the default button", [](HWND) { pm::InjectKey(VK_NEWLINE); }, kOk},
        {"Close from the system menu",
         [](HWND h) { WinPostMsg(h, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), 0); }, DID_CANCEL},
        {"WM_CLOSE", [](HWND h) { WinPostMsg(h, WM_CLOSE, 0, 0); }, DID_CANCEL},
        {"Close from the system menu by keyboard",
         [](HWND) {
             // Alt+Space opens the system menu, and the letter then picks Close from it.
             pm::InjectChar(' ', KC_ALT);
             pm::InjectChar('c');
         },
         DID_CANCEL},
    };
    ULONG id = SimpleTemplate("Ending");
    for (const EndCase& c : cases) {
        WhenShown("Ending", c.action);
        // Queued after the action as a fallback: a dialog that the action failed to end is ended
        // anyway, with another result, so the loop goes on to the next case.
        DismissIfOpen("Ending");
        EXPECT_EQ(RunDialog(id), c.expected) << c.name;
        EXPECT_EQ(pm::FindWindowByTitle("Ending"), NULLHANDLE) << c.name << ": not destroyed";
    }
}

// No template is registered under 4999. The two calls report that differently: the modal one has a
// result to give, the loading one a handle.
TEST_F(DialogEnd, MissingTemplateIsAnError) {
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, LoggingDlgProc, NULLHANDLE, 4999, nullptr),
              DID_ERROR);
    EXPECT_EQ(WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, LoggingDlgProc, NULLHANDLE, 4999, nullptr),
              NULLHANDLE);
}

// A dialog procedure that keeps state for its window frees it on WM_DESTROY,
// and the frame frees its own: both must see the message, however the
// dialog goes.
int destroysSeen = 0;

// A window procedure is a plain function and can capture nothing, hence the global counter. The
// message is passed on after counting, since the default procedure has its own cleanup to do on
// it.
MRESULT EXPENTRY DestroyCountingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_DESTROY) {
        ++destroysSeen;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

TEST_F(DialogEnd, TheDialogProcedureSeesWmDestroyOnce) {
    ULONG id = SimpleTemplate("Destroyed");
    // Two routes to destruction: the modal run destroys its dialog after the dismissal, while a
    // loaded dialog lives until its owner destroys it explicitly.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"modal, dismissed",
         [id] {
             WhenShown("Destroyed", [](HWND h) { WinDismissDlg(h, 1); });
             DismissIfOpen("Destroyed");
             EXPECT_EQ(RunDialog(id, DestroyCountingDlgProc), 1u);
         }},
        {"loaded, then destroyed",
         [id] {
             HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, DestroyCountingDlgProc, NULLHANDLE,
                                   id, nullptr);
             ASSERT_NE(dlg, NULLHANDLE);
             EXPECT_TRUE(WinDestroyWindow(dlg));
         }},
    };
    for (const auto& [name, run] : ways) {
        // Starts from zero for each route, so a second WM_DESTROY in one cannot hide a missing one
        // in the other.
        destroysSeen = 0;
        run();
        EXPECT_EQ(destroysSeen, 1) << name;
        EXPECT_EQ(pm::FindWindowByTitle("Destroyed"), NULLHANDLE) << name;
    }
}

// A WM_QUIT met in a modal loop ends the dialog and still ends the
// program's own loop afterwards.
TEST_F(DialogEnd, QuitEndsTheDialogAndReachesTheOuterLoop) {
    ULONG id = SimpleTemplate("Quitting");
    WhenShown("Quitting", [](HWND h) { WinPostMsg(h, WM_QUIT, 0, 0); });
    DismissIfOpen("Quitting");
    // DID_ERROR alone would not prove much, since the fallback dismissal gives it too; the peek
    // below is what shows that the quit message was passed on.
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, LoggingDlgProc, NULLHANDLE, id, nullptr),
              DID_ERROR);
    QMSG qmsg{};
    // The filter admits WM_QUIT alone, and PM_NOREMOVE looks at it without taking it from the
    // queue.
    EXPECT_TRUE(WinPeekMsg(hab_, &qmsg, NULLHANDLE, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

// The dialog procedure of the outer dialog opens the inner one and records
// what it saw.
struct NestedRun {
    HWND main = NULLHANDLE;
    ULONG innerId = 0;
    ULONG innerResult = 0;
    // Read right after the inner run returns, while the outer dialog still exists; once the test
    // itself has control again, that window is gone.
    bool outerEnabledAfterInner = false;
    HWND activeAfterInner = NULLHANDLE;
    HWND outer = NULLHANDLE;
    // The procedure for the inner dialog. A test that wants another one must set it after
    // StartNestedRun, which puts this default back.
    PFNWP innerProc = LoggingDlgProc;
};
// Shared by the test and OuterDlgProc, which as a plain window procedure has no other way to reach
// the test's data.
NestedRun nested;

// Main, and the outer dialog's template, for a nested run.
ULONG StartNestedRun() {
    // Clears what an earlier run recorded, so that no stale result can satisfy a check.
    nested = NestedRun{};
    nested.main = CreateMainWindow("Main");
    nested.innerId = SimpleTemplate("Inner");
    return AddTemplate({
        Frame("Outer"),
        Item(WC_BUTTON, "~Inner", kOpenInner, 10, 10, 40, 14, WS_TABSTOP | BS_PUSHBUTTON),
    });
}

MRESULT EXPENTRY OuterDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == kOpenInner) {
        // This call runs the inner dialog's own message loop and returns when that dialog has
        // ended, so the lines after it see the state just handed back to the outer one.
        nested.innerResult =
            WinDlgBox(HWND_DESKTOP, hwnd, nested.innerProc, NULLHANDLE, nested.innerId, nullptr);
        nested.outerEnabledAfterInner = WinIsWindowEnabled(hwnd);
        nested.activeAfterInner = WinQueryActiveWindow(HWND_DESKTOP);
        nested.outer = hwnd;
        // The command stops here. Passed on to WinDefDlgProc it would end the outer dialog with
        // the result 20, as the command 77 does in the test of endings.
        return 0;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

TEST_F(DialogEnd, NestedDialogsDisableTheirOwnersWhileTheyRun) {
    ULONG outerId = StartNestedRun();
    // All start as true, so a step that never ran makes the checks for false fail.
    bool mainEnabledInOuter = true, mainEnabledInInner = true, outerEnabledInInner = true;
    // The steps follow the nesting: the outer dialog appears and its button is clicked, the inner
    // one appears and is dismissed with 5, and then Esc reaches the outer one and cancels it.
    WhenShown("Outer", [&](HWND outer) {
        mainEnabledInOuter = WinIsWindowEnabled(nested.main);
        pm::ClickControl(outer, kOpenInner);
    });
    WhenShown("Inner", [&](HWND inner) {
        mainEnabledInInner = WinIsWindowEnabled(nested.main);
        // The outer dialog is looked up by title because nested.outer is filled in after the inner
        // run has ended.
        outerEnabledInInner = WinIsWindowEnabled(pm::FindWindowByTitle("Outer"));
        WinDismissDlg(inner, 5);
    });
    Then([] { pm::InjectKey(VK_ESC); });
    DismissIfOpen("Inner");
    DismissIfOpen("Outer");
    ULONG result = WinDlgBox(HWND_DESKTOP, nested.main, OuterDlgProc, NULLHANDLE, outerId, nullptr);

    EXPECT_EQ(result, static_cast<ULONG>(DID_CANCEL));
    EXPECT_EQ(nested.innerResult, 5u);
    EXPECT_FALSE(mainEnabledInOuter);
    EXPECT_FALSE(mainEnabledInInner);
    EXPECT_FALSE(outerEnabledInInner);
    EXPECT_TRUE(nested.outerEnabledAfterInner);
    // Activation must go back one level at a time: to the outer dialog when the inner one ends,
    // and to the main window at the end.
    EXPECT_EQ(nested.activeAfterInner, nested.outer);
    EXPECT_TRUE(WinIsWindowEnabled(nested.main));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), nested.main);
}

// Like the dialog of a running job: Cancel does nothing.
MRESULT EXPENTRY RefusingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Swallowed before any default handling, so neither Esc nor a close request that turns into
    // Cancel can end this dialog.
    if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == DID_CANCEL) {
        return 0;
    }
    return LoggingDlgProc(hwnd, msg, mp1, mp2);
}

// The host window's close button: the modal dialogs end as their Cancel
// ends them, innermost first, and then the main window closes as its
// system menu's Close does, which ends the program. A dialog that refuses
// its Cancel keeps everything open.
TEST_F(DialogEnd, ClosingTheHostWindowEndsTheDialogsAndThenTheProgram) {
    // The accepting round comes first, and the refusing one starts over with a new main window and
    // a new record.
    for (bool refuses : {false, true}) {
        ULONG outerId = StartNestedRun();
        nested.innerProc = refuses ? RefusingDlgProc : LoggingDlgProc;
        bool innerStayed = false;
        WhenShown("Outer", [](HWND outer) { pm::ClickControl(outer, kOpenInner); });
        // The quit event enters through the input queue, as a close request from the host would,
        // and not as a WM_QUIT message.
        WhenShown("Inner", [](HWND) {
            pm::InputEvent close;
            close.type = pm::InputEvent::Type::Quit;
            pm::QueueInput(close);
        });
        // Looks after the quit event has been dealt with and before the fallbacks run, which would
        // end a refusing dialog as well.
        Then([&] { innerStayed = pm::FindWindowByTitle("Inner") != NULLHANDLE; });
        DismissIfOpen("Inner");
        DismissIfOpen("Outer");
        ULONG outerResult =
            WinDlgBox(HWND_DESKTOP, nested.main, OuterDlgProc, NULLHANDLE, outerId, nullptr);
        // Steps that were not needed, such as a fallback for a dialog already gone, must not fire
        // in the next round.
        pm::ClearIdleSteps();
        QMSG qmsg{};
        // Takes the message out of the queue, since one left behind would end the dialogs of the
        // next round at once.
        bool quit = WinPeekMsg(hab_, &qmsg, NULLHANDLE, WM_QUIT, WM_QUIT, PM_REMOVE);
        EXPECT_EQ(innerStayed, refuses);
        // A dialog that refuses Cancel is still open when the fallbacks come, and DID_ERROR is the
        // result they end it with.
        EXPECT_EQ(nested.innerResult, refuses ? ULONG(DID_ERROR) : ULONG(DID_CANCEL));
        EXPECT_EQ(outerResult, refuses ? ULONG(DID_ERROR) : ULONG(DID_CANCEL));
        EXPECT_EQ(quit, !refuses) << "the main window closed";
        WinDestroyWindow(nested.main);
    }
}

struct TextCase {
    // The buffer size passed to the query, with room for the terminator counted in it.
    LONG size;
    const char* expected;
};

TEST_F(DialogEnd, QueryDlgItemTextCutsToTheBufferWithItsTerminator) {
    // The text has six characters. Size 4 leaves room for three and the terminator, 6 for five,
    // and 7 is the smallest that holds it whole.
    const TextCase cases[] = {
        {1, ""}, {4, "c:\\"}, {6, "c:\\vo"}, {7, "c:\\vok"}, {400, "c:\\vok"}};
    ULONG id = SimpleTemplate("Texts");
    HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, LoggingDlgProc, NULLHANDLE, id, nullptr);
    ASSERT_NE(dlg, NULLHANDLE);
    ASSERT_TRUE(WinSetDlgItemText(dlg, kEntry, "c:\\vok"));
    for (const TextCase& c : cases) {
        // Larger than the largest size tried, so that buffer[c.size], the first byte the call may
        // not touch, still lies inside the array.
        char buffer[402];
        memset(buffer, 'x', sizeof buffer);
        ULONG n = WinQueryDlgItemText(dlg, kEntry, c.size, buffer);
        EXPECT_STREQ(buffer, c.expected) << "size " << c.size;
        EXPECT_EQ(n, strlen(c.expected)) << "size " << c.size;
        EXPECT_EQ(buffer[c.size], 'x') << "size " << c.size << ": wrote past the buffer";
    }
    // With size 0 there is no room even for a terminator, so nothing is written. An item that does
    // not exist, by contrast, leaves an empty string behind.
    char untouched[4] = "abc";
    EXPECT_EQ(WinQueryDlgItemText(dlg, kEntry, 0, untouched), 0u);
    EXPECT_STREQ(untouched, "abc");
    char missing[8] = "abc";
    EXPECT_EQ(WinQueryDlgItemText(dlg, 999, sizeof missing, missing), 0u);
    EXPECT_STREQ(missing, "");
    WinDestroyWindow(dlg);
}

// Positions are dialog units from the parent's lower left, and the
// template's height lies below the title row; a template that would lie off
// the desktop is centred on it.
TEST_F(DialogEnd, PlacementFollowsTheTemplateUnlessOffTheDesktop) {
    DLGITEM onDesktop = Frame("Placed", 100, 50);
    DLGITEM offDesktop = Frame("Centred", 100, 50);
    // Far to the right of the desktop in dialog units, which triggers the centring.
    offDesktop.x = 2000;
    HWND placed = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, NULLHANDLE,
                             AddTemplate({onDesktop}), nullptr);
    HWND centred = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, NULLHANDLE,
                              AddTemplate({offDesktop}), nullptr);
    ASSERT_NE(placed, NULLHANDLE);
    ASSERT_NE(centred, NULLHANDLE);
    // The first point is the template's position and the second its size; both are converted from
    // dialog units to pixels in one call.
    POINTL corner[2] = {{onDesktop.x, onDesktop.y}, {onDesktop.cx, onDesktop.cy}};
    WinMapDlgPoints(placed, corner, 2, TRUE);
    SWP swp{}, title{};
    WinQueryWindowPos(placed, &swp);
    WinQueryWindowPos(WinWindowFromID(placed, FID_TITLEBAR), &title);
    EXPECT_EQ(swp.x, corner[0].x);
    EXPECT_EQ(swp.y, corner[0].y);
    EXPECT_EQ(swp.cx, corner[1].x);
    // A child's y counts from the lower edge of its parent, so the foot of the title bar sits
    // exactly at the template's height.
    EXPECT_EQ(title.y, corner[1].y);
    // In whole pixels this means at least the template's height plus the title bar; a border may
    // add more.
    EXPECT_GT(swp.cy, corner[1].y + title.cy - 1);
    LONG cxDesktop = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG cyDesktop = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    WinQueryWindowPos(centred, &swp);
    // Half the free space on each side, rounded down: a width of 201 on a desktop of 640 gives 439
    // / 2 = 219.
    EXPECT_EQ(swp.x, (cxDesktop - swp.cx) / 2);
    EXPECT_EQ(swp.y, (cyDesktop - swp.cy) / 2);
}

// A dialog larger than the desktop keeps its title bar and its top left
// corner on it; what does not fit is cut on the right and below.
TEST_F(DialogEnd, ADialogThatDoesNotFitKeepsItsTitleBarAndTopLeftOnTheDesktop) {
    struct Case {
        const char* name;
        SHORT cx, cy;  // dialog units
        // Which dimensions are expected to exceed the desktop; checked first, so that a larger
        // desktop cannot quietly make a case meaningless.
        bool wide, tall;
    };
    const Case cases[] = {{"wider", 1000, 50, true, false},
                          {"taller", 100, 1000, false, true},
                          {"both", 1000, 1000, true, true}};
    LONG cxDesktop = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG cyDesktop = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    for (const Case& c : cases) {
        HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, NULLHANDLE,
                              AddTemplate({Frame(c.name, c.cx, c.cy)}), nullptr);
        ASSERT_NE(dlg, NULLHANDLE) << c.name;
        SWP swp{}, title{};
        WinQueryWindowPos(dlg, &swp);
        WinQueryWindowPos(WinWindowFromID(dlg, FID_TITLEBAR), &title);
        EXPECT_EQ(swp.cx > cxDesktop, c.wide) << c.name;
        EXPECT_EQ(swp.cy > cyDesktop, c.tall) << c.name;
        EXPECT_GE(swp.x, 0) << c.name;
        // With y counted upwards, the top edge is y + cy. A dialog 900 high on a desktop of 768
        // must therefore start at y = -132 to have its top at 768.
        EXPECT_LE(swp.y + swp.cy, cyDesktop) << c.name;
        // The title bar's y is relative to the dialog, so the sum is its place on the desktop.
        EXPECT_GE(swp.y + title.y, 0) << c.name << ": the title bar shows";
        if (c.wide) {
            EXPECT_EQ(swp.x, 0) << c.name;
        }
        if (c.tall) {
            EXPECT_EQ(swp.y + swp.cy, cyDesktop) << c.name;
        }
        WinDestroyWindow(dlg);
    }
}

// Shift+Esc opens the system menu instead of cancelling; Esc then closes
// the menu, and only the next one cancels. Alt+F7 moves even a dialog
// without a system menu.
TEST_F(DialogEnd, ShiftEscOpensTheSystemMenuAndAltF7MovesTheDialog) {
    DLGITEM bare = Frame("No menu");
    // Replaces the frame's creation flags with a set that has no system menu, so Shift+Esc has
    // nothing to open.
    bare.flCreateFlags = FCF_TITLEBAR | FCF_DLGBORDER;
    struct Case {
        const char* title;
        ULONG id;
    };
    const Case cases[] = {{"Ending", SimpleTemplate("Ending")}, {"No menu", AddTemplate({bare})}};
    for (const Case& c : cases) {
        bool menuOpen = false, stillOpen = false;
        SWP before{}, after{};
        WhenShown(c.title, [&](HWND dlg) {
            WinQueryWindowPos(dlg, &before);
            pm::InjectKey(VK_ESC, KC_SHIFT);
        });
        Then([&] {
            HWND menu = WinWindowFromID(pm::FindWindowByTitle(c.title), FID_SYSMENU);
            // An open menu holds the mouse capture, which tells it from one that merely exists in
            // the frame. The bare dialog has no such child, so the test is false there.
            menuOpen = menu && WinQueryCapture(HWND_DESKTOP) == menu;
            // Esc is sent just when a menu is there to take it; otherwise it would cancel the
            // dialog before the move.
            if (menuOpen) {
                pm::InjectKey(VK_ESC);
            }
        });
        // Alt+F7 starts moving, the right arrow shifts the dialog one step and Enter accepts the
        // place. Each key is a step of its own.
        Then([] { pm::InjectKey(VK_F7, KC_ALT); });
        Then([] { pm::InjectKey(VK_RIGHT); });
        Then([] { pm::InjectKey(VK_NEWLINE); });
        // Reads the final position while the dialog still exists, then sends the Esc that really
        // cancels.
        Then([&] {
            HWND dlg = pm::FindWindowByTitle(c.title);
            stillOpen = dlg != NULLHANDLE;
            WinQueryWindowPos(dlg, &after);
            pm::InjectKey(VK_ESC);
        });
        DismissIfOpen(c.title);
        EXPECT_EQ(RunDialog(c.id), DID_CANCEL) << c.title;
        EXPECT_EQ(menuOpen, std::string(c.title) == "Ending") << c.title;
        EXPECT_TRUE(stillOpen) << c.title;
        // One press of the arrow moves by 8 pixels, sideways only.
        EXPECT_EQ(after.x, before.x + 8) << c.title;
        EXPECT_EQ(after.y, before.y) << c.title;
    }
}

// However many lines a message has, its box stays on the desktop: the
// lines past its height give way to a last one that counts them.
TEST_F(DialogEnd, AMessageBoxNeverGrowsBeyondTheDesktop) {
    // Shows a box with a heading and lines - 1 archive names, answers it with Enter, and returns
    // the full text together with the text the box displayed.
    auto show = [](size_t lines) {
        std::string text = "These archives could not be extracted:";
        for (size_t i = 1; i < lines; ++i) {
            text += "\narchive" + std::to_string(i) + ".zip";
        }
        std::string shown;
        bool fits = false;
        WhenShown("Installation failed", [&](HWND box) {
            char buffer[8192] = {};
            // In a message box, the item with the id 10 holds the text, and the OK button has the
            // id MBID_OK.
            WinQueryWindowText(WinWindowFromID(box, 10), sizeof buffer, buffer);
            shown = buffer;
            SWP swp{}, ok{};
            WinQueryWindowPos(box, &swp);
            WinQueryWindowPos(WinWindowFromID(box, MBID_OK), &ok);
            // Besides the box itself, the foot of the OK button must lie on the desktop, or the
            // user could not answer with the mouse.
            fits = swp.y >= 0 && swp.y + swp.cy <= WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) &&
                   swp.y + ok.y >= 0;
            pm::InjectKey(VK_NEWLINE);
        });
        DismissIfOpen("Installation failed");
        EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text.c_str(), "Installation failed", 0,
                                MB_OK | MB_ERROR),
                  MBID_OK);
        pm::ClearIdleSteps();
        EXPECT_TRUE(fits) << lines << " lines";
        return std::make_pair(text, shown);
    };
    auto [longText, longShown] = show(300);
    // Lines are one more than the line breaks between them. This is the capacity of the box on the
    // present desktop, and the cases below are built from it instead of a fixed number.
    size_t fit = std::count(longShown.begin(), longShown.end(), '\n') + 1;
    ASSERT_LT(fit, 300u);
    // The counting line takes up one of the places. If 30 fit, 29 lines of the text are shown and
    // 300 - 30 + 1 = 271 are counted.
    EXPECT_NE(longShown.find("\n... and " + std::to_string(300 - fit + 1) + " more lines"),
              std::string::npos)
        << longShown;
    // What precedes the counting line must be the start of the message, unchanged and in order.
    EXPECT_EQ(longShown.substr(0, longShown.rfind('\n') + 1),
              longText.substr(0, longShown.rfind('\n') + 1));

    struct Case {
        size_t lines;
        std::string lastLine;
    };
    // The edge of the limit: a text of exactly fit lines is shown whole. With one line more, the
    // last place goes to the count, so two lines are left out and never just one.
    const Case cases[] = {{fit, "archive" + std::to_string(fit - 1) + ".zip"},
                          {fit + 1, "... and 2 more lines"},
                          {5, "archive4.zip"}};
    for (const Case& c : cases) {
        auto [text, shown] = show(c.lines);
        EXPECT_EQ(shown.substr(shown.rfind('\n') + 1), c.lastLine) << c.lines << " lines";
    }
}

// Ctrl+C and Ctrl+Insert copy a message box's whole text, the lines it
// left out included; the box stays open until answered.
TEST_F(DialogEnd, CopyInAMessageBoxTakesItsWholeText) {
    std::string text = "These archives could not be extracted:";
    for (int i = 1; i < 300; ++i) {
        text += "\narchive" + std::to_string(i) + ".zip";
    }
    struct Case {
        const char* name;
        std::function<void()> key;
    };
    const Case cases[] = {{"Ctrl+C", [] { pm::InjectChar('c', KC_CTRL); }},
                          {"Ctrl+Insert", [] { pm::InjectKey(VK_INSERT, KC_CTRL); }}};
    for (const Case& c : cases) {
        // A known old content shows up in the comparison if the key copies nothing.
        pm::SetClipboardText("before");
        bool open = false;
        WhenShown("Installation failed", [&](HWND) { c.key(); });
        // Runs after the copying key, so it records whether that key closed the box, and then
        // answers it.
        Then([&] {
            open = pm::FindWindowByTitle("Installation failed") != NULLHANDLE;
            pm::InjectKey(VK_NEWLINE);
        });
        DismissIfOpen("Installation failed");
        WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text.c_str(), "Installation failed", 0,
                      MB_OK | MB_ERROR);
        pm::ClearIdleSteps();
        EXPECT_TRUE(open) << c.name;
        EXPECT_EQ(pm::ClipboardText(), text) << c.name;
    }
}

// Where the focus has nothing to copy, Ctrl+C copies the dialog's static
// texts, one a line, as shown; a field with a selection copies that.
TEST_F(DialogEnd, CopyWhereTheFocusHasNothingToCopyTakesTheDialogsTexts) {
    // The first static text has DT_MNEMONIC, so its tilde marks a letter and is not displayed or
    // copied. The second lacks that style and keeps its tilde. The button's caption is not part of
    // the copy.
    ULONG id = AddTemplate({
        Frame("About"),
        Item(WC_BUTTON, "OK", kOk, 10, 10, 40, 14, WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT),
        Item(WC_STATIC, "~Version 1", 30, 10, 100, 100, 8, SS_TEXT | DT_LEFT | DT_MNEMONIC),
        Item(WC_STATIC, "E-mail: vok~installer@example.org", 31, 10, 90, 150, 8, SS_TEXT | DT_LEFT),
        Item(WC_ENTRYFIELD, "c:\\vok", kEntry, 10, 60, 100, 8, WS_TABSTOP | ES_MARGIN),
    });
    struct Case {
        const char* name;
        std::function<void()> keys;
        const char* copied;
    };
    const Case cases[] = {
        {"on the button", [] { pm::InjectChar('c', KC_CTRL); },
         "Version 1\nE-mail: vok~installer@example.org"},
        {"in the field",
         [] {
             // Tab moves on to the entry field, Shift+End selects to the end of its text, and
             // Ctrl+Insert copies the selection.
             pm::InjectKey(VK_TAB);
             pm::InjectKey(VK_END, KC_SHIFT);
             pm::InjectKey(VK_INSERT, KC_CTRL);
         },
         "c:\\vok"},
    };
    for (const Case& c : cases) {
        pm::SetClipboardText("before");
        WhenShown("About", [&](HWND) { c.keys(); });
        Then([] { pm::InjectKey(VK_ESC); });
        DismissIfOpen("About");
        EXPECT_EQ(RunDialog(id), DID_CANCEL) << c.name;
        EXPECT_EQ(pm::ClipboardText(), c.copied) << c.name;
    }
}

// A key for a message box: a virtual key, or a letter, with Alt or bare.
struct BoxKey {
    USHORT vk;
    // When not zero, this is sent as a character and vk is ignored.
    char letter;
    USHORT flags;
};
const BoxKey kEnter{VK_NEWLINE, 0, 0};
const BoxKey kEsc{VK_ESC, 0, 0};
BoxKey Letter(char c, USHORT flags = 0) {
    return {0, c, flags};
}

struct BoxCase {
    const char* name;
    ULONG style;
    std::vector<BoxKey> keys;
    ULONG expected;
};

// The standard button sets: what Enter (the default button), Esc, and the
// buttons' letters give. Esc in a box without Cancel and with more than one
// button does nothing: the key after it answers.
TEST_F(DialogEnd, MessageBoxAnswersItsKeysWithTheButtonsIds) {
    // A lone button also answers Esc, so MB_OK and MB_ENTER give their own id for it. In the two
    // cases with Esc followed by a letter, the letter belongs to a button other than the default,
    // so the result shows which key really answered.
    const BoxCase cases[] = {
        {"OkEnter", MB_OK, {kEnter}, MBID_OK},
        {"OkEsc", MB_OK, {kEsc}, MBID_OK},
        {"OkLetter", MB_OK, {Letter('o')}, MBID_OK},
        {"OkCancelEsc", MB_OKCANCEL, {kEsc}, MBID_CANCEL},
        {"OkCancelEnter", MB_OKCANCEL, {kEnter}, MBID_OK},
        {"OkCancelAltC", MB_OKCANCEL, {Letter('c', KC_ALT)}, MBID_CANCEL},
        {"RetryCancelEnter", MB_RETRYCANCEL, {kEnter}, MBID_RETRY},
        {"RetryCancelEsc", MB_RETRYCANCEL, {kEsc}, MBID_CANCEL},
        {"AbortRetryIgnoreEnter", MB_ABORTRETRYIGNORE, {kEnter}, MBID_ABORT},
        {"AbortRetryIgnoreR", MB_ABORTRETRYIGNORE, {Letter('r')}, MBID_RETRY},
        {"AbortRetryIgnoreEscThenI", MB_ABORTRETRYIGNORE, {kEsc, Letter('i')}, MBID_IGNORE},
        {"AbortRetryIgnoreThirdDefault",
         MB_ABORTRETRYIGNORE | MB_DEFBUTTON3,
         {kEnter},
         MBID_IGNORE},
        {"YesNoY", MB_YESNO, {Letter('y')}, MBID_YES},
        {"YesNoEscThenN", MB_YESNO, {kEsc, Letter('n')}, MBID_NO},
        {"YesNoSecondDefault", MB_YESNO | MB_DEFBUTTON2, {kEnter}, MBID_NO},
        {"YesNoCancelEsc", MB_YESNOCANCEL, {kEsc}, MBID_CANCEL},
        {"YesNoCancelAltN", MB_YESNOCANCEL, {Letter('n', KC_ALT)}, MBID_NO},
        {"EnterEnter", MB_ENTER, {kEnter}, MBID_ENTER},
        {"EnterEsc", MB_ENTER, {kEsc}, MBID_ENTER},
    };
    HWND main = CreateMainWindow("Main");
    for (const BoxCase& c : cases) {
        // These start at the failing values, so a box that never appeared cannot pass.
        bool ownerEnabled = true;
        bool fits = false;
        WhenShown("Trouble", [&](HWND box) {
            ownerEnabled = WinIsWindowEnabled(main);
            SWP swp{};
            WinQueryWindowPos(box, &swp);
            fits = swp.x >= 0 && swp.y >= 0 &&
                   swp.x + swp.cx <= WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) &&
                   swp.y + swp.cy <= WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
        });
        // One step per key, queued behind the step that inspects the box, so the box is measured
        // before a key can close it.
        for (const BoxKey& k : c.keys) {
            Then([k] {
                if (k.letter) {
                    pm::InjectChar(k.letter, k.flags);
                } else {
                    pm::InjectKey(k.vk, k.flags);
                }
            });
        }
        DismissIfOpen("Trouble");
        // The main window is the owner here, which is why it must be disabled while the box runs
        // and enabled again afterwards.
        ULONG result = WinMessageBox(HWND_DESKTOP, main,
                                     "These archives could not be extracted:\nbase.zip\ntools.zip",
                                     "Trouble", 0, c.style | MB_ERROR);
        pm::ClearIdleSteps();
        EXPECT_EQ(result, c.expected) << c.name;
        EXPECT_FALSE(ownerEnabled) << c.name;
        EXPECT_TRUE(fits) << c.name;
        EXPECT_TRUE(WinIsWindowEnabled(main)) << c.name;
    }
}

struct IconCase {
    ULONG style;
    // Both colours are written as 0xRRGGBB.
    ULONG body;  // near the foot of the icon
    ULONG mark;  // its middle
};

// The icon stands left of the text, drawn by the system: its body's colour
// near the foot of its square, the mark in the middle.
TEST_F(DialogEnd, MessageBoxShowsTheIconOfItsStyle) {
    const IconCase cases[] = {
        {MB_ERROR, 0xFF0000, 0xFFFFFF},
        {MB_WARNING, 0xFFFF00, 0x000000},
        {MB_INFORMATION, 0x0000FF, 0xFFFFFF},
        {MB_QUERY, 0x0000FF, 0xFFFFFF},
    };
    for (const IconCase& c : cases) {
        ULONG body = 0, mark = 0;
        LONG iconRight = 0, textLeft = 0;
        WhenShown("Look", [&](HWND box) {
            HWND icon = WinWindowFromID(box, 11);
            // A failed assertion here leaves just this step, without sending Enter; the fallback
            // then ends the box.
            ASSERT_TRUE(icon);
            SWP i{}, t{};
            WinQueryWindowPos(icon, &i);
            WinQueryWindowPos(WinWindowFromID(box, 10), &t);
            // The icon is a square as wide as the shorter side, centred in its control.
            LONG side = std::min(i.cx, i.cy);
            // Counted from below, in a control 32 wide and 40 high, this is (40 - 32) / 2 + 32 /
            // 12 = 6, a little above the foot of the square. The point in the middle is at 16, 20.
            body = pm::WindowPixel(icon, i.cx / 2, (i.cy - side) / 2 + side / 12);
            mark = pm::WindowPixel(icon, i.cx / 2, i.cy / 2);
            iconRight = i.x + i.cx;
            textLeft = t.x;
            pm::InjectKey(VK_NEWLINE);
        });
        DismissIfOpen("Look");
        WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Something happened.", "Look", 0, c.style);
        pm::ClearIdleSteps();
        EXPECT_EQ(body, c.body) << "style " << c.style;
        EXPECT_EQ(mark, c.mark) << "style " << c.style;
        EXPECT_LE(iconRight, textLeft) << "style " << c.style;
    }
}

// A long paragraph is broken between words so that the box stays on the
// desktop; lines that fit, indentation and all, are kept as they are.
TEST_F(DialogEnd, MessageBoxBreaksALongParagraphBetweenWords) {
    std::string paragraph;
    for (int i = 0; i < 40; ++i) {
        // Gives "word0 word1" and so on up to word39, with single spaces and none at either end,
        // so every possible break replaces exactly one space.
        paragraph += (i ? " " : "") + std::string("word") + std::to_string(i);
    }
    const std::string text = paragraph + "\n  indented.zip";
    std::string shown;
    bool fits = false;
    WhenShown("Long", [&](HWND box) {
        char buffer[1024] = {};
        WinQueryWindowText(WinWindowFromID(box, 10), sizeof buffer, buffer);
        shown = buffer;
        SWP swp{};
        WinQueryWindowPos(box, &swp);
        fits = swp.x >= 0 && swp.x + swp.cx <= WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
        pm::InjectKey(VK_NEWLINE);
    });
    DismissIfOpen("Long");
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text.c_str(), "Long", 0, MB_OK | MB_WARNING);
    pm::ClearIdleSteps();
    EXPECT_TRUE(fits);
    // One line break comes from the message itself, so three mean that the paragraph was broken at
    // least twice.
    EXPECT_GE(std::count(shown.begin(), shown.end(), '\n'), 3);
    std::string joined = shown;
    // Turning the breaks back into spaces must restore the paragraph; a split word or a lost space
    // would show. The three spaces before the last name are the message's own line break plus its
    // indentation of two.
    std::replace(joined.begin(), joined.end(), '\n', ' ');
    EXPECT_EQ(joined, paragraph + "   indented.zip");
    // The joined text cannot tell whether the indented line still stands on a line of its own, so
    // that is checked separately.
    EXPECT_NE(shown.find("\n  indented.zip"), std::string::npos);
}

TEST_F(DialogEnd, MessageBoxWithoutIconStyleHasNoIcon) {
    // Starts as true, so the check fails if the box was never shown. The id 11 is the icon's, as
    // in the test of the icon styles.
    bool hasIcon = true;
    WhenShown("Plain", [&](HWND box) {
        hasIcon = WinWindowFromID(box, 11) != NULLHANDLE;
        pm::InjectKey(VK_NEWLINE);
    });
    DismissIfOpen("Plain");
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Plain text.", "Plain", 0, MB_OK);
    pm::ClearIdleSteps();
    EXPECT_FALSE(hasIcon);
}

}  // namespace
