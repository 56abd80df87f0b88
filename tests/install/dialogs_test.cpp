// The three dialogs of an installation in this process, driven by idle steps
// inside their modal loops, on catalogues of the tests' own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "installation/percent.h"
#include "installation/spawn.h"
#include "pm/pm.h"
#include "process.h"
#include "resources/ids.h"
#include "sandbox.h"
#include "steps.h"
#include "ui/install.h"
#include "ui/pack.h"
#include "ui/vokinst.h"

namespace {

namespace fs = std::filesystem;

// Gives a test a fresh PM anchor block and message queue, on which modal dialogs can run. A dialog
// test loads a catalogue into the global what, sets InstDir and Drives where it depends on them,
// queues idle steps and only then calls WinDlgBox, which blocks until the dialog is closed. The
// steps click and check in the open dialog; its result, the package flags and captured box texts
// are compared afterwards. Cases that need an extractor go through InFolder, which runs them again
// in a copy of the program. The three globals outlive a test.
class WindowSystem : public ::testing::Test {
  protected:
    void SetUp() override {
        hab_ = WinInitialize(0);
        hmq_ = WinCreateMsgQueue(hab_, 0);
        RegisterPercentBarClass(hab_);
    }
    void TearDown() override {
        // Idle steps capture locals of the test body by reference or pointer. One that never ran
        // must be dropped here, before a later dialog loop could run it on variables that are
        // gone.
        pm::ClearIdleSteps();
        // The queue belongs to the anchor block, so it goes first, the reverse of SetUp.
        WinDestroyMsgQueue(hmq_);
        WinTerminate(hab_);
    }

  private:
    HAB hab_ = NULLHANDLE;
    HMQ hmq_ = NULLHANDLE;
};

// A setup script from its lines, each ended by CR LF as the loader wants.
void LoadCatalogue(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    // LoadPackages takes a writable buffer and its length, hence &text[0] instead of c_str(). The
    // result lands in the global what, which OptionalFlags reads back.
    what.LoadPackages(&text[0], static_cast<ulong32>(text.size()));
}

std::string ItemText(HWND dlg, ULONG list, SHORT index) {
    char text[100] = "";
    // The buffer size travels in the second half of the first parameter, so a text over 99
    // characters comes back cut, still ended by a zero.
    WinSendDlgItemMsg(dlg, list, LM_QUERYITEMTEXT, MPFROM2SHORT(index, sizeof text), MPFROMP(text));
    return text;
}

std::vector<std::string> Items(HWND dlg, ULONG list) {
    std::vector<std::string> items;
    // Items are read by index from 0, so the vector keeps the order of the list, and an empty list
    // gives an empty vector.
    SHORT count = SHORT1FROMMR(WinSendDlgItemMsg(dlg, list, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
    for (SHORT i = 0; i < count; i++) {
        items.push_back(ItemText(dlg, list, i));
    }
    return items;
}

std::vector<std::string> Selected(HWND dlg, ULONG list) {
    std::vector<std::string> items;
    // Each query starts from the item found before: LIT_FIRST asks for the first selected item, an
    // index for the next selected one after it. PM gives LIT_FIRST and LIT_NONE the same value,
    // -1, so the end test has to follow the query and cannot stand in the loop header.
    for (SHORT i = LIT_FIRST;;) {
        // The cast makes the 16-bit half of the result signed again, so that "no more" compares
        // equal to the negative LIT_NONE.
        i = SHORT(
            SHORT1FROMMR(WinSendDlgItemMsg(dlg, list, LM_QUERYSELECTION, MPFROMSHORT(i), MPVOID)));
        if (i == LIT_NONE) {
            return items;
        }
        items.push_back(ItemText(dlg, list, i));
    }
}

// The optional packages' flags in catalogue order, "y" or "n" each.
std::string OptionalFlags() {
    std::string flags;
    // GetNextOptional takes no position, so the walk's place is kept in what; do not start a
    // second walk inside this loop. A freshly loaded kUnique gives "ynnnynynnn".
    for (pack* p = what.GetFirstOptional(); p; p = what.GetNextOptional()) {
        flags += p->IsSelected() ? 'y' : 'n';
    }
    return flags;
}

// ---- Packages dialog ----------------------------------------------------------------

const std::vector<std::string> kUnique = {
    "[required=2]",
    "100=req1.zip=Required one;y",
    "200=req2.zip=Required two;y",
    "[optional=10]",
    "10=a.zip=Alpha;y",
    "20=b.zip=Bravo;n",
    "30=c.zip=Charlie;n",
    "40=d.zip=Delta;n",
    "50=e.zip=Echo;y",
    "60=f.zip=Foxtrot;n",
    "70=g.zip=Golf;y",
    "80=h.zip=Hotel;n",
    "90=i.zip=India;n",
    "99=j.zip=Juliet;n",
};
// Two packages share "Bravo": one selected, one not.
const std::vector<std::string> kShared = {
    "[required=1]",       "100=req1.zip=Required one;y",
    "[optional=4]",       "10=a.zip=Alpha;y",
    "20=b.zip=Bravo;n",   "30=c.zip=Bravo;y",
    "40=d.zip=Charlie;n",
};

// One action in the dialog.
struct Act {
    enum Kind { Select, Press, ScrollTo } kind;
    ULONG list;        // the list, or the button for Press
    std::string item;  // Select: the item; ScrollTo: the top index as text
};

// Adds to the selection and leaves earlier picks in place, so several in a row build a multiple
// selection.
Act Pick(ULONG list, const std::string& item) {
    return {Act::Select, list, item};
}
Act Press(ULONG button) {
    return {Act::Press, button, ""};
}
Act Scroll(ULONG list, int top) {
    // The index is stored as text so that Act needs a single payload; Perform turns it back with
    // stoi.
    return {Act::ScrollTo, list, std::to_string(top)};
}

// Carries out one act on the open dialog by messages and clicks. It has to run from an idle step,
// as dlg exists only while WinDlgBox is running.
void Perform(HWND dlg, const Act& act) {
    switch (act.kind) {
        case Act::Select: {
            std::vector<std::string> items = Items(dlg, act.list);
            for (size_t i = 0; i < items.size(); i++) {
                // Selects every item with this text. A name that is not in the list selects
                // nothing and raises no failure here; the comparison of the lists at the end of
                // the case has to show it.
                if (items[i] == act.item) {
                    WinSendDlgItemMsg(dlg, act.list, LM_SELECTITEM, MPFROMSHORT(i),
                                      MPFROMSHORT(TRUE));
                }
            }
            break;
        }
        case Act::Press:
            // For Press the field list holds the id of the button.
            pm::ClickControl(dlg, act.list);
            break;
        case Act::ScrollTo:
            // The check below asks for a top index above 2, not for the requested one, which
            // leaves room for a list that stops earlier because its last items already fill it.
            WinSendDlgItemMsg(dlg, act.list, LM_SETTOPINDEX, MPFROMSHORT(std::stoi(act.item)),
                              MPVOID);
            // Without a scroll the case would not show what it is about.
            EXPECT_GT(
                SHORT1FROMMR(WinSendDlgItemMsg(dlg, act.list, LM_QUERYTOPINDEX, MPVOID, MPVOID)),
                2);
            break;
    }
}

// One run of the dialog: the acts in order, then the two list checks, then the closing button,
// then the flags. A case with no acts checks the state on opening.
struct PackagesCase {
    const char* name;
    const std::vector<std::string>* catalogue;
    std::vector<Act> acts;
    std::vector<std::string> toInstall;    // IDC_TOINSTALL before the last button
    // The test joins the selections of both lists, IDC_NOTINSTALLED first, so a selection left in
    // either one has to be listed here.
    std::vector<std::string> stillChosen;  // the selection then in the list moved from
    ULONG last;                            // 1 "~Ok" or 2 "~Cancel"
    // One letter for each optional package, also for those sharing a description: kShared has four
    // packages but three texts, and needs four letters.
    const char* flags;                     // the optional flags afterwards
};

void PrintTo(const PackagesCase& c, std::ostream* os) {
    *os << c.name;
}

// In OneItemPerPressOfSeveralSelected the one press moves Charlie, the first of three selected. It
// is the third optional package, so "ynnnynynnn" becomes "ynynynynnn", while Foxtrot and India
// stay selected. In EachPressMovesTheNext the third press finds nothing selected and changes
// nothing. In kShared the two packages called Bravo show as one item, and Ok gives both the same
// flag: "yyyn" with Bravo in the list, "ynnn" without.
const PackagesCase kPackagesCases[] = {
    {"OkWithoutMoves", &kUnique, {}, {"Alpha", "Echo", "Golf"}, {}, DID_OK, "ynnnynynnn"},
    {"CancelForgetsMoves",
     &kUnique,
     {Press(IDC_ADDALL)},
     {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf", "Hotel", "India", "Juliet"},
     {},
     DID_CANCEL,
     "ynnnynynnn"},
    {"OneItemPerPressOfSeveralSelected",
     &kUnique,
     {Pick(IDC_NOTINSTALLED, "Charlie"), Pick(IDC_NOTINSTALLED, "Foxtrot"),
      Pick(IDC_NOTINSTALLED, "India"), Press(IDC_ADD)},
     {"Alpha", "Charlie", "Echo", "Golf"},
     {"Foxtrot", "India"},
     DID_OK,
     "ynynynynnn"},
    {"EachPressMovesTheNext",
     &kUnique,
     {Pick(IDC_NOTINSTALLED, "Charlie"), Pick(IDC_NOTINSTALLED, "India"), Press(IDC_ADD),
      Press(IDC_ADD), Press(IDC_ADD)},
     {"Alpha", "Charlie", "Echo", "Golf", "India"},
     {},
     DID_OK,
     "ynynynynyn"},
    {"RemoveOne",
     &kUnique,
     {Pick(IDC_TOINSTALL, "Echo"), Pick(IDC_TOINSTALL, "Golf"), Press(IDC_REMOVE)},
     {"Alpha", "Golf"},
     {"Golf"},
     DID_OK,
     "ynnnnnynnn"},
    {"MoveWithNothingSelected",
     &kUnique,
     {Press(IDC_ADD), Press(IDC_REMOVE)},
     {"Alpha", "Echo", "Golf"},
     {},
     DID_OK,
     "ynnnynynnn"},
    {"AddAllThenOk",
     &kUnique,
     {Pick(IDC_NOTINSTALLED, "Delta"), Press(IDC_ADDALL)},
     {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf", "Hotel", "India", "Juliet"},
     {},
     DID_OK,
     "yyyyyyyyyy"},
    {"RemoveAllThenOk", &kUnique, {Press(IDC_REMOVEALL)}, {}, {}, DID_OK, "nnnnnnnnnn"},
    // Alpha, Echo and Golf were selected and stand above the first visible item.
    {"ScrolledListCommittedWhole",
     &kUnique,
     {Press(IDC_REMOVEALL), Scroll(IDC_NOTINSTALLED, 7)},
     {},
     {},
     DID_OK,
     "nnnnnnnnnn"},
    {"ScrolledToInstallListCommittedWhole",
     &kUnique,
     {Press(IDC_ADDALL), Scroll(IDC_TOINSTALL, 8)},
     {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf", "Hotel", "India", "Juliet"},
     {},
     DID_OK,
     "yyyyyyyyyy"},
    {"RequiredListSelectionDoesNothing",
     &kUnique,
     {Pick(IDC_REQUIRED, "Required two"), Press(IDC_ADD)},
     {"Alpha", "Echo", "Golf"},
     {},
     DID_OK,
     "ynnnynynnn"},
    {"SharedDescriptionSetTogetherOn", &kShared, {}, {"Alpha", "Bravo"}, {}, DID_OK, "yyyn"},
    {"SharedDescriptionSetTogetherOff",
     &kShared,
     {Pick(IDC_TOINSTALL, "Bravo"), Press(IDC_REMOVE)},
     {"Alpha"},
     {},
     DID_OK,
     "ynnn"},
};

class PackagesDialog : public WindowSystem, public ::testing::WithParamInterface<PackagesCase> {};

TEST_P(PackagesDialog, CommitsTheListsOnOkOnly) {
    const PackagesCase& c = GetParam();
    LoadCatalogue(*c.catalogue);
    for (const Act& act : c.acts) {
        // Steps are queued before WinDlgBox because that call blocks. Each act is a step of its
        // own, so the dialog's loop gets a turn between two acts. The act is captured by value,
        // the title finds the dialog.
        WhenShown("Packages to Install", [act](HWND dlg) { Perform(dlg, act); });
    }
    // Queued after the acts, so it sees their outcome. Capturing c by reference is fine, as the
    // dialog has ended before the test returns.
    WhenShown("Packages to Install", [&](HWND dlg) {
        EXPECT_EQ(Items(dlg, IDC_TOINSTALL), c.toInstall);
        std::vector<std::string> chosen = Selected(dlg, IDC_NOTINSTALLED);
        for (const std::string& item : Selected(dlg, IDC_TOINSTALL)) {
            chosen.push_back(item);
        }
        EXPECT_EQ(chosen, c.stillChosen);
        pm::ClickControl(dlg, c.last);
    });
    // Stands last in the queue for a dialog the step above did not close; while the dialog stays
    // open WinDlgBox does not return and the run would hang.
    DismissIfOpen("Packages to Install");
    ULONG result =
        WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, PackagesDlgProc, NULLHANDLE, IDD_PACKAGES, nullptr);
    // Ok and Cancel both end with 1, so the result does not tell them apart; the flags do. In
    // CancelForgetsMoves all ten packages were moved over, yet the flags stay as loaded.
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(OptionalFlags(), c.flags);
}

// The case name becomes part of the test name. GoogleTest wants such names unique and made of
// letters, digits and underscores, so no spaces in name.
INSTANTIATE_TEST_SUITE_P(Cases, PackagesDialog, ::testing::ValuesIn(kPackagesCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowSystem, PackagesListsHoldTheCatalogueSorted) {
    LoadCatalogue(kUnique);
    WhenShown("Packages to Install", [](HWND dlg) {
        EXPECT_EQ(Items(dlg, IDC_REQUIRED),
                  (std::vector<std::string>{"Required one", "Required two"}));
        // Alpha, Echo and Golf are not expected here: their catalogue lines end in "y", which puts
        // them in IDC_TOINSTALL.
        EXPECT_EQ(Items(dlg, IDC_NOTINSTALLED),
                  (std::vector<std::string>{"Bravo", "Charlie", "Delta", "Foxtrot", "Hotel",
                                            "India", "Juliet"}));
        pm::ClickControl(dlg, DID_CANCEL);
    });
    DismissIfOpen("Packages to Install");
    WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, PackagesDlgProc, NULLHANDLE, IDD_PACKAGES, nullptr);
}

// ---- Installing dialog --------------------------------------------------------------

const std::vector<std::string> kSmall = {
    "[required=2]",
    "100=r1.zip=First required;y",
    "200=r2.zip=Second required;y",
    "[optional=3]",
    "10=o1.zip=First optional;y",
    "20=o2.zip=Second optional;n",
    "30=o3.zip=Third optional;y",
};

// The texts of a window and of all its descendants.
std::string AllText(HWND hwnd) {
    // Starts with the window's own text, which for a message box is its title, then walks the
    // children from the top one through their siblings and recurses into each. A captured box
    // therefore never gives an empty string, and tests use an empty one to mean that no box came
    // up.
    std::string text = pm::WindowText(hwnd);
    for (HWND c = WinQueryWindow(hwnd, QW_TOP); c; c = WinQueryWindow(c, QW_NEXT)) {
        text += "\n" + AllText(c);
    }
    return text;
}

// Once the message box of that title shows, keeps its text and closes it.
void QueueBoxCapture(const char* title, std::string* text) {
    // The step keeps both pointers, not copies: the title must still be valid and the string still
    // alive when it runs. It reports false until a box of that title exists. If none ever comes
    // up, the string stays as it was.
    pm::QueueIdleStep([title, text] {
        HWND box = pm::FindWindowByTitle(title);
        if (box) {
            *text = AllText(box);
            // Ends the box as if OK had been pressed, so the code that opened it goes on. Its text
            // has to be read before this, while the windows still exist.
            WinDismissDlg(box, MBID_OK);
        }
        return box != NULLHANDLE;
    });
}

// Runs in a folder of its own, which is drive E:. spawnl looks for
// unzip.exe beside the running program only, so a case with a fake
// extractor runs again in a copy of this program with the fake beside it,
// and passes when that run passes.
class InFolder : public WindowSystem {
  protected:
    // True in the copy, where the case goes on; false here, once the copy
    // has run it.
    bool InCopyWith(const std::function<void(const std::string& bin)>& placeExtractor) {
        // Only the presence of the variable counts, not its value. It is set for the copy alone,
        // and without it the copy would copy and start itself again without end.
        if (getenv("VOK_TEST_IN_COPY")) {
            return true;
        }
        std::string bin = folder_ / "bin";
        std::filesystem::create_directory(bin);
        std::string copy = bin + "/install_dialog_tests";
        // On Linux this link leads to the running executable, so the copy is this same test
        // program.
        std::filesystem::copy_file("/proc/self/exe", copy);
        placeExtractor(bin);
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // Selects just the running case, parameter included, as in
        // "Cases/Installing.ExtractsEveryQueuedArchiveAndNamesTheFailures/OneArchiveFails".
        std::string filter = std::string(test->test_suite_name()) + "." + test->name();
        ProgramRun run =
            RunProgram({copy, "--gtest_filter=" + filter}, {"VOK_TEST_IN_COPY=1"}, folder_.path());
        EXPECT_EQ(run.status, 0) << run.output;
        // A run whose filter matches no test can also end with status 0, so the summary must say
        // that one test passed.
        EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
        return false;
    }

    // The order of these three matters. The folder must exist before the others use its path, and
    // as members are destroyed in reverse, the environment and the working directory are restored
    // before the folder object goes. All three are set up before SetUp runs, so PM_DRIVES is
    // already in place when WinInitialize is called.
    TempDir folder_{"vok-install"};
    ScopedCwd inFolder_{folder_.path()};
    ScopedEnv drives_{"PM_DRIVES", "e=" + folder_.path()};
};

struct ExtractionCase {
    const char* name;
    const char* status;   // the fake extractor's ending
    const char* failing;  // the one archive that ends so, or "" for all
    // 1 when every archive counts as extracted, 0 as soon as one fails.
    ULONG result;
    std::vector<std::string> named;  // archives the message box names
};

void PrintTo(const ExtractionCase& c, std::ostream* os) {
    *os << c.name;
}

// Status 1 still counts as extracted, 2 and above do not. o2.zip appears nowhere because kSmall
// leaves it unselected, so EveryArchiveFails names four archives, not five.
const ExtractionCase kExtractionCases[] = {
    {"AllExtracted", "0", "", 1, {}},
    {"WarningsCountAsExtracted", "1", "", 1, {}},
    {"OneArchiveFails", "2", "o1.zip", 0, {"o1.zip"}},
    {"EveryArchiveFails", "9", "", 0, {"r1.zip", "r2.zip", "o1.zip", "o3.zip"}},
    {"ExtractorKilled", "kill", "r2.zip", 0, {"r2.zip"}},
};

class Installing : public InFolder, public ::testing::WithParamInterface<ExtractionCase> {};

TEST_P(Installing, ExtractsEveryQueuedArchiveAndNamesTheFailures) {
    const ExtractionCase& c = GetParam();
    // In the first process this runs the copy and returns; everything below happens in the copy
    // only, next to the fake extractor.
    if (!InCopyWith(
            [&](const std::string& bin) { WriteFakeExtractor(bin, c.status, 0, c.failing); })) {
        return;
    }
    LoadCatalogue(kSmall);
    // InstDir is the target the dialog passes on to the extractor. Drive E: is the folder of this
    // fixture, through PM_DRIVES.
    std::strcpy(InstDir, "e:\\");
    std::string boxText;
    // Also queued for cases that should succeed. No box comes up then, boxText stays empty, and
    // TearDown drops the waiting step.
    QueueBoxCapture("Installation failed", &boxText);
    ULONG result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, InstallingDlgProc, NULLHANDLE,
                             IDD_INSTALLING, nullptr);
    EXPECT_EQ(result, c.result);
    std::vector<std::string> calls;
    for (const char* archive : {"r1.zip", "r2.zip", "o1.zip", "o3.zip"}) {
        calls.push_back(CallLine(archive, "e:\\"));
        bool named = std::find(c.named.begin(), c.named.end(), archive) != c.named.end();
        // Works both ways: a failed archive must be in the box, and one that was extracted must
        // not be.
        EXPECT_EQ(boxText.find(archive) != std::string::npos, named) << archive << boxText;
    }
    // The full list of calls in queue order, required packages first, is expected even when an
    // early one fails: with r2.zip killed, o1.zip and o3.zip must still be tried.
    EXPECT_EQ(ExtractorCalls(folder_.path()), calls);
    EXPECT_EQ(!boxText.empty(), !c.named.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, Installing, ::testing::ValuesIn(kExtractionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The text with every run of white space made one space, as the box may
// break its lines anywhere between words.
std::string Words(const std::string& text) {
    // White space at the start is dropped and a run in the middle becomes one space, so "a", line
    // break, two spaces, "b" gives "a b". One space may remain at the end, which does not matter
    // to the searches made on the result.
    std::string words;
    for (char ch : text) {
        // isspace is undefined for negative values, which a plain char above 127 can have, hence
        // the cast.
        bool space = std::isspace(static_cast<unsigned char>(ch));
        if (!space) {
            words += ch;
        } else if (!words.empty() && words.back() != ' ') {
            words += ' ';
        }
    }
    return words;
}

struct ReasonCase {
    const char* status;  // the fake extractor's ending for o1.zip
    std::string line;    // the box's line for it; "@" is drive E:'s folder, the start folder
};

void PrintTo(const ReasonCase& c, std::ostream* os) {
    *os << c.status;
}

// Status 7 stands for those without a wording of their own: the line then just gives the number. A
// killed extractor has no status to show and gets its own line.
const ReasonCase kReasonCases[] = {
    {"2", "o1.zip: damaged"},
    {"3", "o1.zip: damaged: its directory cannot be read"},
    {"9", "o1.zip: not found, or not a zip archive"},
    {"10", "o1.zip: refused: the folder is outside the drives"},
    {"11", "o1.zip: refused as unsafe"},
    {"50", "o1.zip: no room or no right to write in e:\\ (@)"},
    {"51", "o1.zip: damaged: it ends early"},
    {"81", "o1.zip: unsupported method, or encrypted"},
    {"7", "o1.zip: unzip.exe ended with status 7"},
    {"kill", "o1.zip: unzip.exe could not be started, or was ended by a signal"},
};

class FailureReason : public InFolder, public ::testing::WithParamInterface<ReasonCase> {};

// Each failed archive is named with the reason its extractor's status gives,
// on a line of its own, beside the target and the folder it was read from.
TEST_P(FailureReason, NamesTheArchiveWithItsReason) {
    const ReasonCase& c = GetParam();
    // Only o1.zip ends with the status under test; the other archives succeed.
    if (!InCopyWith(
            [&](const std::string& bin) { WriteFakeExtractor(bin, c.status, 0, "o1.zip"); })) {
        return;
    }
    LoadCatalogue(kSmall);
    std::strcpy(InstDir, "e:\\");
    std::string boxText;
    QueueBoxCapture("Installation failed", &boxText);
    WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, InstallingDlgProc, NULLHANDLE, IDD_INSTALLING, nullptr);
    std::string line = c.line;
    // The folder is created at run time, so the table cannot hold its path. Of the cases only
    // status 50 has the mark.
    if (size_t at = line.find('@'); at != std::string::npos) {
        line.replace(at, 1, fs::current_path().string());
    }
    // The line is pinned between the sentence before it and the one after it, so the match also
    // proves that no other archive is listed.
    std::string expected = "These archives could not be extracted into e:\\: " + line +
                           " The archives were read from " + fs::current_path().string() +
                           ". CONFIG.SYS has not been changed.";
    EXPECT_NE(Words(boxText).find(expected), std::string::npos) << boxText;
}

INSTANTIATE_TEST_SUITE_P(Statuses, FailureReason, ::testing::ValuesIn(kReasonCases),
                         [](const auto& info) {
                             // A test name must not be empty or clash with another in the suite;
                             // this gives "Status50" or "Statuskill".
                             return "Status" + std::string(info.param.status);
                         });

// ---- Looking for the archives before anything is extracted ---------------------------

struct KitCase {
    const char* name;
    // In the start folder; a name ending in "/" a folder, "a>b" a link a to b.
    std::vector<std::string> files;
    // In queue order, not in the order of files, because the test joins them into one expected
    // text.
    std::vector<std::string> missing;  // the box's lines, or none when every archive is there
};

void PrintTo(const KitCase& c, std::ostream* os) {
    *os << c.name;
}

// The queue of kSmall is r1, r2, o1 and o3; o2 is not selected.
const KitCase kKitCases[] = {
    {"Complete", {"r1.zip", "r2.zip", "o1.zip", "o2.zip", "o3.zip"}, {}},
    {"NamesMatchedIgnoringCase", {"R1.ZIP", "r2.Zip", "o1.zip", "O3.zip"}, {}},
    {"UnselectedOneMayBeMissing", {"r1.zip", "r2.zip", "o1.zip", "o3.zip"}, {}},
    {"NoArchiveAtAll",
     {},
     {"r1.zip: not found", "r2.zip: not found", "o1.zip: not found", "o3.zip: not found"}},
    {"OneMissing", {"r1.zip", "o1.zip", "o3.zip", "o2.zip"}, {"r2.zip: not found"}},
    {"FolderInItsPlace", {"r1.zip", "r2.zip", "o1.zip/", "o3.zip"}, {"o1.zip: not a file"}},
    {"LinkToAnArchive", {"r1.zip", "r2.zip", "o1.zip", "o3.zip>r1.zip"}, {}},
    {"DanglingLink", {"r1.zip", "r2.zip", "o1.zip", "o3.zip>gone.zip"}, {"o3.zip: not found"}},
};

// Does not use InCopyWith: CheckArchives is called directly in this process and no extractor is
// started.
class KitCheck : public InFolder, public ::testing::WithParamInterface<KitCase> {};

TEST_P(KitCheck, NamesTheFolderAndEveryArchiveNotThere) {
    const KitCase& c = GetParam();
    LoadCatalogue(kSmall);
    for (const std::string& file : c.files) {
        size_t arrow = file.find('>');
        if (arrow != std::string::npos) {
            // "o3.zip>r1.zip" makes a link o3.zip that leads to r1.zip. The target comes first in
            // the call and need not exist, which is how DanglingLink gets its link to gone.zip.
            fs::create_symlink(file.substr(arrow + 1), file.substr(0, arrow));
        } else if (file.back() == '/') {
            fs::create_directory(file);
        } else {
            // An empty file is enough: Complete has only such files and expects nothing to be
            // missing.
            WriteFile(file, "");
        }
    }
    std::string boxText;
    QueueBoxCapture("Archives missing", &boxText);
    int complete = CheckArchives(HWND_DESKTOP);
    // When the kit is complete no box opens and the capture is still waiting with a pointer to
    // boxText.
    pm::ClearIdleSteps();
    EXPECT_EQ(complete != 0, c.missing.empty());
    std::string expected = "these archives of the kit are not in " + fs::current_path().string() +
                           ", or cannot be read:";
    for (const std::string& line : c.missing) {
        expected += " " + line;
    }
    // This closing sentence ends the list, so an archive named beyond those expected would break
    // the match as well.
    expected += " Start the installer in the folder";
    EXPECT_EQ(Words(boxText).find(expected) != std::string::npos, !c.missing.empty()) << boxText;
}

INSTANTIATE_TEST_SUITE_P(Kits, KitCheck, ::testing::ValuesIn(kKitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The bar counts in signed 32-bit numbers; a kit of 3 GiB still shows the
// share of its bytes done.
TEST_F(InFolder, AKitOfMoreThan2GiBShowsItsPercentages) {
    if (!InCopyWith([](const std::string& bin) { WriteFakeExtractor(bin, "0", 0.2); })) {
        return;
    }
    // Three times 1073741824 is 3221225472 bytes, above the signed 32-bit limit of 2147483647. The
    // sizes come from the catalogue lines, so no large files are needed.
    LoadCatalogue({"[required=3]", "1073741824=r1.zip=First;y", "1073741824=r2.zip=Second;y",
                   "1073741824=r3.zip=Third;y", "[optional=0]"});
    std::strcpy(InstDir, "e:\\");
    // Logging is on only while the dialog runs, to keep other drawing out of the list.
    pm::EnableTextLog(true);
    ULONG result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, InstallingDlgProc, NULLHANDLE,
                             IDD_INSTALLING, nullptr);
    pm::EnableTextLog(false);
    std::vector<std::string> shown;
    for (const pm::TextDraw& t : pm::TakeTextLog()) {
        // Keeps the percentages and leaves out one equal to the last kept, since a repaint draws
        // the same text again. The test for empty must come first, as back() needs a character.
        if (!t.text.empty() && t.text.back() == '%' && (shown.empty() || shown.back() != t.text)) {
            shown.push_back(t.text);
        }
    }
    EXPECT_EQ(result, 1u);
    // One and two of three equal archives are 33.3 and 66.7 percent, cut to whole numbers, not
    // rounded. No 100% is expected before the dialog ends.
    EXPECT_EQ(shown, (std::vector<std::string>{"0%", "33%", "66%"}));
}

// Files that cannot be made durable must not be named in CONFIG.SYS: a sync
// that fails, here of a drive that does not exist, fails the installation.
TEST_F(InFolder, ASyncThatFailsFailsTheInstallation) {
    if (!InCopyWith([](const std::string& bin) { WriteFakeExtractor(bin, "0"); })) {
        return;
    }
    LoadCatalogue(kSmall);
    // PM_DRIVES names drive E: only. The extractor itself reports 0 for every archive, so the
    // failure can come only from what follows the extraction.
    std::strcpy(InstDir, "q:\\");
    std::string boxText;
    QueueBoxCapture("Installation failed", &boxText);
    ULONG result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, InstallingDlgProc, NULLHANDLE,
                             IDD_INSTALLING, nullptr);
    EXPECT_EQ(result, 0u);
    EXPECT_NE(Words(boxText).find("could not all be written to the disk"), std::string::npos)
        << boxText;
}

TEST_F(InFolder, EmptyQueueEndsAtOnceWithZero) {
    if (!InCopyWith([](const std::string& bin) { WriteFakeExtractor(bin, "0"); })) {
        return;
    }
    // The one package is not selected, so the queue is empty.
    LoadCatalogue({"[required=0]", "[optional=1]", "10=o1.zip=First optional;n"});
    DismissIfOpen("Installing ...");
    ULONG result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, InstallingDlgProc, NULLHANDLE,
                             IDD_INSTALLING, nullptr);
    // The same result as after a failure, though nothing went wrong; a caller cannot tell the two
    // apart by it.
    EXPECT_EQ(result, 0u);
    EXPECT_TRUE(ExtractorCalls(folder_.path()).empty());
}

// ---- Install Parameters dialog ------------------------------------------------------

struct Opening {
    const char* name;
    const char* drives;
    const char* instDir;
    // Where canStart is false this holds for the entry field only, and InstDir keeps the value it
    // had.
    const char* shown;  // IDC_DIRECTORY and InstDir afterwards
    const char* drive;  // the combo box's text
    bool canStart;
};

void PrintTo(const Opening& c, std::ostream* os) {
    *os << c.name;
}

// Only the letter of InstDir counts: "Z:\vok" opens as "z:\", in the lower case used by Drives. A
// letter not in Drives gives way to the first one there, so D: with "ce" becomes "c:\".
const Opening kOpenings[] = {
    {"InstDirDriveExists", "cde", "D:\\", "d:\\", "d", true},
    {"InstDirDriveInLowerCase", "cde", "e:\\", "e:\\", "e", true},
    {"InstDirDriveMissingTakesTheFirst", "ce", "D:\\", "c:\\", "c", true},
    {"LastDriveOfMany", "cdefz", "Z:\\vok", "z:\\", "z", true},
    {"NoDriveAtAll", "", "D:\\", "c:\\", "C", false},
};

class InstallParameters : public WindowSystem, public ::testing::WithParamInterface<Opening> {};

TEST_P(InstallParameters, EntryFieldDriveListAndInstDirAgree) {
    const Opening& c = GetParam();
    LoadCatalogue(kSmall);
    // Both globals must be set before WinDlgBox, as the dialog takes its opening state from them.
    std::strcpy(Drives, c.drives);
    std::strcpy(InstDir, c.instDir);
    WhenShown("Install Parameters", [&](HWND dlg) {
        EXPECT_EQ(pm::WindowText(WinWindowFromID(dlg, IDC_DIRECTORY)), c.shown);
        EXPECT_EQ(pm::WindowText(WinWindowFromID(dlg, IDC_DRIVE)), c.drive);
        EXPECT_EQ(WinIsWindowEnabled(WinWindowFromID(dlg, IDC_START)) != FALSE, c.canStart);
        std::vector<std::string> letters;
        for (const char* d = c.drives; *d; d++) {
            letters.push_back(std::string(1, *d));
        }
        EXPECT_EQ(Items(dlg, IDC_DRIVE), letters);
        // The check box for updating CONFIG.SYS starts out checked.
        EXPECT_EQ(WinSendDlgItemMsg(dlg, IDC_UPDATECONFIG, BM_QUERYCHECK, MPVOID, MPVOID),
                  MRFROMLONG(1));
        pm::ClickControl(dlg, DID_CANCEL);
    });
    DismissIfOpen("Install Parameters");
    WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, InstallDlgProc, NULLHANDLE, IDD_INSTALL, nullptr);
    // The dialog was left with Cancel, yet InstDir has changed: opening it already stores the
    // chosen drive.
    EXPECT_EQ(InstDir, std::string(c.canStart ? c.shown : c.instDir));
}

INSTANTIATE_TEST_SUITE_P(Cases, InstallParameters, ::testing::ValuesIn(kOpenings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowSystem, PickingADriveSetsEntryFieldAndInstDir) {
    LoadCatalogue(kSmall);
    std::strcpy(Drives, "cde");
    std::strcpy(InstDir, "D:\\");
    // The pick and the checks are separate steps, so that the dialog can handle the combo box's
    // notification in between.
    WhenShown("Install Parameters",
              [](HWND dlg) { pm::PickItem(WinWindowFromID(dlg, IDC_DRIVE), "e"); });
    WhenShown("Install Parameters", [](HWND dlg) {
        EXPECT_EQ(pm::WindowText(WinWindowFromID(dlg, IDC_DIRECTORY)), "e:\\");
        EXPECT_STREQ(InstDir, "e:\\");
        pm::ClickControl(dlg, DID_CANCEL);
    });
    DismissIfOpen("Install Parameters");
    WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, InstallDlgProc, NULLHANDLE, IDD_INSTALL, nullptr);
}

// The darkest pixel of the lower half of a control (a static text lies over
// the top of the check box): black where an enabled control draws its text,
// never darker than the grey of its edges when it is drawn disabled.
ULONG DarkestOfLowerHalf(HWND hwnd) {
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    ULONG darkest = 0xFFFFFF;
    // Adds the three colour bytes, from 0 for black to 765 for white.
    auto brightness = [](ULONG c) { return (c >> 16) + ((c >> 8) & 0xFF) + (c & 0xFF); };
    // PM counts y upwards from the bottom edge, so rows 0 to half the height are the lower half:
    // for a height of 20, rows 0 to 9.
    for (LONG y = 0; y < r.yTop / 2; ++y) {
        for (LONG x = 0; x < r.xRight; ++x) {
            ULONG p = pm::WindowPixel(hwnd, x, y);
            darkest = brightness(p) < brightness(darkest) ? p : darkest;
        }
    }
    return darkest;
}

// Clicks whose press and release arrive together, as from a touchpad tap:
// the check box repaints while Packages already runs.
TEST_F(WindowSystem, ControlsLookEnabledAgainAfterTheNestedDialog) {
    LoadCatalogue(kSmall);
    std::strcpy(Drives, "cd");
    ULONG text = 0, box = 0;
    WhenShown("Install Parameters", [](HWND dlg) {
        // The box starts checked, so this click unchecks it; the test for a white inside further
        // down relies on that.
        pm::ClickControl(dlg, IDC_UPDATECONFIG);
        pm::ClickControl(dlg, IDC_PACKAGES);
    });
    WhenShown("Packages to Install", [](HWND dlg) { pm::ClickControl(dlg, DID_CANCEL); });
    // Looks at the pixels only once the nested dialog has gone and its owner is usable again, then
    // closes the owner.
    WhenGone("Packages to Install", [&] {
        HWND dlg = pm::FindWindowByTitle("Install Parameters");
        HWND check = WinWindowFromID(dlg, IDC_UPDATECONFIG);
        text = DarkestOfLowerHalf(check);
        RECTL r{};
        WinQueryWindowRect(check, &r);
        // Four pixels from the left edge at half height, a point inside the square of the check
        // box and clear of its text.
        box = pm::WindowPixel(check, 4, r.yTop / 2);
        pm::ClickControl(dlg, DID_CANCEL);
    });
    // The nested dialog comes first: while its loop runs, the outer dialog cannot return.
    DismissIfOpen("Packages to Install");
    DismissIfOpen("Install Parameters");
    WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, InstallDlgProc, NULLHANDLE, IDD_INSTALL, nullptr);
    EXPECT_EQ(text, 0x000000u);
    EXPECT_EQ(box, 0xFFFFFFu) << "the unchecked box is white inside";
}

struct SizeCase {
    const char* name;
    std::vector<std::string> catalogue;
    const char* text;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

// 4294967295 is the largest unsigned 32-bit number; divided by 1048576 it is just under 4096 and
// rounds to "4096.00". In UnselectedNotCounted the required half megabyte and the selected one
// make 1.00, and the unselected megabyte is left out.
const SizeCase kSizes[] = {
    {"Nothing", {"[required=1]", "0=r.zip=Empty;y", "[optional=0]"}, "0.00 Mb"},
    {"OneMegabyte", {"[required=1]", "1048576=r.zip=One;y", "[optional=0]"}, "1.00 Mb"},
    {"LargestCount", {"[required=1]", "4294967295=r.zip=Largest;y", "[optional=0]"}, "4096.00 Mb"},
    {"UnselectedNotCounted",
     {"[required=1]", "524288=r.zip=Half;y", "[optional=2]", "524288=a.zip=A;y",
      "1048576=b.zip=B;n"},
     "1.00 Mb"},
};

class SizeText : public WindowSystem, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeText, ShowsMegabytesWithTwoDecimals) {
    LoadCatalogue(GetParam().catalogue);
    std::strcpy(Drives, "cd");
    std::string shown;
    WhenShown("Install Parameters", [&](HWND dlg) {
        // Copied out while the dialog is open, as the control is gone once WinDlgBox returns. If
        // the step never ran, shown would stay empty and the comparison would fail.
        shown = pm::WindowText(WinWindowFromID(dlg, IDC_SIZE));
        pm::ClickControl(dlg, DID_CANCEL);
    });
    DismissIfOpen("Install Parameters");
    WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, InstallDlgProc, NULLHANDLE, IDD_INSTALL, nullptr);
    EXPECT_EQ(shown, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, SizeText, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
