// The real program, headless, driven by a script on the demo kit in a
// sandbox of drives: whole installations and the faults around them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "sandbox.h"

namespace fs = std::filesystem;

namespace {

// Opens the File menu and Install Parameters. The last wait matters: the steps that follow address
// controls by number and need that dialog to be there.
const std::string kOpenInstall =
    "wait \"VOK Installer - Beta 1\"\n"
    "key Alt+F\n"
    "key i\n"
    "wait \"Install Parameters\"\n";
// Returns only when the progress dialog has gone, so a step added after it sees the finished run,
// and two in a row make two whole installations.
const std::string kStart =
    "click 102\n"
    "waitgone \"Installing ...\" 60\n";
// Leaves through the menu, so the program ends by itself and its exit status can be checked.
const std::string kCloseAndExit =
    "click 2\n"
    "waitgone \"Install Parameters\"\n"
    "key Alt+F\n"
    "key e\n";

// Placed: whatever the test put beside the copy of the program.
enum class Extractor { Recording, SlowRecording, Real, Failing, Missing, Placed };

// The real program finds the real extractor beside it; any other runs from
// a copy, with the fake beside it, or with nothing.
std::string ProgramFor(Extractor extractor, const Sandbox& box) {
    // Returned before any copy is made, so no fake is ever written beside the real program.
    if (extractor == Extractor::Real) {
        return VOKINST;
    }
    std::string program = CopyOfProgram(box, VOKINST);
    std::string bin = fs::path(program).parent_path();
    switch (extractor) {
        case Extractor::Recording:
            WriteFakeExtractor(bin, "0");
            break;
        case Extractor::SlowRecording:
            // Each call sleeps 0.3 seconds, so the twelve default archives take at least 3.6
            // seconds, time enough for a script to press Cancel and Esc during the run.
            WriteFakeExtractor(bin, "0", 0.3);
            break;
        case Extractor::Failing:
            WriteFakeExtractor(bin, "2");
            break;
        case Extractor::Real:
        case Extractor::Missing:
        // The test has already made the copy and written its own unzip.exe there; CopyOfProgram
        // gave that same copy back, so nothing may be overwritten here.
        case Extractor::Placed:
            break;
    }
    return program;
}

// Runs one scripted session to its end. The script goes beside the kit folder, not into it, so the
// kit holds nothing but what the test put there.
ProgramRun RunSession(const Sandbox& box, Extractor extractor, const std::string& script) {
    std::string program = ProgramFor(extractor, box);
    std::string scriptFile = box.kit + "/../session.txt";
    WriteFile(scriptFile, script);
    std::vector<std::string> env = box.environment();
    // A bare name takes the variable out of the environment, so the display and the UNZIP setting
    // of whoever runs the tests have no effect.
    env.insert(env.end(), {"PM_DRIVER=headless", "DISPLAY", "WAYLAND_DISPLAY", "UNZIP",
                           "PM_SCRIPT=" + scriptFile});
    // The kit is the working folder. The fake extractor writes its log to the folder it runs in,
    // which is why the tests read the calls from box.kit.
    return RunProgram({program}, env, box.kit);
}

// The log expected from whole runs, in order: twelve archives and two runs give 24 lines, and
// times 0 gives none, which stands for an installation that did not start.
std::vector<std::string> Calls(const std::vector<std::string>& archives, const char* dir,
                               int times) {
    std::vector<std::string> calls;
    for (int i = 0; i < times; i++) {
        for (const std::string& a : archives) {
            calls.push_back(CallLine(a, dir));
        }
    }
    return calls;
}

// The archives whose files the real extractor put on the drive.
std::vector<std::string> ExtractedArchives(const std::string& drive) {
    std::set<std::string> found;
    // Without this check a drive that got no files would make directory_iterator throw; now it
    // gives an empty list and a readable mismatch.
    if (fs::exists(drive + "/vok/doc")) {
        for (const auto& entry : fs::directory_iterator(drive + "/vok/doc")) {
            // An archive is known by a file in vok/doc that bears its name: the stem vokcc counts
            // as vokcc.zip. The set drops duplicates and sorts, so expected lists go through
            // Sorted first.
            found.insert(entry.path().stem().string() + ".zip");
        }
    }
    return {found.begin(), found.end()};
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// ---- Installations that end well --------------------------------------------------

struct Installation {
    // Becomes the end of the test's name, so it must be unique and hold only characters that
    // GoogleTest allows there.
    const char* name;
    Extractor extractor;
    std::string steps;  // between opening Install Parameters and closing it
    // The drive the results are checked on. It selects nothing itself: the steps must pick it, or
    // leave the program's default, d.
    char drive;
    std::vector<std::string> archives;  // each run's archives, in order
    int runs;
    int sysMerges;  // CONFIG.SYS: kConfigSys merged this often (0: untouched)
    int vokMerges;  // CONFIG.VOK: kConfigSys merged this often (0: the original)
};

// CONFIG.VOK is expected one merge behind CONFIG.SYS, as TwiceInOneOpening shows with 2 and 1. In
// ProposalMode CONFIG.SYS stays untouched and the merged text goes to CONFIG.VOK, hence 0 and 1.
const Installation kInstallations[] = {
    {"DefaultOnDriveD", Extractor::Recording,
     "expect 103 \"16.12 Mb\"\n"
     "expect 104 \"d:\\\\\"\n"
     "pick \"d\" in 105\n" +
         kStart + "expect 103 \"16.12 Mb\"\n",
     'd', DefaultArchives(), 1, 1, 0},
    {"NoOptionalPackage", Extractor::Recording,
     "click 100\n"
     "wait \"Packages to Install\"\n"
     "click 204\n"
     "click 1\n"
     "waitgone \"Packages to Install\"\n"
     "expect 103 \"14.18 Mb\"\n" +
         kStart + "expect 103 \"14.18 Mb\"\n",
     'd', RequiredArchives(), 1, 1, 0},
    {"ProposalMode", Extractor::Recording, "check 101 off\n" + kStart, 'd', DefaultArchives(), 1, 0,
     1},
    {"TwiceInOneOpening", Extractor::Recording, kStart + kStart, 'd', DefaultArchives(), 2, 2, 1},
    {"OnDriveE", Extractor::Recording,
     "pick \"e\" in 105\n"
     "expect 104 \"e:\\\\\"\n" +
         kStart,
     'e', DefaultArchives(), 1, 1, 0},
    // The run cannot be interrupted: Cancel and Esc are ignored.
    {"CancelWhileExtracting", Extractor::SlowRecording,
     "click 102\n"
     "wait \"Installing ...\"\n"
     "click 2\n"
     "key Esc\n"
     "waitgone \"Installing ...\" 60\n",
     'd', DefaultArchives(), 1, 1, 0},
};

// GoogleTest finds this by the argument's type and prints the case's name in a failure instead of
// the raw bytes of the struct.
void PrintTo(const Installation& c, std::ostream* os) {
    *os << c.name;
}

class Installs : public ::testing::TestWithParam<Installation> {};

TEST_P(Installs, ExtractsTheArchivesAndMergesConfigSys) {
    const Installation& c = GetParam();
    Sandbox box;
    // Taken before the session, to be compared in the case where CONFIG.SYS must not be written at
    // all.
    auto stamp = fs::last_write_time(box.configSys());
    ProgramRun run = RunSession(box, c.extractor, kOpenInstall + c.steps + kCloseAndExit);
    ASSERT_EQ(run.status, 0) << run.output;

    std::string dir = std::string(1, c.drive) + ":\\";
    // Compares order as well as content: each archive once per run, with the drive's root as the
    // target, such as [vokcc.zip][-d][d:\].
    EXPECT_EQ(ExtractorCalls(box.kit), Calls(c.archives, dir.c_str(), c.runs));
    if (c.sysMerges == 0) {
        EXPECT_EQ(ReadFile(box.configSys()), kConfigSys);
        // Equal bytes alone would also pass if the program wrote the same text back; the time
        // stamp rules that out.
        EXPECT_EQ(fs::last_write_time(box.configSys()), stamp);
    } else {
        EXPECT_EQ(ReadFile(box.configSys()), Merged(c.drive, c.sysMerges));
    }
    std::string vok = c.vokMerges == 0 ? std::string(kConfigSys) : Merged(c.drive, c.vokMerges);
    EXPECT_EQ(ReadFile(box.configVok()), vok);
}

INSTANTIATE_TEST_SUITE_P(Sessions, Installs, ::testing::ValuesIn(kInstallations),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RealExtractor, PutsEveryFileOfTheArchivesOnTheDrive) {
    Sandbox box;
    ProgramRun run = RunSession(box, Extractor::Real,
                                kOpenInstall + "pick \"d\" in 105\n" + kStart + kCloseAndExit);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ExtractedArchives(box.drive('d')), Sorted(DefaultArchives()));
    EXPECT_EQ(ReadFile(box.configSys()), Merged('d', 1));
    EXPECT_EQ(ReadFile(box.configVok()), kConfigSys);
    // Adds up what really lies on the drive, folders left out, so a missing, extra or cut-off file
    // changes the sum.
    uintmax_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(box.drive('d'))) {
        if (entry.is_regular_file()) {
            bytes += entry.file_size();
        }
    }
    // The default selection's declared size, which the demo kit's files match.
    EXPECT_EQ(bytes, 16900608u);
    // One file checked by itself, since a total could still agree if two files were wrong by
    // opposite amounts.
    EXPECT_EQ(fs::file_size(box.drive('d') + "/vok/bin/vokrtlib.exe"), 5115857u);
}

// The files of the demo kit's archives that are not on the drive with the
// CRC their archive gives, one line each, as Python's zipfile reads them.
std::string NotOnTheDrive(const std::vector<std::string>& archives, const std::string& drive) {
    // With -c, sys.argv[0] is "-c" itself, so argv[1] is the drive and the archives start at
    // argv[2]. Files that match print nothing, and an empty result means that all is well.
    std::vector<std::string> argv = {
        "python3", "-c",
        "import sys, zipfile, zlib\n"
        "for a in sys.argv[2:]:\n"
        "    for i in zipfile.ZipFile(a).infolist():\n"
        "        if i.is_dir(): continue\n"
        "        try: data = open(sys.argv[1] + '/' + i.filename, 'rb').read()\n"
        "        except OSError: data = None\n"
        "        if data is None or zlib.crc32(data) != i.CRC: print(a, i.filename)\n",
        drive};
    for (const std::string& archive : archives) {
        // Taken from the original demo kit, not from the sandbox, so the checksums do not depend
        // on the archives that the test wrote again.
        argv.push_back(std::string(DEMO_KIT) + "/" + archive);
    }
    ProgramRun run = RunProgram(argv, {});
    // If Python cannot run, the result is a message and not an empty text; otherwise a check that
    // never took place would count as passed.
    return run.status == 0 ? run.output : "python3 failed: " + run.output;
}

// The demo kit written again with every method the extractor decodes, each
// archive with another in turn, installed whole by the real program.
TEST(RealExtractor, InstallsAKitWhoseArchivesUseEveryMethod) {
    Sandbox box;
    ProgramRun made =
        RunProgram({"python3", METHOD_KIT, "--repack", METHOD_REPACK, box.kit, "0", "1", "2", "3",
                    "4", "5", "6", "8", "9", "12", "14", "93", "95", "98"},
                   {});
    ASSERT_EQ(made.status, 0) << made.output;
    // The names come from the folder because this test installs every package, not just the
    // default twelve. The folder's order is unspecified, hence Sorted below.
    std::vector<std::string> archives;
    for (const auto& entry : fs::directory_iterator(box.kit)) {
        archives.push_back(entry.path().filename());
    }
    // 14 methods times 2 is 28. With fewer archives some method would be tried only once or not at
    // all, and the rest of the test would prove less than its name says.
    ASSERT_EQ(archives.size(), 28u);  // every method twice
    ProgramRun run = RunSession(box, Extractor::Real,
                                kOpenInstall +
                                    "pick \"d\" in 105\n"
                                    "click \"Packages\"\n"
                                    "wait \"Packages to Install\"\n"
                                    "click \"Add All\"\n"
                                    "click \"Ok\"\n"
                                    "waitgone \"Packages to Install\"\n" +
                                    kStart + kCloseAndExit);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ExtractedArchives(box.drive('d')), Sorted(archives));
    EXPECT_EQ(NotOnTheDrive(archives, box.drive('d')), "");
    EXPECT_EQ(ReadFile(box.configSys()), Merged('d', 1));
}

// An extractor in the kit's folder, in any letter case, is never run: the
// program's own extracts the files, or nothing is merged.
TEST(RealExtractor, AnExtractorInTheKitIsNeverRun) {
    // File names here differ by letter case, so each spelling is a file of its own and gets a
    // fresh sandbox.
    for (const char* name : {"unzip.exe", "UNZIP.EXE", "Unzip.Exe"}) {
        SCOPED_TRACE(name);
        Sandbox box;
        // If this script ran, it would leave its mark in the working folder, which RunSession sets
        // to the kit. It also ends with 0, so the exit status alone would not give it away.
        WriteFile(box.kit + "/" + name, "#!/bin/sh\necho ran > kit-extractor-ran\nexit 0\n");
        // Made executable, so that a missing permission cannot be the reason why it did not run.
        fs::permissions(box.kit + "/" + name, fs::perms::owner_all);
        ProgramRun run = RunSession(box, Extractor::Real,
                                    kOpenInstall + "pick \"d\" in 105\n" + kStart + kCloseAndExit);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_FALSE(Exists(box.kit + "/kit-extractor-ran"));
        EXPECT_EQ(ExtractedArchives(box.drive('d')), Sorted(DefaultArchives()));
        EXPECT_EQ(ReadFile(box.configSys()), Merged('d', 1));
    }
}

// ---- Faults: CONFIG.SYS and CONFIG.VOK stay as they were ----------------------------

enum class Setup {
    None,
    NoConfigSys,
    ConfigSysIsAFolder,
    ConfigSysWithZeroByte,
    ConfigVokIsAFolder,
    ArchiveMissing,
    ArchiveIsAFolder
};

struct Fault {
    const char* name;
    Extractor extractor;
    Setup setup;
    // Whether check box 101 is on, so that CONFIG.SYS itself is to be updated, or off for a
    // proposal only.
    bool update;
    std::string steps;
};

// The files are there but the merge could not be written: the user is told.
const std::string kStartWithoutMerge =
    "click 102\n"
    "wait \"CONFIG.SYS not updated\" 60\n"
    "key Enter\n"
    "waitgone \"CONFIG.SYS not updated\"\n";

// Two windows have to go: first the message, which Enter dismisses, then the progress dialog
// behind it. Only then can Install Parameters be used again.
const std::string kFailedRun =
    "click 102\n"
    "wait \"Installation failed\" 60\n"
    "key Enter\n"
    "waitgone \"Installation failed\"\n"
    "waitgone \"Installing ...\"\n";

// The kit lacks an archive: the installation does not start.
const std::string kNotStarted =
    "click 102\n"
    "wait \"Archives missing\"\n"
    "key Enter\n"
    "waitgone \"Archives missing\"\n";

// Each case must end with status 4 and an unchanged boot drive. They differ in the message the
// steps wait for: a failed extraction, a merge that could not be written, or a start that was
// refused.
const Fault kFaults[] = {
    {"ExtractorEndsWithStatusTwo", Extractor::Failing, Setup::None, true, kFailedRun},
    {"ExtractorEndsWithStatusTwoInProposalMode", Extractor::Failing, Setup::None, false,
     kFailedRun},
    {"NoExtractorAtAll", Extractor::Missing, Setup::None, true, kFailedRun},
    {"NoConfigSys", Extractor::Recording, Setup::NoConfigSys, true, kStartWithoutMerge},
    {"ConfigSysIsAFolder", Extractor::Recording, Setup::ConfigSysIsAFolder, true,
     kStartWithoutMerge},
    {"ConfigSysIsAFolderInProposalMode", Extractor::Recording, Setup::ConfigSysIsAFolder, false,
     kStartWithoutMerge},
    {"ConfigSysHoldsAZeroByte", Extractor::Recording, Setup::ConfigSysWithZeroByte, true,
     kStartWithoutMerge},
    {"ConfigVokCannotBeWritten", Extractor::Recording, Setup::ConfigVokIsAFolder, true,
     kStartWithoutMerge},
    {"ArchiveMissing", Extractor::Recording, Setup::ArchiveMissing, true, kNotStarted},
    {"ArchiveIsAFolder", Extractor::Recording, Setup::ArchiveIsAFolder, false, kNotStarted},
};

// Must run before the test records the boot drive, since these changes belong to the state that
// has to survive.
void Prepare(const Sandbox& box, Setup setup) {
    switch (setup) {
        case Setup::None:
            break;
        case Setup::NoConfigSys:
            fs::remove(box.configSys());
            break;
        case Setup::ConfigSysIsAFolder:
            fs::remove(box.configSys());
            fs::create_directory(box.configSys());
            break;
        case Setup::ConfigSysWithZeroByte:
            // The length is given because a string built from the bare literal would end at the
            // zero byte. It counts FILES=2 as 7, then the zero, CR and LF: 10.
            WriteFile(box.configSys(), std::string(kConfigSys) + std::string("FILES=2\0\r\n", 10));
            break;
        case Setup::ConfigVokIsAFolder:
            // Nothing has to be removed first: a new sandbox has a CONFIG.SYS but no CONFIG.VOK.
            fs::create_directory(box.configVok());
            break;
        case Setup::ArchiveMissing:
            // An optional archive of the default selection is taken away here, and a required one
            // is replaced below; both must stop the start.
            fs::remove(box.kit + "/vokdbg.zip");
            break;
        case Setup::ArchiveIsAFolder:
            fs::remove(box.kit + "/vokcc.zip");
            fs::create_directory(box.kit + "/vokcc.zip");
            break;
    }
}

// Used as the number of runs in Calls: false becomes 0, so no extractor call is expected, and true
// becomes 1.
bool Started(Setup setup) {
    return setup != Setup::ArchiveMissing && setup != Setup::ArchiveIsAFolder;
}

// What the boot drive's folder holds: each name with its bytes, or "/" for a folder.
std::vector<std::string> BootDriveContent(const Sandbox& box) {
    std::vector<std::string> content;
    for (const auto& entry : fs::directory_iterator(box.drive('c'))) {
        std::string name = entry.path().filename().string();
        // The slash and the equals sign keep a folder apart from a file of the same name, so
        // replacing one by the other shows. Folders are not entered.
        content.push_back(entry.is_directory() ? name + "/" : name + "=" + ReadFile(entry.path()));
    }
    std::sort(content.begin(), content.end());
    return content;
}

void PrintTo(const Fault& c, std::ostream* os) {
    *os << c.name;
}

class Faults : public ::testing::TestWithParam<Fault> {};

// Compares the boot drive before and after a session that must fail. No drive is picked, so the
// extractor is expected to get the default, d.
TEST_P(Faults, LeaveTheBootDriveAsItWas) {
    const Fault& c = GetParam();
    Sandbox box;
    Prepare(box, c.setup);
    std::vector<std::string> before = BootDriveContent(box);
    // A folder's time stamp changes when an entry is made, renamed or removed, so even a temporary
    // file that was deleted again would be noticed.
    auto stamp = fs::last_write_time(box.drive('c'));
    // Set in both cases, so the test does not depend on how the box stands when the dialog opens.
    std::string mode = c.update ? "check 101 on\n" : "check 101 off\n";
    ProgramRun run = RunSession(box, c.extractor, kOpenInstall + mode + c.steps + kCloseAndExit);
    // A run without anyone watching must be able to tell.
    ASSERT_EQ(run.status, 4) << run.output;
    EXPECT_EQ(BootDriveContent(box), before);
    EXPECT_EQ(fs::last_write_time(box.drive('c')), stamp);
    // Without an extractor there is no log, although the installation did start; comparing would
    // expect twelve calls and find none.
    if (c.extractor != Extractor::Missing) {
        // With the failing extractor, too, all twelve calls are expected: the first failure does
        // not end the run, and the remaining archives are still tried.
        EXPECT_EQ(ExtractorCalls(box.kit), Calls(DefaultArchives(), "d:\\", Started(c.setup)));
    }
}

// An extractor that fails on its call number `failing` alone, beside a copy
// of the program.
void WriteFailingOnce(const Sandbox& box, int failing) {
    // The copy comes first because CopyOfProgram also creates the folder that the extractor is
    // written to.
    std::string extractor = fs::path(CopyOfProgram(box, VOKINST)).parent_path() / "unzip.exe";
    // The count is kept in a file in the working folder, so it goes on from one run to the next
    // within a session. No file yet counts as 0, which makes the first call number 1.
    WriteFile(extractor,
              "#!/bin/sh\nn=$(($(cat calls 2>/dev/null || echo 0) + 1))\n"
              "echo $n >calls\n[ $n -eq " +
                  std::to_string(failing) + " ] && exit 2\nexit 0\n");
    fs::permissions(extractor, fs::perms::owner_all);
}

struct Sequence {
    const char* name;
    int failing;  // the extractor call that fails
    std::string steps;
    // The exit status expected of the whole session, not of a single run.
    int status;
};

void PrintTo(const Sequence& c, std::ostream* os) {
    *os << c.name;
}

// The default selection is 12 archives: call 13 is the second run's first.
const Sequence kSequences[] = {
    {"FailedThenDone", 1, kFailedRun + kStart, 0},
    {"DoneThenFailed", 13, kStart + kFailedRun, 4},
};

class ExitStatus : public ::testing::TestWithParam<Sequence> {};

// The last installation of a run decides the exit status.
TEST_P(ExitStatus, FollowsTheLastInstallation) {
    const Sequence& c = GetParam();
    Sandbox box;
    WriteFailingOnce(box, c.failing);
    // Placed keeps the extractor just written; any of the recording kinds would replace it with a
    // fake that does not count.
    ProgramRun run = RunSession(box, Extractor::Placed,
                                kOpenInstall + "pick \"d\" in 105\n" + c.steps + kCloseAndExit);
    EXPECT_EQ(run.status, c.status) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Runs, ExitStatus, ::testing::ValuesIn(kSequences),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Sessions, Faults, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Killed while extracting ----------------------------------------------------------

TEST(KilledInstaller, LeavesNoExtractorRunning) {
    Sandbox box;
    std::string pidFile = box.kit + "/extractor.pid";
    std::string program = CopyOfProgram(box, VOKINST);
    std::string extractor = fs::path(program).parent_path() / "unzip.exe";
    // The process id is written under another name and then moved, so the test never reads a
    // half-written file. exec keeps the id, so it names the sleep, which lasts far longer than the
    // test waits.
    WriteFile(extractor,
              "#!/bin/sh\necho $$ > extractor.pid.new\n"
              "mv extractor.pid.new extractor.pid\nexec sleep 60\n");
    fs::permissions(extractor, fs::perms::owner_all);
    std::string scriptFile = box.kit + "/../session.txt";
    WriteFile(scriptFile, kOpenInstall + "pick \"d\" in 105\nclick 102\nwait \"Installing ...\"\n");
    std::vector<std::string> env = box.environment();
    env.insert(env.end(),
               {"PM_DRIVER=headless", "DISPLAY", "WAYLAND_DISPLAY", "PM_SCRIPT=" + scriptFile});
    // Returns while the program is still running, unlike RunSession; the test needs its process id
    // to kill it in the middle of the work.
    pid_t installer = StartProgram({program}, env, box.kit);

    // Up to 2000 pauses of 10 ms, about 20 seconds, and no longer than needed when the file
    // appears early.
    for (int tries = 0; tries < 2000 && !Exists(pidFile); tries++) {
        usleep(10 * 1000);
    }
    ASSERT_TRUE(Exists(pidFile)) << "the extractor never started";
    pid_t running = std::stoi(ReadFile(pidFile));
    // Proves that the extractor was alive before the kill. Had it ended by itself, the check below
    // would pass without showing anything.
    EXPECT_FALSE(EndsWithin(running, 0));
    // SIGKILL cannot be caught, so the installer gets no chance to stop the extractor with code of
    // its own at this point.
    kill(installer, SIGKILL);
    WaitForExit(installer);
    bool ended = EndsWithin(running, 5);
    EXPECT_TRUE(ended) << "the extractor outlived the installer";
    // Cleans up after a failure, so that the sleep does not run on behind the other tests.
    if (!ended) {
        kill(running, SIGKILL);
    }
}

// ---- Two installers on one boot drive --------------------------------------------------

std::string SessionOn(char drive) {
    return kOpenInstall + "pick \"" + std::string(1, drive) + "\" in 105\ncheck 101 on\n" + kStart +
           "waitgone \"Waiting for CONFIG.SYS\" 60\n" + kCloseAndExit;
}

// A kit folder with the recording extractor and a script for one drive.
std::string KitFor(const Sandbox& box, char drive) {
    // Each installer has its own working folder, so their scripts and their logs of extractor
    // calls do not mix.
    std::string kit = box.kit + "/../kit-" + std::string(1, drive);
    fs::create_directories(kit);
    // Only the fake extractor reads them; they must be there to start.
    for (const std::string& archive : DefaultArchives()) {
        WriteFile(kit + "/" + archive, "");
    }
    WriteFile(kit + "/session.txt", SessionOn(drive));
    return kit;
}

// Both installers run one copy of the program, with the recording extractor
// beside it.
std::string RecordingProgram(const Sandbox& box) {
    std::string program = CopyOfProgram(box, VOKINST);
    WriteFakeExtractor(fs::path(program).parent_path(), "0");
    return program;
}

// Starts without waiting, so that two installers can overlap; the caller must collect each with
// WaitForExit.
pid_t StartInstaller(const Sandbox& box, const std::string& program, const std::string& kit) {
    std::vector<std::string> env = box.environment();
    env.insert(env.end(), {"PM_DRIVER=headless", "DISPLAY", "WAYLAND_DISPLAY",
                           "PM_SCRIPT=" + kit + "/session.txt"});
    return StartProgram({program}, env, kit);
}

// Started together, each merges into what the other left: both merges are
// there every time, in either order, and CONFIG.VOK holds the first.
TEST(TwoInstallers, NeitherLosesItsMerge) {
    // How far the two overlap depends on timing, so one round proves little. Each round has a new
    // sandbox and begins with an unmerged CONFIG.SYS.
    const int kRounds = 20;
    for (int round = 0; round < kRounds; round++) {
        SCOPED_TRACE("round " + std::to_string(round));
        Sandbox box;
        std::string kitD = KitFor(box, 'd');
        std::string kitE = KitFor(box, 'e');
        std::string program = RecordingProgram(box);
        pid_t d = StartInstaller(box, program, kitD);
        pid_t e = StartInstaller(box, program, kitE);
        ASSERT_EQ(WaitForExit(d), 0);
        ASSERT_EQ(WaitForExit(e), 0);
        std::string sys = ReadFile(box.configSys());
        std::string vok = ReadFile(box.configVok());
        // If d came first, CONFIG.SYS has d's additions before e's and CONFIG.VOK has the text
        // that e found, which is d's merge alone. The other branch is the same with the letters
        // exchanged.
        if (sys == MergedInTurn("de")) {
            EXPECT_EQ(vok, Merged('d', 1));
        } else {
            ASSERT_EQ(sys, MergedInTurn("ed")) << "a merge was lost";
            EXPECT_EQ(vok, Merged('e', 1));
        }
    }
}

// Holds the lock that installers take on the boot drive's folder.
class HeldLock {
  public:
    explicit HeldLock(const std::string& folder)
        : fd_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        // Waits until the lock is granted. If the folder could not be opened, fd_ is -1 and this
        // expectation fails.
        EXPECT_EQ(flock(fd_, LOCK_EX), 0);
    }
    ~HeldLock() { Release(); }
    // Closing the only descriptor gives up the lock. The -1 makes a second call do nothing, so a
    // test may release early and the destructor can still follow.
    void Release() {
        if (fd_ >= 0) {
            close(fd_);
            fd_ = -1;
        }
    }

  private:
    int fd_;
};

// Waits up to 400 times 50 ms, 20 seconds. The last look decides, so a file that appears during
// the final pause still counts.
bool WaitForFile(const std::string& path) {
    for (int i = 0; i < 400 && !Exists(path); i++) {
        usleep(50000);
    }
    return Exists(path);
}

struct WaitCase {
    const char* name;
    const char* steps;  // once the dialog is there
    // Decides all three results: true expects status 0, a merged CONFIG.SYS and a CONFIG.VOK;
    // false expects status 4 and neither change.
    bool merged;
};

void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << c.name;
}

const WaitCase kWaitCases[] = {
    {"UntilTheOtherIsDone", "waitgone \"Waiting for CONFIG.SYS\" 60\n", true},
    {"GivenUp", "click 2\nwaitgone \"Waiting for CONFIG.SYS\"\n", false},
};

class WaitingInstaller : public ::testing::TestWithParam<WaitCase> {};

// While another installer holds CONFIG.SYS, a dialog says so; the merge
// follows once the other is done, or not at all when the user gives up.
TEST_P(WaitingInstaller, ShowsTheWaitAndMergesAfterIt) {
    const WaitCase& c = GetParam();
    Sandbox box;
    std::string shot = box.kit + "/../waiting.png";
    // Taken before the installer starts, so the installer is certain to find the folder locked
    // when it comes to merge.
    HeldLock other(box.drive('c'));
    // The screenshot is the signal between the two processes: once its file exists, the dialog is
    // known to be up, and the test can go on.
    std::string script = kOpenInstall + "pick \"d\" in 105\ncheck 101 on\n" + kStart +
                         "wait \"Waiting for CONFIG.SYS\" 20\n"
                         "screenshot " +
                         shot + " \"Waiting for CONFIG.SYS\"\n" + c.steps + kCloseAndExit;
    std::string program = CopyOfProgram(box, VOKINST);
    WriteFakeExtractor(fs::path(program).parent_path(), "0");
    WriteFile(box.kit + "/session.txt", script);
    std::vector<std::string> env = box.environment();
    env.insert(env.end(), {"PM_DRIVER=headless", "DISPLAY", "WAYLAND_DISPLAY",
                           "PM_SCRIPT=" + box.kit + "/session.txt"});
    pid_t installer = StartProgram({program}, env, box.kit);

    ASSERT_TRUE(WaitForFile(shot)) << "the dialog never showed";
    EXPECT_EQ(ReadFile(box.configSys()), kConfigSys);
    // In GivenUp the click on 2 has to come while the lock is still held; released at once, it
    // could let the merge through before the user gives up.
    usleep(200000);
    other.Release();
    ASSERT_EQ(WaitForExit(installer), c.merged ? 0 : 4);
    EXPECT_EQ(ReadFile(box.configSys()), c.merged ? Merged('d', 1) : kConfigSys);
    // Giving up leaves no trace: CONFIG.VOK is not there either, since it is written only along
    // with a merge.
    EXPECT_EQ(Exists(box.configVok()), c.merged);
}

INSTANTIATE_TEST_SUITE_P(Cases, WaitingInstaller, ::testing::ValuesIn(kWaitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Settings that stop the program at start-up ----------------------------------------

struct StartCase {
    const char* name;
    std::vector<std::string> env;  // "@" stands for the sandbox's drive C:
    // The whole output expected, without its line end; a second line or a different wording fails
    // the test.
    std::string line;
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

// The numbers sit at the limits. 4294968096 is 4294967296 + 800, so it would pass as 800 if it
// were cut to 32 bits; 63 and 5 are one step outside their ranges. Drive f fails because the
// sandbox maps only c, d and e.
const StartCase kStartCases[] = {
    {"BootDriveWithColon",
     {"PM_BOOTDRIVE=e:"},
     "PM_BOOTDRIVE=\"e:\" is not a drive letter, a to z"},
    {"BootDriveNotMapped", {"PM_BOOTDRIVE=f"}, "PM_BOOTDRIVE=f: drive F: is not in PM_DRIVES"},
    {"MalformedPair",
     {"PM_DRIVES=c=@;cc=/x"},
     "PM_DRIVES: \"cc=/x\" is not a drive letter, \"=\" and a folder"},
    {"RelativeFolder",
     {"PM_DRIVES=c=drives/c"},
     "PM_DRIVES: \"c=drives/c\" names a relative folder; drive folders are absolute paths"},
    {"DesktopThatWrapsAround",
     {"PM_DESKTOP=4294968096x600"},
     "PM_DESKTOP=\"4294968096x600\" is not WIDTHxHEIGHT, each 64 to 8192"},
    {"DesktopTooSmall",
     {"PM_DESKTOP=63x600"},
     "PM_DESKTOP=\"63x600\" is not WIDTHxHEIGHT, each 64 to 8192"},
    {"ScaleOutOfRange", {"PM_SCALE=5"}, "PM_SCALE=\"5\" is not a whole number from 1 to 4"},
    {"ScaleNotAWholeNumber", {"PM_SCALE=2x"}, "PM_SCALE=\"2x\" is not a whole number from 1 to 4"},
    // Both ways to a window are tried, and both reasons given.
    {"WaylandWithoutCompositor",
     {"PM_DRIVER", "PM_SCRIPT", "WAYLAND_DISPLAY=no-compositor", "XDG_RUNTIME_DIR=@"},
     "no display: cannot open the X display (no DISPLAY); and cannot open the display with SDL2 "
     "(no DISPLAY, WAYLAND_DISPLAY=no-compositor): wayland not available"},
    {"NoDisplay",
     {"PM_DRIVER", "PM_SCRIPT"},
     "no display: set DISPLAY, or PM_DRIVER=headless with a PM_SCRIPT"},
};

class StartUp : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartUp, EndsWithStatusTwoAndOneLine) {
    const StartCase& c = GetParam();
    Sandbox box;
    // A script that would end normally, so a program that wrongly accepts the setting ends with
    // another status instead of staying open.
    WriteFile(box.kit + "/session.txt", kOpenInstall + kCloseAndExit);
    std::vector<std::string> env = box.environment();
    env.insert(env.end(), {"PM_DRIVER=headless", "DISPLAY", "WAYLAND_DISPLAY",
                           "PM_SCRIPT=" + box.kit + "/session.txt"});
    // Added after the usual settings, so that a case can replace or remove them. Each entry is a
    // copy, which lets the first "@" be replaced without touching the table.
    for (std::string change : c.env) {
        size_t at = change.find('@');
        env.push_back(at == std::string::npos ? change : change.replace(at, 1, box.drive('c')));
    }
    ProgramRun run = RunProgram({VOKINST}, env, box.kit);
    // Differs from the 4 of a failed installation, so a caller can tell that the program did not
    // start at all.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, c.line + "\n");
    EXPECT_EQ(ReadFile(box.configSys()), kConfigSys);
}

INSTANTIATE_TEST_SUITE_P(Settings, StartUp, ::testing::ValuesIn(kStartCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
