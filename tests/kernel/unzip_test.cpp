#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support.h"

using namespace kerneltest;

namespace {

// Drive D: holds the archives and is the start folder; E: is the target.
class UnzipExeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MakeFolders(kits);
        MakeFolders(target);
        env.Set("PM_DRIVES", "d=" + kits + ";e=" + target);
        for (const char* name : {"PM_UNZIP", "UNZIP", "UNZIPOPT", "ZIPINFO", "ZIPINFOOPT"}) {
            env.Set(name, std::nullopt);
        }
        cwd.emplace(kits);
    }

    static RunResult UnzipExe(const std::vector<std::string>& args) {
        std::vector<std::string> argv{UNZIP_EXE};
        argv.insert(argv.end(), args.begin(), args.end());
        return kerneltest::Run(argv);
    }

    static size_t LineCount(const std::string& text) {
        return std::count(text.begin(), text.end(), '\n');
    }

    TempDir root;
    std::string kits = root / "kits";
    std::string target = root / "target";
    ScopedEnv env;
    std::optional<ScopedCwd> cwd;
};

const std::vector<ZipEntry> kKit = {{"bin/tool.txt", "tool"}, {"readme.txt", "read me"}};

struct MappingCase {
    const char* archiveArg;
    const char* folderArg;
    const char* landsIn;  // below the target drive's folder
};

TEST_F(UnzipExeTest, MapsDrivePathsOfTheArchiveAndTheTarget) {
    MakeZip(kits + "/Kit.zip", kKit);
    const MappingCase cases[] = {
        {"Kit.zip", "e:\\", ""},
        {"kit.zip", "E:\\vok", "/vok"},
        {"D:\\KIT.ZIP", "e:/Deeper", "/Deeper"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archiveArg);
        RunResult result = UnzipExe({c.archiveArg, "-d", c.folderArg});
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(ReadFile(target + c.landsIn + "/bin/tool.txt"), "tool");
        EXPECT_EQ(ReadFile(target + c.landsIn + "/readme.txt"), "read me");
    }
}

TEST_F(UnzipExeTest, ReplacesExistingFilesWithoutAsking) {
    MakeZip(kits + "/kit.zip", kKit);
    WriteFile(target + "/readme.txt", "old");
    RunResult result = UnzipExe({"kit.zip", "-d", "e:\\"});
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(ReadFile(target + "/readme.txt"), "read me");
}

TEST_F(UnzipExeTest, ArchiveNameIsNotAWildcardPattern) {
    MakeZip(kits + "/a[1].zip", {{"wanted.txt", "w"}});
    MakeZip(kits + "/a1.zip", {{"other.txt", "o"}});
    RunResult result = UnzipExe({"a[1].zip", "-d", "e:\\"});
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(TreeBelow(target), std::vector<std::string>{"wanted.txt"});
}

// A valid archive whose stored data no longer matches its checksum.
std::string DamagedCopy(const std::string& archive) {
    std::string bytes = ReadFile(archive);
    size_t data = bytes.find("read me");
    bytes[data] ^= 0x20;
    return bytes;
}

TEST_F(UnzipExeTest, PassesTheHostUnzipStatusOn) {
    MakeZip(kits + "/good.zip", kKit);
    WriteFile(kits + "/damaged.zip", DamagedCopy(kits + "/good.zip"));
    WriteFile(kits + "/garbage.zip", "this is not an archive");
    MakeZip(kits + "/empty.zip", {});
    for (const char* archive : {"good.zip", "damaged.zip", "garbage.zip", "empty.zip"}) {
        SCOPED_TRACE(archive);
        TempDir direct;
        int expected = kerneltest::Run({"/usr/bin/unzip", "-o", "-qq", kits + "/" + archive, "-d",
                                        direct.path()})
                           .status;
        EXPECT_EQ(UnzipExe({archive, "-d", "e:\\"}).status, expected);
    }
}

struct UnsafeCase {
    const char* label;
    ZipEntry entry;
};

TEST_F(UnzipExeTest, RefusesUnsafeArchivesBeforeWritingAnything) {
    const UnsafeCase cases[] = {
        {"parent", {"../x", "escaped"}},
        {"nested parent", {"a/../../x", "escaped"}},
        {"backslash parent", {"..\\x", "escaped"}},
        {"absolute", {root / "x", "escaped"}},
        {"drive letter", {"c:\\x", "escaped"}},
        {"symbolic link", {"link", root.path(), true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        MakeZip(kits + "/unsafe.zip", {{"first.txt", "first"}, c.entry});
        RunResult result = UnzipExe({"unsafe.zip", "-d", "e:\\"});
        EXPECT_EQ(result.status, 11);
        EXPECT_EQ(LineCount(result.errors), 1u) << result.errors;
        EXPECT_NE(result.errors.find("unsafe.zip"), std::string::npos) << result.errors;
        EXPECT_TRUE(TreeBelow(target).empty());
        EXPECT_FALSE(PathExists(root / "x"));
    }
}

TEST_F(UnzipExeTest, HostUnzipNeverSeesUnzipOptionsFromTheEnvironment) {
    env.Set("PM_UNZIP", RECORDER);
    env.Set("RECORDER_LOG", root / "log");
    env.Set("RECORDER_ENV", "UNZIP,UNZIPOPT,ZIPINFO,ZIPINFOOPT");
    for (const char* name : {"UNZIP", "UNZIPOPT", "ZIPINFO", "ZIPINFOOPT"}) {
        env.Set(name, "-:");
    }
    MakeZip(kits + "/kit.zip", kKit);
    ASSERT_EQ(UnzipExe({"kit.zip", "-d", "e:\\"}).status, 0);

    std::vector<Record> runs = ReadRecords(root / "log");
    ASSERT_FALSE(runs.empty());
    for (const Record& run : runs) {
        EXPECT_TRUE(run.stdinIsNull);
        for (const auto& [name, value] : run.env) {
            EXPECT_FALSE(value) << name << "=" << *value;
        }
    }
    const std::vector<std::string>& extract = runs.back().argv;
    ASSERT_EQ(extract.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(extract.begin() + 1, extract.begin() + 3),
              (std::vector<std::string>{"-o", "-qq"}));
    EXPECT_EQ(std::vector<std::string>(extract.begin() + 4, extract.end()),
              (std::vector<std::string>{"-d", target}));
}

TEST_F(UnzipExeTest, HostUnzipRunsOnlyToExtractACheckedArchive) {
    env.Set("PM_UNZIP", RECORDER);
    env.Set("RECORDER_LOG", root / "log");
    env.Set("RECORDER_EXIT", "7");
    MakeZip(kits + "/unsafe.zip", {{"first.txt", "first"}, {"link", root.path(), true}});
    EXPECT_EQ(UnzipExe({"unsafe.zip", "-d", "e:\\"}).status, 11);
    EXPECT_FALSE(PathExists(root / "log"));

    MakeZip(kits + "/kit.zip", kKit);
    EXPECT_EQ(UnzipExe({"kit.zip", "-d", "e:\\"}).status, 7);
    std::vector<Record> runs = ReadRecords(root / "log");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].argv[1], "-o");
}

TEST_F(UnzipExeTest, UnzipOptionInTheEnvironmentDoesNotChangeExtraction) {
    env.Set("UNZIP", "-j");  // would drop the folders of the entries
    MakeZip(kits + "/kit.zip", kKit);
    ASSERT_EQ(UnzipExe({"kit.zip", "-d", "e:\\"}).status, 0);
    EXPECT_EQ(ReadFile(target + "/bin/tool.txt"), "tool");
}

TEST_F(UnzipExeTest, MissingHostUnzipGives127) {
    env.Set("PM_UNZIP", root / "nowhere/unzip");
    MakeZip(kits + "/kit.zip", kKit);
    RunResult result = UnzipExe({"kit.zip", "-d", "e:\\"});
    EXPECT_EQ(result.status, 127);
    EXPECT_EQ(LineCount(result.errors), 1u) << result.errors;
    EXPECT_NE(result.errors.find("unzip"), std::string::npos);
    EXPECT_TRUE(TreeBelow(target).empty());
}

TEST_F(UnzipExeTest, RejectsOtherCommandLines) {
    MakeZip(kits + "/kit.zip", kKit);
    const std::vector<std::vector<std::string>> lines = {
        {},
        {"kit.zip"},
        {"kit.zip", "-d"},
        {"kit.zip", "-x", "e:\\"},
        {"-d", "e:\\", "kit.zip"},
        {"kit.zip", "-d", "e:\\", "extra"},
        {"kit.zip", "-d", "q:\\"},             // no such drive
        {"kit.zip", "-d", "e:\\..\\outside"},  // leaves the drive
    };
    for (const auto& args : lines) {
        RunResult result = UnzipExe(args);
        EXPECT_EQ(result.status, 10) << testing::PrintToString(args);
        EXPECT_EQ(LineCount(result.errors), 1u) << result.errors;
    }
    EXPECT_TRUE(TreeBelow(target).empty());
    EXPECT_FALSE(PathExists(root / "outside"));
}

TEST_F(UnzipExeTest, MissingArchiveIsReported) {
    RunResult result = UnzipExe({"absent.zip", "-d", "e:\\"});
    EXPECT_EQ(result.status, 9);
    EXPECT_NE(result.errors.find("absent.zip"), std::string::npos);
}

}  // namespace
