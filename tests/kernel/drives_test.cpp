#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "pm/dos.h"
#include "support.h"

using namespace kerneltest;

namespace {

class DriveTableTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MakeFolders(root / "c");
        MakeFolders(root / "d/sub");
        env.Set("PM_DRIVES", "c=" + (root / "c") + ";D=" + (root / "d") + "/;x=" + (root / "gone"));
        env.Set("PM_BOOTDRIVE", std::nullopt);
    }

    TempDir root;
    ScopedEnv env;
};

struct DefaultDiskCase {
    ULONG drive;
    APIRET expected;
};

TEST_F(DriveTableTest, SetDefaultDiskAcceptsOnlyMappedDrivesWithAFolder) {
    const DefaultDiskCase cases[] = {
        {3, NO_ERROR},              // c=
        {4, NO_ERROR},              // D= (letters ignore case, trailing slash)
        {24, ERROR_INVALID_DRIVE},  // x= names a missing folder
        {5, ERROR_INVALID_DRIVE},   // not mapped
        {0, ERROR_INVALID_DRIVE},
        {27, ERROR_INVALID_DRIVE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drive);
        ULONG before = 0, logical = 0;
        ASSERT_EQ(DosQueryCurrentDisk(&before, &logical), NO_ERROR);
        EXPECT_EQ(DosSetDefaultDisk(c.drive), c.expected);
        ULONG after = 0;
        DosQueryCurrentDisk(&after, &logical);
        EXPECT_EQ(after, c.expected == NO_ERROR ? c.drive : before);
    }
}

TEST_F(DriveTableTest, LogicalMapListsMappedDrives) {
    ULONG current = 0, logical = 0;
    ASSERT_EQ(DosQueryCurrentDisk(&current, &logical), NO_ERROR);
    EXPECT_EQ(logical, (1u << 2) | (1u << 3) | (1u << 23));
}

TEST_F(DriveTableTest, ProbingAndRestoringLeavesWorkingDirectoryAndDisk) {
    ScopedCwd cwd(root / "d/sub");
    ULONG start = 0, logical = 0;
    DosQueryCurrentDisk(&start, &logical);

    std::string found;
    for (ULONG drive = 3; drive <= 26; ++drive) {
        if (DosSetDefaultDisk(drive) == NO_ERROR) {
            found += static_cast<char>(drive + 0x60);
        }
        EXPECT_EQ(CurrentFolder(), root / "d/sub") << "after probing drive " << drive;
    }
    DosSetDefaultDisk(start);

    ULONG restored = 0;
    DosQueryCurrentDisk(&restored, &logical);
    EXPECT_EQ(found, "cd");
    EXPECT_EQ(restored, start);
    EXPECT_EQ(CurrentFolder(), root / "d/sub");
}

struct StartDriveCase {
    const char* folder;  // working directory below the test root
    const char* bootLetter;
    ULONG expected;
};

void PrintTo(const StartDriveCase& c, std::ostream* out) {
    *out << c.folder << " boot " << c.bootLetter;
}

class StartDriveTest : public DriveTableTest,
                       public ::testing::WithParamInterface<StartDriveCase> {};

TEST_P(StartDriveTest, CurrentDiskStartsAsTheDriveHoldingTheWorkingDirectory) {
    ScopedCwd cwd(root / GetParam().folder);
    env.Set("PM_BOOTDRIVE", GetParam().bootLetter);
    ULONG current = 0, logical = 0;
    DosQueryCurrentDisk(&current, &logical);
    EXPECT_EQ(current, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Folders, StartDriveTest,
                         ::testing::Values(StartDriveCase{"d/sub", "c", 4},
                                           StartDriveCase{"c", "e", 3},
                                           StartDriveCase{".", "e", 5},  // in no drive: boot drive
                                           StartDriveCase{".", "c", 3}));

struct BootDriveCase {
    std::optional<std::string> letter;
    ULONG expected;
};

TEST_F(DriveTableTest, BootDriveComesFromPmBootdrive) {
    const BootDriveCase cases[] = {
        {std::nullopt, 3}, {"e", 5}, {"E", 5}, {"z", 26}, {"", 3}, {"7", 3}, {"de", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter.value_or("(unset)"));
        env.Set("PM_BOOTDRIVE", c.letter);
        ULONG boot = 0;
        EXPECT_EQ(DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &boot, sizeof boot), NO_ERROR);
        EXPECT_EQ(boot, c.expected);
    }
}

TEST_F(DriveTableTest, SysInfoRefusesOtherItemsAndShortBuffers) {
    ULONG value[2] = {0, 0};
    EXPECT_NE(DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, value, 2), NO_ERROR);
    EXPECT_NE(DosQuerySysInfo(1, 1, value, sizeof value), NO_ERROR);
    EXPECT_NE(DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE + 1, value, sizeof value), NO_ERROR);
}

class UserDrivesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        env.Set("PM_DRIVES", std::nullopt);
        env.Set("PM_BOOTDRIVE", std::nullopt);
        env.Set("XDG_DATA_HOME", home.path());
    }

    std::string HostPath(const char* drivePath) {
        char host[4096] = "";
        EXPECT_EQ(DosQueryHostPath(drivePath, host, sizeof host), NO_ERROR) << drivePath;
        return host;
    }

    TempDir home;
    ScopedEnv env;
};

TEST_F(UserDrivesTest, BootDriveIsCreatedWithAConfigSys) {
    std::string config = HostPath("C:\\CONFIG.SYS");
    EXPECT_EQ(config, home / "vok-drives/c/config.sys");

    std::istringstream lines(ReadFile(config));
    std::string starts;
    for (std::string line; std::getline(lines, line);) {
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\r') << "line not ended by CR LF: " << line;
        starts += line.substr(0, line.find('=')) + ";";
    }
    EXPECT_EQ(starts, "LIBPATH;SET PATH;SET DPATH;SET BOOKSHELF;");
    EXPECT_EQ(DosSetDefaultDisk(3), NO_ERROR);
    EXPECT_EQ(DosSetDefaultDisk(4), ERROR_INVALID_DRIVE);
}

TEST_F(UserDrivesTest, ExistingDriveFoldersAreKeptAsTheyAre) {
    MakeFolders(home / "vok-drives/c");
    MakeFolders(home / "vok-drives/f");
    WriteFile(home / "vok-drives/c/config.sys", "REM mine\r\n");

    EXPECT_EQ(ReadFile(HostPath("c:\\config.sys")), "REM mine\r\n");
    EXPECT_EQ(HostPath("F:\\x"), home / "vok-drives/f/x");
    EXPECT_EQ(DosSetDefaultDisk(6), NO_ERROR);
}

}  // namespace
