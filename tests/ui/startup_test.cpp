#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "config/config.h"
#include "resources/ids.h"
#include "support.h"
#include "ui/about.h"
#include "ui/vokinst.h"

// The program's entry point, built under this name for tests.
int VokInstMain();

namespace {

const char kTitle[] = "VOK Installer - Beta 1";

HWND Client() {
    return WinWindowFromID(pm::FindWindowByTitle(kTitle), FID_CLIENT);
}

// Runs the program in this process; the queued steps run in its message
// loop. A last step ends the loop if the test's own way out did not.
int RunMain(bool* fellBack = nullptr) {
    Then([fellBack] {
        if (fellBack) {
            *fellBack = true;
        }
        WinPostMsg(Client(), WM_QUIT, MPVOID, MPVOID);
    });
    int status = VokInstMain();
    pm::ClearIdleSteps();
    return status;
}

void ExitByMenu() {
    pm::InjectChar('f', KC_ALT);
    pm::InjectChar('e');
}

struct DriveCase {
    const char* name;
    const char* mapped;  // drive letters with a folder
    char current;        // the drive that holds the working folder
    const char* drives;  // what the probe finds
};

void PrintTo(const DriveCase& c, std::ostream* os) {
    *os << c.name;
}

// A and B are never probed; the last drive found is not left current.
const DriveCase kDriveCases[] = {
    {"OnlyC", "c", 'c', "c"},
    {"None", "ab", 'a', ""},
    {"Several", "cegz", 'e', "cegz"},
    {"WithAAndB", "abdf", 'd', "df"},
};

class DriveProbe : public ::testing::TestWithParam<DriveCase> {};

TEST_P(DriveProbe, FindsTheDrivesAndKeepsTheCurrentOne) {
    const DriveCase& c = GetParam();
    TempDir root("vokui");
    std::string table;
    for (const char* letter = c.mapped; *letter; letter++) {
        std::string folder = root / std::string(1, *letter);
        std::filesystem::create_directory(folder);
        table += std::string(table.empty() ? "" : ";") + *letter + "=" + folder;
    }
    ScopedEnv drives("PM_DRIVES", table);
    // The boot drive must be mapped.
    drives.Set("PM_BOOTDRIVE", std::string(1, c.mapped[0]));
    ScopedCwd inCurrent(root / std::string(1, c.current));

    Then([&] {
        EXPECT_STREQ(Drives, c.drives);
        ULONG current = 0;
        ULONG logical = 0;
        DosQueryCurrentDisk(&current, &logical);
        EXPECT_EQ(current, static_cast<ULONG>(c.current - 'a' + 1));
    });
    bool fellBack = false;
    Then(ExitByMenu);
    EXPECT_EQ(RunMain(&fellBack), 0);
    EXPECT_FALSE(fellBack);
}

INSTANTIATE_TEST_SUITE_P(Tables, DriveProbe, ::testing::ValuesIn(kDriveCases),
                         [](const auto& info) { return std::string(info.param.name); });

class MainWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directory(root_ / "c");
        drives_.Set("PM_DRIVES", "c=" + root_ / "c");
    }
    TempDir root_{"vokui"};
    ScopedEnv drives_;
};

int Count(pack* (Packages::*first)(), pack* (Packages::*next)()) {
    int n = 0;
    for (pack* p = (what.*first)(); p; p = (what.*next)()) {
        n++;
    }
    return n;
}

TEST_F(MainWindow, LoadsTheSetupScriptBeforeTheLoop) {
    Then([] {
        EXPECT_EQ(Count(&Packages::GetFirstRequired, &Packages::GetNextRequired), 7);
        EXPECT_EQ(Count(&Packages::GetFirstOptional, &Packages::GetNextOptional), 21);
        int selected = 0;
        for (pack* p = what.GetFirstOptional(); p; p = what.GetNextOptional()) {
            selected += p->IsSelected() ? 1 : 0;
        }
        EXPECT_EQ(selected, 5);
        int directives = 0;
        for (const sline* l = cfg.GetFirstModifyLine(); l; l = l->next) {
            directives++;
        }
        EXPECT_EQ(directives, 19);
        EXPECT_STREQ(InstDir, "D:\\");
    });
    EXPECT_EQ(RunMain(), 0);
}

// The frame has every part its flags ask for, and the client is a
// "VokInst" window.
TEST_F(MainWindow, HasTheStandardFrameWithoutAcceleratorTable) {
    Then([] {
        HWND frame = pm::FindWindowByTitle(kTitle);
        for (ULONG id : {FID_TITLEBAR, FID_SYSMENU, FID_MENU, FID_MINMAX, FID_CLIENT}) {
            EXPECT_NE(WinWindowFromID(frame, id), NULLHANDLE) << "frame part " << std::hex << id;
        }
        char name[32] = "";
        WinQueryClassName(Client(), sizeof name, name);
        EXPECT_STREQ(name, "VokInst");
    });
    EXPECT_EQ(RunMain(), 0);
}

// Without PM_DRIVES the drives are the user's own, and drive C: is made
// with a CONFIG.SYS that holds the lines the kit's directives extend.
TEST(UserDrives, BootDriveIsMadeWithAConfigSys) {
    TempDir home{"vokui"};
    ScopedEnv env("XDG_DATA_HOME", home.path());
    // The program hands the table it found on as PM_DRIVES and PM_BOOTDRIVE.
    env.Set("PM_DRIVES", std::nullopt);
    env.Set("PM_BOOTDRIVE", std::nullopt);
    Then(ExitByMenu);
    EXPECT_EQ(RunMain(), 0);

    std::ifstream in(home / "vok-drives/c/config.sys", std::ios::binary);
    std::string starts;
    for (std::string line; std::getline(in, line);) {
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\r') << "line not ended by CR LF: " << line;
        EXPECT_NE(line.find("C:\\OS2"), std::string::npos) << line;
        starts += line.substr(0, line.find('=')) + ";";
    }
    EXPECT_EQ(starts, "LIBPATH;SET PATH;SET DPATH;SET BOOKSHELF;");
}

// Commands the window does not know change nothing: no dialog opens and
// the program goes on.
TEST_F(MainWindow, AnswersOtherCommandsWithZero) {
    Then([] {
        for (USHORT id : {0, 1, 2, 100, 103, 199, 201, 1000, 1002, 0xFFFF}) {
            MRESULT mr =
                WinSendMsg(Client(), WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
            EXPECT_EQ(LONGFROMMR(mr), 0) << "command " << id;
            WinPostMsg(Client(), WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
        }
    });
    Then([] {
        EXPECT_NE(pm::FindWindowByTitle(kTitle), NULLHANDLE);
        EXPECT_EQ(pm::FindWindowByTitle("About VOK Installer"), NULLHANDLE);
        EXPECT_EQ(pm::FindWindowByTitle("Install Parameters"), NULLHANDLE);
    });
    bool fellBack = false;
    Then(ExitByMenu);
    EXPECT_EQ(RunMain(&fellBack), 0);
    EXPECT_FALSE(fellBack);
}

// The welcome line stays at the top, one character from the left, also
// after a resize.
TEST_F(MainWindow, PaintsTheWelcomeLineAtTheTop) {
    pm::OverrideFontMetrics(8, 16, 4);
    pm::EnableTextLog(true);
    auto expectWelcome = [] {
        HWND client = Client();
        WinUpdateWindow(client);
        RECTL rcl;
        WinQueryWindowRect(client, &rcl);
        bool found = false;
        for (const pm::TextDraw& t : pm::TakeTextLog()) {
            if (t.hwnd == client) {
                found = true;
                EXPECT_EQ(t.text, "Welcome to the VOK software installer");
                EXPECT_EQ(t.x, 8);
                EXPECT_EQ(t.y, rcl.yTop - 16 + 4);
            }
        }
        EXPECT_TRUE(found);
    };
    Then(expectWelcome);
    Then([] {
        WinSetWindowPos(pm::FindWindowByTitle(kTitle), NULLHANDLE, 0, 0, 500, 300, SWP_SIZE);
    });
    Then(expectWelcome);
    EXPECT_EQ(RunMain(), 0);
}

// Queues a click on a menu text once it has been drawn: idle steps run
// before repaints, so a menu that has just dropped down shows a moment later.
void ClickWhenDrawn(const char* text) {
    std::string wanted = text;
    auto giveUpAt = std::chrono::steady_clock::now() + kGiveUpAfter;
    pm::QueueIdleStep([wanted, giveUpAt] {
        for (const pm::TextDraw& t : pm::TakeTextLog()) {
            if (t.text == wanted) {
                pm::InjectClick(t.hwnd, t.x + 2, t.y + 2);
                return true;
            }
        }
        if (std::chrono::steady_clock::now() < giveUpAt) {
            return false;
        }
        ADD_FAILURE() << "no menu text \"" << wanted << "\" was drawn";
        return true;
    });
}

struct MenuWay {
    const char* name;
    void (*openAbout)();  // queues the steps that open the dialog
};

void PrintTo(const MenuWay& c, std::ostream* os) {
    *os << c.name;
}

const MenuWay kMenuWays[] = {
    {"Keyboard", [] { Then([] { pm::InjectChar('a', KC_ALT); }); }},
    {"Mouse", [] { ClickWhenDrawn("About"); }},
};

class AboutFromTheMenu : public MainWindow, public ::testing::WithParamInterface<MenuWay> {};

TEST_P(AboutFromTheMenu, OpensWithTheTodoListAndCloses) {
    pm::EnableTextLog(true);
    GetParam().openAbout();
    WhenShown("About VOK Installer", [](HWND dlg) {
        EXPECT_EQ(pm::WindowText(WinWindowFromID(dlg, IDC_TODOLIST)), todolist);
        pm::InjectKey(VK_ESC);
    });
    Then([] { EXPECT_EQ(pm::FindWindowByTitle("About VOK Installer"), NULLHANDLE); });
    Then(ExitByMenu);
    bool fellBack = false;
    EXPECT_EQ(RunMain(&fellBack), 0);
    EXPECT_FALSE(fellBack);
}

INSTANTIATE_TEST_SUITE_P(Ways, AboutFromTheMenu, ::testing::ValuesIn(kMenuWays),
                         [](const auto& info) { return std::string(info.param.name); });

// "~File" then "~Exit" with the mouse ends the loop, and main returns 0.
TEST_F(MainWindow, ExitsByMouse) {
    pm::EnableTextLog(true);
    ClickWhenDrawn("File");
    ClickWhenDrawn("Exit");
    bool fellBack = false;
    EXPECT_EQ(RunMain(&fellBack), 0);
    EXPECT_FALSE(fellBack);
}

}  // namespace
