// The real program, headless, driven by a script as a user would drive it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support.h"

namespace {

struct Session {
    const char* name;
    const char* script;
};

void PrintTo(const Session& c, std::ostream* os) {
    *os << c.name;
}

// Each way out of the program, and the About box on the way. The last line
// of every session fails it when the program is still there.
const Session kSessions[] = {
    {"ExitByKeys",
     "wait \"VOK Installer - Beta 1\"\n"
     "key Alt+F\n"
     "key E\n"},
    {"CloseFromTheSystemMenu",
     "wait \"VOK Installer - Beta 1\"\n"
     "click 32770\n"
     "key C\n"},
    {"AboutThenExit",
     "wait \"VOK Installer - Beta 1\"\n"
     "key Alt+A\n"
     "wait \"About VOK Installer\"\n"
     "expect 1 \"OK\"\n"
     "key Esc\n"
     "waitgone \"About VOK Installer\"\n"
     "key Alt+F\n"
     "key E\n"},
};

class Program : public ::testing::TestWithParam<Session> {};

TEST_P(Program, EndsWithStatusZero) {
    TempDir dir("vokui");
    std::filesystem::create_directory(dir / "c");
    std::string script = dir / "session.txt";
    WriteFile(script, std::string(GetParam().script) + "waitgone \"VOK Installer - Beta 1\" 10\n");
    ProgramRun run = RunProgram(
        {VOKINST_PATH},
        {"PM_DRIVER=headless", "DISPLAY", "PM_SCRIPT=" + script, "PM_DRIVES=c=" + dir / "c"});
    EXPECT_EQ(run.status, 0) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Sessions, Program, ::testing::ValuesIn(kSessions),
                         [](const auto& info) { return std::string(info.param.name); });

// At the smallest font size allowed the drive list's items can still be
// picked, the last one too, whose row lies beside the list's scroll bar.
TEST(SmallestFont, TheDriveListStillPicks) {
    TempDir dir("vokui");
    std::string drives;
    for (const char* letter : {"c", "d", "e"}) {
        std::filesystem::create_directory(dir / letter);
        drives += std::string(drives.empty() ? "" : ";") + letter + "=" + dir / letter;
    }
    std::string script = dir / "session.txt";
    WriteFile(script,
              "wait \"VOK Installer - Beta 1\"\nkey Alt+F\nkey Enter\nwait \"Install Parameters\"\n"
              "pick \"e\" in 105\nexpect 104 \"e:\\\\\"\npick \"c\" in 105\nexpect 104 \"c:\\\\\"\n"
              "key Esc\nwaitgone \"Install Parameters\"\nkey Alt+F\nkey E\n"
              "waitgone \"VOK Installer - Beta 1\"\n");
    ProgramRun run = RunProgram({VOKINST_PATH}, {"PM_DRIVER=headless", "DISPLAY", "PM_FONTSIZE=8",
                                                 "PM_SCRIPT=" + script, "PM_DRIVES=" + drives});
    EXPECT_EQ(run.status, 0) << run.output;
}

// The width and height a PNG file's header gives.
std::pair<unsigned, unsigned> PngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    auto word = [&](int at) {
        return unsigned(header[at]) << 24 | unsigned(header[at + 1]) << 16 |
               unsigned(header[at + 2]) << 8 | unsigned(header[at + 3]);
    };
    return {word(16), word(20)};
}

// At a large font the default desktop grows to hold the largest dialog;
// a desktop that was asked for keeps its size.
TEST(LargeFont, TheDefaultDesktopGrowsToHoldEveryDialog) {
    struct Case {
        const char* name;
        std::vector<std::string> env;
        bool grows;
    };
    const Case cases[] = {{"default", {"PM_DESKTOP"}, true},
                          {"asked for", {"PM_DESKTOP=800x600"}, false}};
    for (const Case& c : cases) {
        TempDir dir("vokui");
        std::filesystem::create_directory(dir / "c");
        std::string script = dir / "session.txt";
        WriteFile(script,
                  "wait \"VOK Installer - Beta 1\"\nkey Alt+F\nkey Enter\n"
                  "wait \"Install Parameters\"\nkey Alt+P\nwait \"Packages to Install\"\n"
                  "screenshot " +
                      dir / "desktop.png" +
                      "\n"
                      "screenshot " +
                      dir / "packages.png" +
                      " \"Packages to Install\"\n"
                      "key Esc\nwaitgone \"Packages to Install\"\nkey Esc\n"
                      "waitgone \"Install Parameters\"\nkey Alt+F\nkey E\n"
                      "waitgone \"VOK Installer - Beta 1\"\n");
        std::vector<std::string> env = {"PM_DRIVER=headless", "DISPLAY", "PM_FONTSIZE=20",
                                        "PM_SCRIPT=" + script, "PM_DRIVES=c=" + dir / "c"};
        env.insert(env.end(), c.env.begin(), c.env.end());
        ProgramRun run = RunProgram({VOKINST_PATH}, env);
        ASSERT_EQ(run.status, 0) << c.name << ": " << run.output;
        auto desktop = PngSize(dir / "desktop.png");
        auto packages = PngSize(dir / "packages.png");
        if (c.grows) {
            ASSERT_GT(packages.first, 800u) << c.name << ": the dialog is wider than 800";
            EXPECT_GE(desktop.first, packages.first) << c.name;
            EXPECT_GE(desktop.second, packages.second) << c.name;
        } else {
            EXPECT_EQ(desktop, std::make_pair(800u, 600u)) << c.name;
        }
    }
}

// A script that cannot run to its end fails the program, status 3 and one
// line saying why (after the driver's own when it cannot start): nothing
// passes by not running.
struct Refusal {
    const char* name;
    const char* script;  // written to session.txt; null: PM_SCRIPT names `file`
    const char* file;
    std::vector<std::string> env;
    size_t lines;      // of output
    const char* says;  // in the last line
};

void PrintTo(const Refusal& c, std::ostream* os) {
    *os << c.name;
}

const Refusal kRefusals[] = {
    {"ProgramEndsWithLinesLeft",
     "wait \"VOK Installer - Beta 1\"\nkey Alt+F\nkey E\nwait \"Never\"\nkey Tab\n",
     nullptr,
     {},
     1,
     "script: the program ended before line 4 had run; 2 lines did not run"},
    {"DriverDoesNotStart",
     "wait \"VOK Installer - Beta 1\"\nkey Alt+F\nkey E\n",
     nullptr,
     {"PM_DRIVER=vga"},
     2,
     "script: the display driver did not start; 3 lines did not run"},
    {"ScriptIsAFolder", nullptr, ".", {}, 1, "is not a file"},
    {"ScriptIsADevice", nullptr, "/dev/zero", {}, 1, "PM_SCRIPT=/dev/zero is not a file"},
    {"ScriptIsAFifo", nullptr, "fifo", {}, 1, "is not a file"},
    {"FontIsAFifo",
     "wait \"VOK Installer - Beta 1\"\nkey Alt+F\nkey E\n",
     nullptr,
     {"PM_FONT=fifo"},
     1,
     "PM_FONT=fifo is not a file"},
    {"FontIsMissing",
     "wait \"VOK Installer - Beta 1\"\nkey Alt+F\nkey E\n",
     nullptr,
     {"PM_FONT=no-such.ttf"},
     1,
     "PM_FONT=no-such.ttf is not a file"},
};

class Refused : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refused, EndsWithStatusThreeAndSaysWhy) {
    const Refusal& c = GetParam();
    TempDir dir("vokui");
    std::filesystem::create_directory(dir / "c");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::string script = c.script ? dir / "session.txt" : std::string(c.file);
    if (c.script) {
        WriteFile(script, c.script);
    } else if (script != "/dev/zero") {
        script = dir / c.file;
    }
    std::vector<std::string> env = {"PM_DRIVER=headless", "DISPLAY", "PM_SCRIPT=" + script,
                                    "PM_DRIVES=c=" + dir / "c"};
    env.insert(env.end(), c.env.begin(), c.env.end());
    ProgramRun run = RunProgram({VOKINST_PATH}, env, dir.path());
    EXPECT_EQ(run.status, 3) << run.output;
    std::string last = run.output.substr(run.output.rfind('\n', run.output.size() - 2) + 1);
    EXPECT_NE(last.find(c.says), std::string::npos) << run.output;
    size_t lines = std::count(run.output.begin(), run.output.end(), '\n');
    EXPECT_EQ(lines, c.lines) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Scripts, Refused, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The command line, taken before any window opens ---------------------------------

struct CommandLine {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::vector<std::string> says;  // each somewhere in the output
    size_t lines;                   // of output; 0 for any number
};

void PrintTo(const CommandLine& c, std::ostream* os) {
    *os << c.name;
}

// No display and no script: a run that went past the command line would end
// with "no display" instead.
const CommandLine kCommandLines[] = {
    {"Help",
     {"--help"},
     0,
     {"Usage: vokinst [FOLDER]\n", "PM_DRIVES", "PM_SCRIPT", "\n  2  it could not start",
      "\n  4  the last installation failed"},
     0},
    {"Version", {"--version"}, 0, {"vokinst " VOK_VERSION "\n"}, 1},
    {"UnknownOption",
     {"--verbose"},
     2,
     {"vokinst: has no option \"--verbose\"; vokinst --help tells what it takes\n"},
     1},
    {"TwoFolders",
     {"a", "b"},
     2,
     {"vokinst: takes one folder at most, not also \"b\"; vokinst --help tells what it takes\n"},
     1},
    {"MissingFolder",
     {"no-such-folder"},
     2,
     {"vokinst: cannot start in \"no-such-folder\": No such file or directory\n"},
     1},
    {"FileForAFolder",
     {"session.txt"},
     2,
     {"vokinst: cannot start in \"session.txt\": Not a directory\n"},
     1},
    {"FolderAfterTheEndOfOptions",
     {"--", "--help"},
     2,
     {"no display: set DISPLAY, or PM_DRIVER=headless with a PM_SCRIPT\n"},
     1},
    {"HelpAfterAFolder", {"c", "--help"}, 2, {"takes one folder at most, not also \"--help\""}, 1},
};

class CommandLines : public ::testing::TestWithParam<CommandLine> {};

TEST_P(CommandLines, AreAnsweredBeforeAnyWindow) {
    const CommandLine& c = GetParam();
    TempDir dir("vokui");
    std::filesystem::create_directory(dir / "c");
    std::filesystem::create_directory(dir / "--help");
    WriteFile(dir / "session.txt", "");
    std::vector<std::string> argv = {VOKINST_PATH};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    ProgramRun run = RunProgram(
        argv, {"PM_DRIVER", "PM_SCRIPT", "DISPLAY", "WAYLAND_DISPLAY", "PM_DRIVES=c=" + dir / "c"},
        dir.path());
    EXPECT_EQ(run.status, c.status) << run.output;
    for (const std::string& text : c.says) {
        EXPECT_NE(run.output.find(text), std::string::npos) << run.output;
    }
    if (c.lines) {
        EXPECT_EQ(size_t(std::count(run.output.begin(), run.output.end(), '\n')), c.lines)
            << run.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Arguments, CommandLines, ::testing::ValuesIn(kCommandLines),
                         [](const auto& info) { return std::string(info.param.name); });

// The folder given becomes the current folder before the program runs: a
// relative name in the script means a file there.
TEST(StartFolder, IsTheCurrentFolderOfTheProgram) {
    TempDir dir("vokui");
    std::filesystem::create_directory(dir / "c");
    std::filesystem::create_directory(dir / "kit");
    std::string script = dir / "session.txt";
    WriteFile(script, "wait \"VOK Installer - Beta 1\"\nscreenshot here.png\nkey Alt+F\nkey E\n");
    ProgramRun run = RunProgram(
        {VOKINST_PATH, dir / "kit"},
        {"PM_DRIVER=headless", "DISPLAY", "PM_SCRIPT=" + script, "PM_DRIVES=c=" + dir / "c"},
        dir.path());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(std::filesystem::exists(dir / "kit/here.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "here.png"));
}

// On the first start without PM_DRIVES the user's folder of drives gets the
// boot drive C: with its CONFIG.SYS and D: beside it, the default target.
TEST(FirstStart, MakesDriveDBesideTheBootDrive) {
    TempDir dir("vokui");
    std::string script = dir / "session.txt";
    WriteFile(script,
              "wait \"VOK Installer - Beta 1\"\nkey Alt+F\nkey i\nwait \"Install Parameters\"\n"
              "expect 104 \"d:\\\\\"\nexpect 105 \"d\"\nkey Esc\nwaitgone \"Install Parameters\"\n"
              "key Alt+F\nkey E\n");
    ProgramRun run = RunProgram({VOKINST_PATH},
                                {"PM_DRIVER=headless", "DISPLAY", "PM_DRIVES", "PM_BOOTDRIVE",
                                 "PM_SCRIPT=" + script, "XDG_DATA_HOME=" + dir.path()},
                                dir.path());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "vok-drives/c/config.sys"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "vok-drives/d"));
}

}  // namespace
