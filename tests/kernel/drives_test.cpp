/*
 * Checks how the drive table is read from PM_DRIVES and PM_BOOTDRIVE, or from folders under
 * XDG_DATA_HOME, and how the Dos calls answer from it. The tests lay out a temporary folder and
 * the environment variables first, then ask for the current disk, the boot drive or a host path.
 * DosSetupDrives refuses faulty settings with one line on standard error and makes the user's
 * drives on first use. The tests of the table alone do not call it and rely on the environment
 * being in place before their first query.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "pm/dos.h"
#include "support.h"

using namespace kerneltest;

namespace {

class DriveTableTest : public ::testing::Test {
  protected:
    // Maps C:, D: and X: and leaves E: out, so that tests have an unmapped letter. All three
    // folders exist at this point.
    void SetUp() override {
        MakeFolders(root / "c");
        MakeFolders(root / "d/sub");
        MakeFolders(root / "gone");
        env.Set("PM_DRIVES", "c=" + (root / "c") + ";D=" + (root / "d") + "/;x=" + (root / "gone"));
        env.Set("PM_BOOTDRIVE", std::nullopt);
    }

    // Declared before env, so env is destroyed first, while the folders that PM_DRIVES names still
    // exist.
    TempDir root;
    ScopedEnv env;
};

// Drives are numbered from 1 for A:, so 3 is C: and 26 is Z:; 0 and 27 lie just outside the range.
struct DefaultDiskCase {
    ULONG drive;
    APIRET expected;
};

TEST_F(DriveTableTest, SetDefaultDiskAcceptsOnlyMappedDrivesWithAFolder) {
    // Drive X: loses its folder once the table is made.
    ULONG current = 0, logical = 0;
    // Must come before the removal: a folder that is missing from the start is a different case,
    // which DosSetupDrives refuses outright (MissingFolder below).
    DosQueryCurrentDisk(&current, &logical);
    std::filesystem::remove(root / "gone");
    const DefaultDiskCase cases[] = {
        {3, NO_ERROR},              // c=
        {4, NO_ERROR},              // D= (letters ignore case, trailing slash)
        {24, ERROR_INVALID_DRIVE},  // x= lost its folder
        {5, ERROR_INVALID_DRIVE},   // not mapped
        {0, ERROR_INVALID_DRIVE},
        {27, ERROR_INVALID_DRIVE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drive);
        ULONG before = 0, logical = 0;
        // Read anew for each row, since a refused drive must leave the disk of the row before.
        // After D: is accepted the disk is 4, and the refusal of 24 has to leave it at 4.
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
    // Drive n has bit n - 1: C: is 3 and bit 2, D: is 4 and bit 3, X: is 24 and bit 23.
    EXPECT_EQ(logical, (1u << 2) | (1u << 3) | (1u << 23));
}

// Acts as a program that finds its drives by trying each one and then goes back to where it was.
TEST_F(DriveTableTest, ProbingAndRestoringLeavesWorkingDirectoryAndDisk) {
    ScopedCwd cwd(root / "d/sub");
    ULONG start = 0, logical = 0;
    DosQueryCurrentDisk(&start, &logical);

    std::string found;
    for (ULONG drive = 3; drive <= 26; ++drive) {
        if (DosSetDefaultDisk(drive) == NO_ERROR) {
            // Turns the number into a lower-case letter: 3 + 0x60 is 0x63, 'c', and 24 + 0x60 is
            // 'x'.
            found += static_cast<char>(drive + 0x60);
        }
        // Checked in every round, because a move made by one drive could be undone by a later one
        // and stay unseen after the loop.
        EXPECT_EQ(CurrentFolder(), root / "d/sub") << "after probing drive " << drive;
    }
    // The last drive accepted was X:, so without this call the current disk would stay 24.
    DosSetDefaultDisk(start);

    ULONG restored = 0;
    DosQueryCurrentDisk(&restored, &logical);
    EXPECT_EQ(found, "cdx");
    EXPECT_EQ(restored, start);
    EXPECT_EQ(CurrentFolder(), root / "d/sub");
}

struct StartDriveCase {
    const char* folder;  // working directory below the test root
    const char* bootLetter;
    ULONG expected;
};

// googletest finds this by the argument's type and uses it in failure messages; otherwise it would
// print the raw bytes of the struct.
void PrintTo(const StartDriveCase& c, std::ostream* out) {
    *out << c.folder << " boot " << c.bootLetter;
}

// Inherits the three mapped drives; SetUp unsets PM_BOOTDRIVE before the test body sets it from
// the parameter.
class StartDriveTest : public DriveTableTest,
                       public ::testing::WithParamInterface<StartDriveCase> {};

// The working directory wins over the boot letter: in d/sub with boot drive c the answer is 4.
// Only a directory outside all mapped folders falls back to the boot letter, and then E: gives 5
// although PM_DRIVES does not map it.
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

// A case without a letter unsets the variable, and C: is then the boot drive.
struct BootDriveCase {
    std::optional<std::string> letter;
    ULONG expected;
};

// Neither E: nor Z: is mapped here, so the answer follows from the letter alone, in either case.
TEST_F(DriveTableTest, BootDriveComesFromPmBootdrive) {
    const BootDriveCase cases[] = {
        {std::nullopt, 3}, {"e", 5}, {"E", 5}, {"z", 26}, {"", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter.value_or("(unset)"));
        env.Set("PM_BOOTDRIVE", c.letter);
        ULONG boot = 0;
        EXPECT_EQ(DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &boot, sizeof boot), NO_ERROR);
        EXPECT_EQ(boot, c.expected);
    }
}

// Three refusals: two bytes are too few for one ULONG, item 1 is not offered, and a range of two
// items is refused although the array has room for both.
TEST_F(DriveTableTest, SysInfoRefusesOtherItemsAndShortBuffers) {
    ULONG value[2] = {0, 0};
    EXPECT_NE(DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, value, 2), NO_ERROR);
    EXPECT_NE(DosQuerySysInfo(1, 1, value, sizeof value), NO_ERROR);
    EXPECT_NE(DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE + 1, value, sizeof value), NO_ERROR);
}

// ---- Settings refused at start-up ---------------------------------------------------

struct SettingCase {
    const char* name;
    std::optional<std::string> drives;  // "@" stands for the test's folder
    std::optional<std::string> boot;
    std::string message;  // "" when the settings are sound
    // Cases that leave this out use the test's own folder as XDG_DATA_HOME.
    std::string dataHome = "@";
};

std::string WithRoot(std::string text, const std::string& root) {
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
        text.replace(at, 1, root);
        // Steps over the inserted path. A root that itself held an "@" would otherwise be found
        // again and the loop would not end.
        at += root.size();
    }
    return text;
}

class DriveSettings : public ::testing::TestWithParam<SettingCase> {
  protected:
    TempDir root;
    ScopedEnv env;
};

void PrintTo(const SettingCase& c, std::ostream* out) {
    *out << c.name;
}

// Each case checks three things together: the exact text on standard error, the return code, and
// whether C: can be resolved afterwards.
TEST_P(DriveSettings, AreRefusedWithOneLineAndNoDrive) {
    const SettingCase& c = GetParam();
    MakeFolders(root / "c");
    MakeFolders(root / "d");
    // Without drives the variable is unset, which sends DosSetupDrives to the folder below
    // XDG_DATA_HOME.
    env.Set("PM_DRIVES", c.drives ? std::optional(WithRoot(*c.drives, root.path())) : std::nullopt);
    env.Set("PM_BOOTDRIVE", c.boot);
    // A plain file where BootDriveNotInTheUserFolder expects its data folder, so no drive folder
    // can be found below it.
    WriteFile(root / "file", "a file, not a folder");
    env.Set("XDG_DATA_HOME", WithRoot(c.dataHome, root.path()));
    const DRIVESETUP setup = {"drives", nullptr, nullptr, nullptr};

    ::testing::internal::CaptureStderr();
    APIRET rc = DosSetupDrives(&setup);
    std::string errors = ::testing::internal::GetCapturedStderr();

    std::string expected = WithRoot(c.message, root.path());
    EXPECT_EQ(errors, expected.empty() ? "" : expected + "\n");
    EXPECT_EQ(rc, expected.empty() ? NO_ERROR : ERROR_INVALID_PARAMETER);
    char host[4096];
    // Works both ways: the sound cases map C: and must resolve it, while a refused setting must
    // leave no drive, even when its c= pair was good.
    EXPECT_EQ(DosQueryHostPath("C:\\x", host, sizeof host) == NO_ERROR, expected.empty());
}

// Messages quote the pair as it was written. Only ";" separates pairs, so in ColonAsSeparator
// everything after the first "=" is one folder name, and that folder does not exist.
const SettingCase kSettingCases[] = {
    {"Sound", "c=@/c;D=@/d/", "d", ""},
    {"EmptyPairsPassedOver", ";c=@/c;;", std::nullopt, ""},
    {"BootDriveTwoLetters", "c=@/c", "cc", "PM_BOOTDRIVE=\"cc\" is not a drive letter, a to z"},
    {"BootDriveWithColon", "c=@/c", "e:", "PM_BOOTDRIVE=\"e:\" is not a drive letter, a to z"},
    {"BootDriveDigit", "c=@/c", "1", "PM_BOOTDRIVE=\"1\" is not a drive letter, a to z"},
    {"BootDriveNotMapped", "c=@/c", "e", "PM_BOOTDRIVE=e: drive E: is not in PM_DRIVES"},
    {"UserFolderThatPmDrivesCannotHold", std::nullopt, std::nullopt,
     "the drive folder @/semi;colon/drives/c holds a \";\", which PM_DRIVES cannot hold",
     "@/semi;colon"},
    {"BootDriveNotInTheUserFolder", std::nullopt, "e",
     "PM_BOOTDRIVE=e: drive E: has no folder in @/file/drives", "@/file"},
    {"NoFolder", "c=", std::nullopt, "PM_DRIVES: \"c=\" is not a drive letter, \"=\" and a folder"},
    {"TwoLetters", "c=@/c;cc=/x", std::nullopt,
     "PM_DRIVES: \"cc=/x\" is not a drive letter, \"=\" and a folder"},
    {"Digit", "1=/x;c=@/c", std::nullopt,
     "PM_DRIVES: \"1=/x\" is not a drive letter, \"=\" and a folder"},
    {"LeadingBlank", " c=@/c", std::nullopt,
     "PM_DRIVES: \" c=@/c\" is not a drive letter, \"=\" and a folder"},
    {"ColonAsSeparator", "c=@/c:d=@/d", std::nullopt,
     "PM_DRIVES: \"c=@/c:d=@/d\" names a folder that does not exist"},
    {"RelativeFolder", "c=c", std::nullopt,
     "PM_DRIVES: \"c=c\" names a relative folder; drive folders are absolute paths"},
    {"MissingFolder", "c=@/c;d=@/gone", std::nullopt,
     "PM_DRIVES: \"d=@/gone\" names a folder that does not exist"},
    {"DriveTwice", "c=@/c;C=@/d", std::nullopt, "PM_DRIVES: \"C=@/d\" maps drive C: a second time"},
};

INSTANTIATE_TEST_SUITE_P(Cases, DriveSettings, ::testing::ValuesIn(kSettingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Drives in a folder of the user's own ------------------------------------------

PCSZ BootText(CHAR drive) {
    // Static, so that the returned pointer stays valid after the call; the next call overwrites
    // the text.
    static std::string text;
    text = std::string("BOOT ") + drive + "\r\n";
    return text.c_str();
}

class UserDrivesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        env.Set("PM_DRIVES", std::nullopt);
        env.Set("PM_BOOTDRIVE", std::nullopt);
        env.Set("XDG_DATA_HOME", home.path());
    }

    // Cannot use ASSERT, which needs a function returning void. A failure is recorded and the
    // caller goes on with what the buffer holds.
    std::string HostPath(const char* drivePath) {
        char host[4096] = "";
        EXPECT_EQ(DosQueryHostPath(drivePath, host, sizeof host), NO_ERROR) << drivePath;
        return host;
    }

    // The folder name below XDG_DATA_HOME, the file for the boot drive, the function giving its
    // text, and the further drives to make, in either case.
    const DRIVESETUP setup = {"kit-drives", "boot.txt", BootText, "dF"};
    TempDir home;
    ScopedEnv env;
};

TEST_F(UserDrivesTest, BootDriveIsMadeWithTheProgramsFileAndDrives) {
    env.Set("PM_BOOTDRIVE", "e");
    ASSERT_EQ(DosSetupDrives(&setup), NO_ERROR);
    // The text function receives a capital letter although PM_BOOTDRIVE holds "e".
    EXPECT_EQ(ReadFile(home / "kit-drives/e/boot.txt"), "BOOT E\r\n");
    // The name in capitals finds the lower-case file on the host.
    EXPECT_EQ(HostPath("E:\\BOOT.TXT"), home / "kit-drives/e/boot.txt");
    std::vector<std::string> made = TreeBelow(home / "kit-drives");
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"d", "e", "e/boot.txt", "f"}));
    for (ULONG drive : {4, 5, 6}) {
        EXPECT_EQ(DosSetDefaultDisk(drive), NO_ERROR) << drive;
    }
    EXPECT_EQ(DosSetDefaultDisk(3), ERROR_INVALID_DRIVE);
}

// The other drives come with the boot drive only: one the user removed
// later is not made again.
TEST_F(UserDrivesTest, DrivesAreMadeOnFirstUseOnly) {
    // The boot drive's folder is already there, so this is not a first use: D: and F: are not
    // made, and not even boot.txt is added.
    MakeFolders(home / "kit-drives/c");
    ASSERT_EQ(DosSetupDrives(&setup), NO_ERROR);
    EXPECT_EQ(TreeBelow(home / "kit-drives"), (std::vector<std::string>{"c"}));
    EXPECT_EQ(DosSetDefaultDisk(4), ERROR_INVALID_DRIVE);
}

// The programs it starts find the same drives without knowing the folder.
TEST_F(UserDrivesTest, TheTableGoesToProgramsAsPmDrives) {
    MakeFolders(home / "kit-drives/c");
    MakeFolders(home / "kit-drives/f");
    // Longer than one letter, so it must not turn up in the table or in PM_DRIVES.
    MakeFolders(home / "kit-drives/not-a-drive");
    WriteFile(home / "kit-drives/c/boot.txt", "REM mine\r\n");

    ASSERT_EQ(DosSetupDrives(&setup), NO_ERROR);
    EXPECT_EQ(ReadFile(home / "kit-drives/c/boot.txt"), "REM mine\r\n");
    EXPECT_EQ(HostPath("F:\\x"), home / "kit-drives/f/x");
    // Fatal, since building a std::string from a null pointer below is undefined.
    ASSERT_NE(std::getenv("PM_DRIVES"), nullptr);
    EXPECT_EQ(std::string(std::getenv("PM_DRIVES")),
              "c=" + (home / "kit-drives/c") + ";f=" + (home / "kit-drives/f"));
    // The fixture unset this variable, so the value comes from DosSetupDrives, which passes on the
    // default boot drive too.
    EXPECT_STREQ(std::getenv("PM_BOOTDRIVE"), "c");
}

// Without a program's set-up there is no folder of the user's own.
TEST_F(UserDrivesTest, NoUserFolderWithoutSetup) {
    // PM_DRIVES is unset as well, so there is no source for a table. Nothing may be made below
    // home.
    ASSERT_EQ(DosSetupDrives(nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosSetDefaultDisk(3), ERROR_INVALID_DRIVE);
    EXPECT_TRUE(TreeBelow(home.path()).empty());
}

}  // namespace
