#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pm/runtime.h"
#include "support.h"

using namespace kerneltest;

namespace {

class SpawnTest : public ::testing::Test {
  protected:
    void SetUp() override {
        cwd.emplace(folder.path());
        env.Set("RECORDER_LOG", log);
        env.Set("RECORDER_EXIT", std::nullopt);
        env.Set("RECORDER_SIGNAL", std::nullopt);
        env.Set("RECORDER_ENV", std::nullopt);
    }

    // spawnl with up to eight arguments after arg0; the rest stay NULL.
    static int Spawn(const char* path, const std::vector<std::string>& args) {
        const char* a[9] = {};
        for (size_t i = 0; i < args.size() && i < 9; ++i) {
            a[i] = args[i].c_str();
        }
        return spawnl(P_WAIT, path, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], nullptr);
    }

    static void MakeScript(const std::string& path, const std::string& body) {
        WriteFile(path, "#!/bin/sh\n" + body + "\n");
        chmod(path.c_str(), 0755);
    }

    TempDir folder;
    std::string log = folder / "log";
    ScopedEnv env;
    std::optional<ScopedCwd> cwd;
};

TEST_F(SpawnTest, PassesExactlyTheArgumentVectorWithNullInput) {
    const std::vector<std::vector<std::string>> vectors = {
        {"unzip.exe", "x.zip", "-d", "e:\\"},
        {"name", "two words", "", "\"quoted\"", "*", "$HOME", "a;b|c&", "`id`", "-"},
        {"only-arg0"},
    };
    for (const auto& argv : vectors) {
        SCOPED_TRACE(argv[0]);
        std::filesystem::remove(log);
        ASSERT_EQ(Spawn(RECORDER, argv), 0);
        std::vector<Record> records = ReadRecords(log);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].argv, argv);
        EXPECT_TRUE(records[0].stdinIsNull);
    }
}

TEST_F(SpawnTest, WaitReturnsTheExitStatus) {
    for (int status : {0, 1, 3, 42, 255}) {
        env.Set("RECORDER_EXIT", std::to_string(status));
        EXPECT_EQ(Spawn(RECORDER, {"recorder"}), status);
    }
}

TEST_F(SpawnTest, ProgramEndedByASignalGivesMinusOne) {
    env.Set("RECORDER_SIGNAL", "1");
    EXPECT_EQ(Spawn(RECORDER, {"recorder"}), -1);
    EXPECT_EQ(ReadRecords(log).size(), 1u);
}

TEST_F(SpawnTest, NoWaitReturnsTheProcessId) {
    int pid = spawnl(P_NOWAIT, RECORDER, "recorder", nullptr);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(ReadRecords(log).size(), 1u);
}

TEST_F(SpawnTest, BareNameIsFoundBesideTheRunningProgram) {
    ASSERT_FALSE(PathExists(folder / RECORDER_NAME));
    EXPECT_EQ(Spawn(RECORDER_NAME, {"beside"}), 0);
    ASSERT_EQ(ReadRecords(log).size(), 1u);
    EXPECT_EQ(ReadRecords(log)[0].argv, std::vector<std::string>{"beside"});
}

TEST_F(SpawnTest, CurrentFolderComesBeforeTheProgramsFolder) {
    MakeScript(folder / RECORDER_NAME, "echo current > \"$RECORDER_LOG\"");
    EXPECT_EQ(Spawn(RECORDER_NAME, {"x"}), 0);
    EXPECT_EQ(ReadFile(log), "current\n");
}

TEST_F(SpawnTest, BareNameIsNeverLookedForThroughPath) {
    MakeFolders(folder / "bin");
    MakeScript(folder / "bin/only-on-path", "echo ran > \"$RECORDER_LOG\"");
    env.Set("PATH", folder / "bin");
    EXPECT_EQ(Spawn("only-on-path", {"only-on-path"}), -1);
    EXPECT_FALSE(PathExists(log));
}

TEST_F(SpawnTest, MissingOrUnrunnableProgramGivesMinusOne) {
    WriteFile(folder / "not-executable", "#!/bin/sh\necho ran > \"$RECORDER_LOG\"\n");
    for (const char* path :
         {"no-such-program", "./no-such-program", "not-executable", "/nonexistent/program"}) {
        EXPECT_EQ(Spawn(path, {"x"}), -1) << path;
    }
    EXPECT_FALSE(PathExists(log));
}

TEST_F(SpawnTest, DrivePathsNameProgramsInTheDriveFolder) {
    MakeFolders(folder / "drive/Bin");
    MakeScript(folder / "drive/Bin/tool", "echo drive > \"$RECORDER_LOG\"");
    env.Set("PM_DRIVES", "t=" + (folder / "drive"));
    EXPECT_EQ(Spawn("T:\\BIN\\TOOL", {"tool"}), 0);
    EXPECT_EQ(ReadFile(log), "drive\n");
}

}  // namespace
