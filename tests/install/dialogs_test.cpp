// The three dialogs of an installation in this process, driven by idle steps
// inside their modal loops, on catalogues of the tests' own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "installation/percent.h"
#include "installation/spawn.h"
#include "pm/pm.h"
#include "sandbox.h"
#include "ui/install.h"
#include "ui/pack.h"
#include "ui/vokinst.h"

namespace {

enum { ID_INSTALLDLG = 1000, ID_PACKAGESDLG = 1001, ID_INSTALLINGDLG = 1003 };

class WindowSystem : public ::testing::Test {
  protected:
    void SetUp() override {
        hab_ = WinInitialize(0);
        hmq_ = WinCreateMsgQueue(hab_, 0);
        RegisterPercentBarClass(hab_);
    }
    void TearDown() override {
        pm::ClearIdleSteps();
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
    what.LoadPackages(&text[0], static_cast<ulong32>(text.size()));
}

// Runs the step once the window with this title shows.
void When(const char* title, std::function<void(HWND)> step) {
    std::string wanted = title;
    pm::QueueIdleStep([wanted, step] {
        HWND hwnd = pm::FindWindowByTitle(wanted.c_str());
        if (hwnd) {
            step(hwnd);
        }
        return hwnd != NULLHANDLE;
    });
}

// A last step, so that a test whose own way out failed still ends.
void DismissIfOpen(const char* title) {
    std::string wanted = title;
    pm::QueueIdleStep([wanted] {
        if (HWND hwnd = pm::FindWindowByTitle(wanted.c_str())) {
            WinDismissDlg(hwnd, DID_ERROR);
        }
        return true;
    });
}

std::string ItemText(HWND dlg, ULONG list, SHORT index) {
    char text[100] = "";
    WinSendDlgItemMsg(dlg, list, LM_QUERYITEMTEXT, MPFROM2SHORT(index, sizeof text), MPFROMP(text));
    return text;
}

std::vector<std::string> Items(HWND dlg, ULONG list) {
    std::vector<std::string> items;
    SHORT count = SHORT1FROMMR(WinSendDlgItemMsg(dlg, list, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
    for (SHORT i = 0; i < count; i++) {
        items.push_back(ItemText(dlg, list, i));
    }
    return items;
}

std::vector<std::string> Selected(HWND dlg, ULONG list) {
    std::vector<std::string> items;
    for (SHORT i = LIT_FIRST;;) {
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

Act Pick(ULONG list, const std::string& item) {
    return {Act::Select, list, item};
}
Act Press(ULONG button) {
    return {Act::Press, button, ""};
}
Act Scroll(ULONG list, int top) {
    return {Act::ScrollTo, list, std::to_string(top)};
}

void Perform(HWND dlg, const Act& act) {
    switch (act.kind) {
        case Act::Select: {
            std::vector<std::string> items = Items(dlg, act.list);
            for (size_t i = 0; i < items.size(); i++) {
                if (items[i] == act.item) {
                    WinSendDlgItemMsg(dlg, act.list, LM_SELECTITEM, MPFROMSHORT(i),
                                      MPFROMSHORT(TRUE));
                }
            }
            break;
        }
        case Act::Press:
            pm::ClickControl(dlg, act.list);
            break;
        case Act::ScrollTo:
            WinSendDlgItemMsg(dlg, act.list, LM_SETTOPINDEX, MPFROMSHORT(std::stoi(act.item)),
                              MPVOID);
            // Without a scroll the case would not show what it is about.
            EXPECT_GT(
                SHORT1FROMMR(WinSendDlgItemMsg(dlg, act.list, LM_QUERYTOPINDEX, MPVOID, MPVOID)),
                2);
            break;
    }
}

struct PackagesCase {
    const char* name;
    const std::vector<std::string>* catalogue;
    std::vector<Act> acts;
    std::vector<std::string> toInstall;    // list 102 before the last button
    std::vector<std::string> stillChosen;  // the selection then in the list moved from
    ULONG last;                            // 1 "~Ok" or 2 "~Cancel"
    const char* flags;                     // the optional flags afterwards
};

void PrintTo(const PackagesCase& c, std::ostream* os) {
    *os << c.name;
}

const PackagesCase kPackagesCases[] = {
    {"OkWithoutMoves", &kUnique, {}, {"Alpha", "Echo", "Golf"}, {}, DID_OK, "ynnnynynnn"},
    {"CancelForgetsMoves",
     &kUnique,
     {Press(202)},
     {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf", "Hotel", "India", "Juliet"},
     {},
     DID_CANCEL,
     "ynnnynynnn"},
    {"OneItemPerPressOfSeveralSelected",
     &kUnique,
     {Pick(103, "Charlie"), Pick(103, "Foxtrot"), Pick(103, "India"), Press(201)},
     {"Alpha", "Charlie", "Echo", "Golf"},
     {"Foxtrot", "India"},
     DID_OK,
     "ynynynynnn"},
    {"EachPressMovesTheNext",
     &kUnique,
     {Pick(103, "Charlie"), Pick(103, "India"), Press(201), Press(201), Press(201)},
     {"Alpha", "Charlie", "Echo", "Golf", "India"},
     {},
     DID_OK,
     "ynynynynyn"},
    {"RemoveOne",
     &kUnique,
     {Pick(102, "Echo"), Pick(102, "Golf"), Press(203)},
     {"Alpha", "Golf"},
     {"Golf"},
     DID_OK,
     "ynnnnnynnn"},
    {"MoveWithNothingSelected",
     &kUnique,
     {Press(201), Press(203)},
     {"Alpha", "Echo", "Golf"},
     {},
     DID_OK,
     "ynnnynynnn"},
    {"AddAllThenOk",
     &kUnique,
     {Pick(103, "Delta"), Press(202)},
     {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf", "Hotel", "India", "Juliet"},
     {},
     DID_OK,
     "yyyyyyyyyy"},
    {"RemoveAllThenOk", &kUnique, {Press(204)}, {}, {}, DID_OK, "nnnnnnnnnn"},
    // Alpha, Echo and Golf were selected and stand above the first visible item.
    {"ScrolledListCommittedWhole",
     &kUnique,
     {Press(204), Scroll(103, 7)},
     {},
     {},
     DID_OK,
     "nnnnnnnnnn"},
    {"ScrolledToInstallListCommittedWhole",
     &kUnique,
     {Press(202), Scroll(102, 8)},
     {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf", "Hotel", "India", "Juliet"},
     {},
     DID_OK,
     "yyyyyyyyyy"},
    {"RequiredListSelectionDoesNothing",
     &kUnique,
     {Pick(101, "Required two"), Press(201)},
     {"Alpha", "Echo", "Golf"},
     {},
     DID_OK,
     "ynnnynynnn"},
    {"SharedDescriptionSetTogetherOn", &kShared, {}, {"Alpha", "Bravo"}, {}, DID_OK, "yyyn"},
    {"SharedDescriptionSetTogetherOff",
     &kShared,
     {Pick(102, "Bravo"), Press(203)},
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
        When("Packages to Install", [act](HWND dlg) { Perform(dlg, act); });
    }
    When("Packages to Install", [&](HWND dlg) {
        EXPECT_EQ(Items(dlg, 102), c.toInstall);
        std::vector<std::string> chosen = Selected(dlg, 103);
        for (const std::string& item : Selected(dlg, 102)) {
            chosen.push_back(item);
        }
        EXPECT_EQ(chosen, c.stillChosen);
        pm::ClickControl(dlg, c.last);
    });
    DismissIfOpen("Packages to Install");
    ULONG result =
        WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, PackagesDlgProc, NULLHANDLE, ID_PACKAGESDLG, nullptr);
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(OptionalFlags(), c.flags);
}

INSTANTIATE_TEST_SUITE_P(Cases, PackagesDialog, ::testing::ValuesIn(kPackagesCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowSystem, PackagesListsHoldTheCatalogueSorted) {
    LoadCatalogue(kUnique);
    When("Packages to Install", [](HWND dlg) {
        EXPECT_EQ(Items(dlg, 101), (std::vector<std::string>{"Required one", "Required two"}));
        EXPECT_EQ(Items(dlg, 103), (std::vector<std::string>{"Bravo", "Charlie", "Delta", "Foxtrot",
                                                             "Hotel", "India", "Juliet"}));
        pm::ClickControl(dlg, DID_CANCEL);
    });
    DismissIfOpen("Packages to Install");
    WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, PackagesDlgProc, NULLHANDLE, ID_PACKAGESDLG, nullptr);
}

}  // namespace
