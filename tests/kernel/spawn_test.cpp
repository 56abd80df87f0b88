/*
 * Starts programs through spawnl and judges each start by its return value and by a log the
 * program leaves. The fixture puts the log's path in RECORDER_LOG, which the started program
 * inherits. That program is either the recorder, whose log ReadRecords parses, or a shell script
 * that echoes one word there. Most tests call spawnl in the test process itself; two start the
 * spawner helper instead, because they need a caller in another folder or one that can be killed.
 * The recorder appends, so a test that spawns repeatedly and counts records removes the log before
 * each start.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pm/runtime.h"
#include "process.h"
#include "support.h"

using namespace kerneltest;

// POSIX leaves it to the program to declare environ. posix_spawn below needs it to hand on the
// variables the fixture has set.
extern char** environ;

namespace {

class SpawnTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Paths such as "./no-program" in the tests are resolved against this folder.
        cwd.emplace(folder.path());
        env.Set("RECORDER_LOG", log);
        // The recorder acts on the mere presence of RECORDER_SIGNAL, whatever its value, so these
        // variables are cleared rather than emptied. Values from the surrounding environment would
        // otherwise change its status or its record.
        env.Set("RECORDER_EXIT", std::nullopt);
        env.Set("RECORDER_SIGNAL", std::nullopt);
        env.Set("RECORDER_ENV", std::nullopt);
        env.Set("RECORDER_SLEEP", std::nullopt);
    }

    // spawnl with up to eight arguments after arg0; the rest stay NULL.
    static int Spawn(const char* path, const std::vector<std::string>& args) {
        // A null slot ends spawnl's list early, so three arguments give a vector of three. With
        // all nine slots filled, the nullptr at the end of the call ends it. Strings past the
        // ninth are dropped.
        const char* a[9] = {};
        for (size_t i = 0; i < args.size() && i < 9; ++i) {
            a[i] = args[i].c_str();
        }
        return spawnl(P_WAIT, path, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], nullptr);
    }

    static std::string Upper(std::string name) {
        for (char& c : name) {
            // toupper is undefined for negative values other than EOF, which a plain char above
            // 127 can be, hence the step through unsigned char.
            c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        }
        return name;
    }

    // The "#!" line lets exec start the file directly, and the mode gives it the execute
    // permission that exec demands.
    static void MakeScript(const std::string& path, const std::string& body) {
        WriteFile(path, "#!/bin/sh\n" + body + "\n");
        chmod(path.c_str(), 0755);
    }

    // Members are destroyed in reverse order: cwd puts the working directory back first, and
    // folder goes last. Keep folder declared first, since log is also built from it.
    TempDir folder;
    std::string log = folder / "log";
    ScopedEnv env;
    std::optional<ScopedCwd> cwd;
};

TEST_F(SpawnTest, PassesExactlyTheArgumentVectorWithNullInput) {
    // The second vector fills all nine slots. Its blanks, empty string, quotes and shell
    // characters would come out changed if a shell or a joined command line stood between caller
    // and program.
    const std::vector<std::vector<std::string>> vectors = {
        {"unzip.exe", "x.zip", "-d", "e:\\"},
        {"name", "two words", "", "\"quoted\"", "*", "$HOME", "a;b|c&", "`id`", "-"},
        {"only-arg0"},
    };
    for (const auto& argv : vectors) {
        SCOPED_TRACE(argv[0]);
        std::filesystem::remove(log);
        ASSERT_EQ(Spawn(RECORDER_NAME, argv), 0);
        std::vector<Record> records = ReadRecords(log);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].argv, argv);
        EXPECT_TRUE(records[0].stdinIsNull);
    }
}

TEST_F(SpawnTest, WaitReturnsTheExitStatus) {
    // 255 is the largest status a program can end with, and it must come back as 255, distinct
    // from the -1 of a failure.
    for (int status : {0, 1, 3, 42, 255}) {
        env.Set("RECORDER_EXIT", std::to_string(status));
        EXPECT_EQ(Spawn(RECORDER_NAME, {"recorder"}), status);
    }
}

// Signal n is bit n - 1. With SIGUSR2 as 12, a mask of 0x800 shifted right by 11 leaves 1.
bool HasSignal(unsigned long long mask, int sig) {
    return (mask >> (sig - 1)) & 1;
}

// The caller blocks, ignores and catches signals of its own: the program
// starts with nothing blocked and the ignored signal still ignored, and the
// caller's thread gets its mask back.
TEST_F(SpawnTest, ProgramStartsWithNothingBlockedAndTheCallersMaskIsKept) {
    struct sigaction ignore {
    }, caught{}, oldUsr1, oldUsr2;
    // An ignored signal stays ignored across exec, while a caught one goes back to its default, as
    // the handler's code is gone. That is why SIGUSR2 is expected in the ignored mask and SIGUSR1
    // is not.
    ignore.sa_handler = SIG_IGN;
    caught.sa_handler = [](int) {};
    sigaction(SIGUSR2, &ignore, &oldUsr2);
    sigaction(SIGUSR1, &caught, &oldUsr1);
    sigset_t term, before, after;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &term, &before);
    int status = Spawn(RECORDER_NAME, {"recorder"});
    // One call both restores the old mask and stores in after the mask as spawnl left it. The
    // handlers are put back before any ASSERT can leave the test early.
    pthread_sigmask(SIG_SETMASK, &before, &after);
    sigaction(SIGUSR1, &oldUsr1, nullptr);
    sigaction(SIGUSR2, &oldUsr2, nullptr);

    EXPECT_EQ(status, 0);
    std::vector<Record> records = ReadRecords(log);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].blockedSignals, 0u);
    EXPECT_TRUE(HasSignal(records[0].ignoredSignals, SIGUSR2));
    EXPECT_FALSE(HasSignal(records[0].ignoredSignals, SIGUSR1));
    // SIGTERM still blocked shows the caller's mask survived; SIGINT absent shows that no further
    // block was left behind.
    EXPECT_TRUE(sigismember(&after, SIGTERM));
    EXPECT_FALSE(sigismember(&after, SIGINT));
}

// The recorder closes its log before it kills itself, so one full record is there although spawnl
// reports -1.
TEST_F(SpawnTest, ProgramEndedByASignalGivesMinusOne) {
    env.Set("RECORDER_SIGNAL", "1");
    EXPECT_EQ(Spawn(RECORDER_NAME, {"recorder"}), -1);
    EXPECT_EQ(ReadRecords(log).size(), 1u);
}

// Whether the process has gone altogether, waiting up to five seconds.
bool Vanishes(int pid) {
    // 500 turns of 10 milliseconds make the five seconds. A zombie keeps its folder in /proc, so
    // the folder's absence proves the process was reaped and not merely ended.
    for (int i = 0; i < 500; ++i) {
        if (!PathExists("/proc/" + std::to_string(pid))) {
            return true;
        }
        usleep(10000);
    }
    return false;
}

TEST_F(SpawnTest, NoWaitReturnsTheProcessIdAndReapsIt) {
    int pid = spawnl(P_NOWAIT, RECORDER_NAME, "recorder", nullptr);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(Vanishes(pid)) << "left as a zombie";
    EXPECT_EQ(ReadRecords(log).size(), 1u);
}

TEST_F(SpawnTest, BareNameIsFoundBesideTheRunningProgram) {
    // Makes sure the current folder cannot be what supplies the recorder.
    ASSERT_FALSE(PathExists(folder / RECORDER_NAME));
    EXPECT_EQ(Spawn(RECORDER_NAME, {"beside"}), 0);
    ASSERT_EQ(ReadRecords(log).size(), 1u);
    EXPECT_EQ(ReadRecords(log)[0].argv, std::vector<std::string>{"beside"});
}

// Each placed script echoes the name of its own folder, so the log tells which of several copies
// ran.
struct LookupCase {
    std::vector<std::pair<const char*, const char*>> placed;  // folder, file name
    const char* asked;
    const char* found;  // the folder whose program ran, or "" for none
};

// An installed tree: prefix/bin/spawner, started from the folder "work",
// and programs there, beside it and in prefix/libexec/spawner/. The folder
// it is started in holds the files it works on, never its programs.
TEST_F(SpawnTest, BareNameIsLookedForInTheOwnAndLibexecFoldersIgnoringCase) {
    // The first case has a copy in all three folders and the one beside the spawner wins; without
    // that one, libexec wins. The cases with "" have copies only in places that must not be
    // searched.
    const LookupCase cases[] = {
        {{{"work", "tool.exe"}, {"prefix/bin", "tool.exe"}, {"prefix/libexec/spawner", "tool.exe"}},
         "tool.exe",
         "prefix/bin"},
        {{{"work", "tool.exe"}, {"prefix/libexec/spawner", "tool.exe"}},
         "tool.exe",
         "prefix/libexec/spawner"},
        {{{"prefix/libexec/spawner", "tool.exe"}}, "tool.exe", "prefix/libexec/spawner"},
        {{{"prefix/bin", "Tool.Exe"}}, "TOOL.EXE", "prefix/bin"},
        {{{"prefix/libexec/spawner", "tool.exe"}}, "Tool.exe", "prefix/libexec/spawner"},
        {{{"work", "tool.exe"}}, "tool.exe", ""},
        {{{"work", "UNZIP.EXE"}}, "unzip.exe", ""},
        {{{"prefix/libexec/other", "tool.exe"}}, "tool.exe", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked + std::string(" found in ") + c.found);
        TempDir tree;
        for (const char* sub : {"work", "prefix/bin"}) {
            MakeFolders(tree / sub);
        }
        // The lookup goes by where the running program lies, so the spawner is copied into the
        // tree instead of being started from its own folder.
        std::filesystem::copy_file(SPAWNER, tree / "prefix/bin/spawner");
        for (const auto& [where, name] : c.placed) {
            MakeFolders(tree / where);
            MakeScript(tree / where + "/" + name,
                       std::string("echo ") + where + " > \"$RECORDER_LOG\"");
        }
        ScopedCwd inWork(tree / "work");
        std::filesystem::remove(log);
        // The namespace is spelled out because testing::Test has a member Run that would hide this
        // one.
        int status = kerneltest::Run({tree / "prefix/bin/spawner", c.asked}).status;
        if (*c.found) {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(ReadFile(log), std::string(c.found) + "\n");
        } else {
            // The spawner turns spawnl's -1 into 255. The missing log shows that no copy ran at
            // all.
            EXPECT_EQ(status, 255);
            EXPECT_FALSE(PathExists(log));
        }
    }
}

// The caller is killed while its program runs: the program dies with it.
TEST_F(SpawnTest, WaitedForProgramDiesWithItsCaller) {
    // Long enough that the program cannot end by itself during the waits below.
    env.Set("RECORDER_SLEEP", "60");
    int caller = -1;
    {
        std::vector<char*> argv{const_cast<char*>(SPAWNER), const_cast<char*>(RECORDER_NAME),
                                nullptr};
        ASSERT_EQ(posix_spawn(&caller, SPAWNER, nullptr, nullptr, argv.data(), environ), 0);
    }
    // The program is a grandchild of this test, so its process id is learnt from its record,
    // polled for up to about five seconds.
    int program = 0;
    for (int i = 0; i < 500 && program == 0; ++i) {
        std::vector<Record> records = ReadRecords(log);
        program = records.empty() ? 0 : records[0].pid;
        usleep(10000);
    }
    ASSERT_GT(program, 0) << "the program never started";
    // Without this check, a program that had already ended would pass for one that died with its
    // caller.
    EXPECT_FALSE(EndsWithin(program, 0));
    // SIGKILL cannot be caught, so the caller gets no chance to end the program itself.
    kill(caller, SIGKILL);
    waitpid(caller, nullptr, 0);
    bool ended = EndsWithin(program, 5);
    EXPECT_TRUE(ended) << "the program outlived its caller";
    if (!ended) {
        // Keeps a failed test from leaving the sleeper behind.
        kill(program, SIGKILL);
    }
}

// A program of the same name in the current folder, as a kit might carry
// one, is passed over for the one beside the running program.
TEST_F(SpawnTest, CurrentFolderIsNeverLookedIn) {
    // Lookup ignores case, so the decoy is tried under the exact name and in upper case, one at a
    // time.
    for (std::string name : {std::string(RECORDER_NAME), Upper(RECORDER_NAME)}) {
        SCOPED_TRACE(name);
        MakeScript(folder / name, "echo current > \"$RECORDER_LOG\"");
        std::filesystem::remove(log);
        EXPECT_EQ(Spawn(RECORDER_NAME, {"beside"}), 0);
        ASSERT_EQ(ReadRecords(log).size(), 1u) << ReadFile(log);
        EXPECT_EQ(ReadRecords(log)[0].argv, std::vector<std::string>{"beside"});
        std::filesystem::remove(folder / name);
    }
}

// The libexec folder of this test program, read for the name once and kept
// while it stays unchanged (its time stamp set decades back); each change
// is noticed.
TEST_F(SpawnTest, AFolderReadForANameIsReadAgainOnceItChanges) {
    std::string own = std::filesystem::read_symlink("/proc/self/exe");
    // For a test program /x/bin/t this gives /x/bin/../libexec/t.
    std::string libexec = std::filesystem::path(own).parent_path() / ".." / "libexec" /
                          std::filesystem::path(own).filename();
    MakeFolders(libexec);
    const timespec longAgo[2] = {{946728000, 0}, {946728000, 0}};
    // A failed ASSERT returns from this lambda alone, not from the test.
    auto age = [&] { ASSERT_EQ(utimensat(AT_FDCWD, libexec.c_str(), longAgo, 0), 0); };
    struct Step {
        std::function<void()> change;
        int status;
        const char* ran;
    };
    // The steps build on each other and must keep their order. Adding, renaming or removing a file
    // renews the folder's time stamp, which the age steps set back.
    const Step steps[] = {
        {age, -1, ""},
        {[&] { MakeScript(libexec + "/LOOKUP-TOOL", "echo upper > \"$RECORDER_LOG\""); }, 0,
         "upper"},
        {age, 0, "upper"},
        {[&] { std::filesystem::rename(libexec + "/LOOKUP-TOOL", libexec + "/Lookup-Tool"); }, 0,
         "upper"},
        {[&] {
             std::filesystem::remove(libexec + "/Lookup-Tool");
             MakeScript(libexec + "/lookup-TOOL", "echo mixed > \"$RECORDER_LOG\"");
         },
         0, "mixed"},
        {[&] { std::filesystem::remove(libexec + "/lookup-TOOL"); }, -1, ""},
    };
    int number = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("step " + std::to_string(++number));
        step.change();
        std::filesystem::remove(log);
        EXPECT_EQ(Spawn("lookup-tool", {"lookup-tool"}), step.status);
        // Where nothing should run, both sides are empty strings and the log is not read.
        EXPECT_EQ(*step.ran ? ReadFile(log) : "", *step.ran ? step.ran + std::string("\n") : "");
    }
    // This folder lies outside the temporary one, so it is removed here.
    std::filesystem::remove_all(libexec);
}

TEST_F(SpawnTest, BareNameIsNeverLookedForThroughPath) {
    MakeFolders(folder / "bin");
    MakeScript(folder / "bin/only-on-path", "echo ran > \"$RECORDER_LOG\"");
    // echo is built into the shell, so the script would still write its log with this PATH if it
    // were found.
    env.Set("PATH", folder / "bin");
    EXPECT_EQ(Spawn("only-on-path", {"only-on-path"}), -1);
    EXPECT_FALSE(PathExists(log));
}

// "no-program" may be run but is neither a script nor a program: only the
// exec itself fails.
TEST_F(SpawnTest, MissingOrUnrunnableProgramGivesMinusOne) {
    WriteFile(folder / "not-executable", "#!/bin/sh\necho ran > \"$RECORDER_LOG\"\n");
    WriteFile(folder / "no-program", "echo ran > \"$RECORDER_LOG\"\n");
    chmod((folder / "no-program").c_str(), 0755);
    for (const char* path : {"no-such-program", "./no-such-program", "./not-executable",
                             "/nonexistent/program", "./no-program"}) {
        EXPECT_EQ(Spawn(path, {"x"}), -1) << path;
    }
    // A shell would run "no-program" as a script despite its missing "#!" line; the absent log
    // shows that no such fallback took place.
    EXPECT_FALSE(PathExists(log));
}

TEST_F(SpawnTest, DrivePathsNameProgramsInTheDriveFolder) {
    MakeFolders(folder / "drive/Bin");
    MakeScript(folder / "drive/Bin/tool", "echo drive > \"$RECORDER_LOG\"");
    env.Set("PM_DRIVES", "t=" + (folder / "drive"));
    // Drive letter, folder and file name each differ in case from what is there: t, Bin and tool.
    EXPECT_EQ(Spawn("T:\\BIN\\TOOL", {"tool"}), 0);
    EXPECT_EQ(ReadFile(log), "drive\n");
}

}  // namespace
