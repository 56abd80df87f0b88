/*
 * Checks how DosQueryHostPath turns drive-style paths into host paths, using a real folder tree
 * that the fixture builds anew for each test. The fixture maps drive E to the tree's "e" folder
 * through PM_DRIVES and makes that folder current, so rooted and relative paths both have known
 * answers. Tables of cases then compare the return code and the buffer. A marker word placed in
 * the buffer beforehand shows that a refused path writes nothing.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pm/dos.h"
#include "support.h"

using namespace kerneltest;

namespace {

class HostPathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MakeFolders(root / "e/Kit/Bin");
        WriteFile(root / "e/Kit/Bin/Tool.EXE", "");
        WriteFile(root / "e/CONFIG.SYS", "");
        // This name and the next differ only in case, so the tree needs a case-sensitive file
        // system.
        WriteFile(root / "e/readme", "");
        WriteFile(root / "e/README", "");
        env.Set("PM_DRIVES", "e=" + (root / "e"));
        cwd.emplace(root / "e");
    }

    TempDir root;
    ScopedEnv env;
    // Declared after root and therefore destroyed before it. It is optional because the folder
    // exists only once SetUp has made it.
    std::optional<ScopedCwd> cwd;
};

struct MappedCase {
    const char* drivePath;
    std::string expected;  // below the drive's folder; "" for the folder itself
};

TEST_F(HostPathTest, DrivePathsMapIntoTheDriveFolderIgnoringCase) {
    const MappedCase cases[] = {
        {"E:\\config.sys", "/CONFIG.SYS"},
        {"e:/kit/bin/tool.exe", "/Kit/Bin/Tool.EXE"},
        {"e:\\KIT/bin\\TOOL.exe", "/Kit/Bin/Tool.EXE"},
        {"e:\\kit\\New\\File.Txt", "/Kit/New/File.Txt"},  // new names keep their case
        {"e:\\kit\\..\\config.sys", "/CONFIG.SYS"},
        {"e:\\.\\kit\\\\bin\\", "/Kit/Bin"},
        {"e:\\", ""},
        {"e:", ""},
        {"e:\\readme", "/readme"},  // an exact name wins over a case match
        {"e:\\README", "/README"},
    };
    for (const auto& c : cases) {
        char host[4096] = "";
        EXPECT_EQ(DosQueryHostPath(c.drivePath, host, sizeof host), NO_ERROR) << c.drivePath;
        // The slash binds tighter than the plus, so expected is appended as plain text:
        // "/CONFIG.SYS" gives root/e/CONFIG.SYS, and "" gives the folder with no trailing slash.
        EXPECT_EQ(host, root / "e" + c.expected) << c.drivePath;
    }
}

// The start folder is E:'s root: relative paths stay relative to it, rooted
// ones are on the current drive, E:.
TEST_F(HostPathTest, PathsWithoutDriveStayOnTheCurrentDrive) {
    // Here expected is the whole result, not a part below the drive's folder.
    const MappedCase cases[] = {
        {"x.zip", "x.zip"},
        {"sub\\x.zip", "sub/x.zip"},
        {"kit\\BIN\\tool.exe", "Kit/Bin/Tool.EXE"},
        {"kit\\..\\readme", "readme"},
        {"", "."},
        {"\\config.sys", root / "e/CONFIG.SYS"},
        {"/kit/bin", root / "e/Kit/Bin"},
        {"\\", root / "e"},
    };
    for (const auto& c : cases) {
        char host[4096] = "";
        EXPECT_EQ(DosQueryHostPath(c.drivePath, host, sizeof host), NO_ERROR) << c.drivePath;
        EXPECT_EQ(host, c.expected) << c.drivePath;
    }
}

// From a folder inside a drive, ".." climbs up to the drive's root.
TEST_F(HostPathTest, RelativePathsClimbOnlyWithinTheDrive) {
    ScopedCwd inKit(root / "e/Kit/Bin");
    const MappedCase cases[] = {
        {"..\\..\\config.sys", "../../CONFIG.SYS"},
        {"..\\bin\\tool.exe", "../Bin/Tool.EXE"},
    };
    for (const auto& c : cases) {
        char host[4096] = "";
        EXPECT_EQ(DosQueryHostPath(c.drivePath, host, sizeof host), NO_ERROR) << c.drivePath;
        EXPECT_EQ(host, c.expected) << c.drivePath;
    }
    // From Kit/Bin two steps up reach the drive's root, so the third ".." is the first to leave
    // it.
    char host[4096] = "untouched";
    EXPECT_EQ(DosQueryHostPath("..\\..\\..\\x", host, sizeof host), ERROR_ACCESS_DENIED);
    EXPECT_STREQ(host, "untouched");
}

// A start folder outside every drive is as far as ".." goes.
TEST_F(HostPathTest, StartFolderOutsideTheDrivesIsTheLimit) {
    MakeFolders(root / "kit/sub");
    ScopedCwd inKit(root / "kit/sub");
    char host[4096] = "";
    // The path would end in the start folder again, but its first step already climbs above the
    // limit.
    EXPECT_EQ(DosQueryHostPath("..\\sub\\x.zip", host, sizeof host), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DosQueryHostPath("x.zip", host, sizeof host), NO_ERROR);
    EXPECT_STREQ(host, "x.zip");
}

struct RefusedCase {
    const char* drivePath;
    APIRET expected;
};

TEST_F(HostPathTest, RefusesPathsLeavingTheDriveAndUnmappedDrives) {
    // Depth counts at every step, not just at the end: "e:/kit/../../e/config.sys" goes to 1, 0,
    // then -1, and is refused although it names a file inside the drive. A "." leaves the depth
    // alone.
    const RefusedCase cases[] = {
        {"e:\\..", ERROR_ACCESS_DENIED},
        {"e:\\..\\x", ERROR_ACCESS_DENIED},
        {"e:/kit/../../e/config.sys", ERROR_ACCESS_DENIED},
        {"e:\\.\\kit\\.\\..\\..", ERROR_ACCESS_DENIED},
        {"e:..\\x", ERROR_ACCESS_DENIED},
        {"\\..\\x", ERROR_ACCESS_DENIED},
        {"/../..", ERROR_ACCESS_DENIED},
        {"..\\x", ERROR_ACCESS_DENIED},
        {"f:\\config.sys", ERROR_INVALID_DRIVE},
    };
    for (const auto& c : cases) {
        char host[4096] = "untouched";
        EXPECT_EQ(DosQueryHostPath(c.drivePath, host, sizeof host), c.expected) << c.drivePath;
        EXPECT_STREQ(host, "untouched") << c.drivePath;
    }
}

TEST_F(HostPathTest, RefusesABufferTooSmallForTheResult) {
    std::string expected = root / "e/CONFIG.SYS";
    // One byte more than the text, for the terminator. Both sizes passed below stay within this
    // storage; only the second has room for the terminator.
    std::string host(expected.size() + 1, '\0');
    EXPECT_EQ(DosQueryHostPath("e:\\config.sys", host.data(), expected.size()),
              ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(DosQueryHostPath("e:\\config.sys", host.data(), expected.size() + 1), NO_ERROR);
    EXPECT_STREQ(host.c_str(), expected.c_str());
}

}  // namespace
