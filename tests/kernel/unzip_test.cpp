#include <gtest/gtest.h>
#include <linux/landlock.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "unzipexe.h"

using namespace kerneltest;

namespace kerneltest {

std::string Spec(const std::vector<ZipEntry>& entries, const std::string& more) {
    return "{\"entries\": " + ZipEntriesJson(entries) + more + "}";
}

}  // namespace kerneltest

namespace {

const std::vector<ZipEntry> kKit = {{"bin/tool.txt", "tool"}, {"readme.txt", "read me"}};
const ZipEntry kFirst = {"first.txt", "first"};

// The file type of a symbolic link, 0120000, with permissions 0777.
constexpr unsigned kLink = 0120777;

// The Info-ZIP "lx" extra field carrying external attributes: a Unix
// symbolic link, whatever the central directory says.
const std::pair<unsigned, std::string> kLinkByExtraField = {0x6c78, "05140300 00ffa1"};

struct MappingCase {
    const char* archiveArg;
    const char* folderArg;
    const char* landsIn;  // below the target drive's folder
};

// The archive is stored as Kit.zip but also asked for as kit.zip and KIT.ZIP, so its name must be
// found whatever the case. The target folders take either slash and are created when missing,
// several levels deep in the last case.
TEST_F(UnzipExeTest, MapsDrivePathsOfTheArchiveAndTheTarget) {
    MakeZip(kits + "/Kit.zip", kKit);
    const MappingCase cases[] = {
        {"Kit.zip", "e:\\", ""},
        {"kit.zip", "E:\\vok", "/vok"},
        {"D:\\KIT.ZIP", "e:/Deeper", "/Deeper"},
        {"kit.zip", "e:\\three\\new\\levels", "/three/new/levels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archiveArg);
        RunResult result = UnzipExe(c.archiveArg, c.folderArg);
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(ReadFile(target + c.landsIn + "/bin/tool.txt"), "tool");
        EXPECT_EQ(ReadFile(target + c.landsIn + "/readme.txt"), "read me");
    }
}

// A path without a drive is on the current drive (D:, which holds the start
// folder), even when it names a host folder, and never leaves it.
TEST_F(UnzipExeTest, TargetWithoutADriveStaysOnTheCurrentDrive) {
    MakeZip(kits + "/kit.zip", kKit);
    // In the last case a host path is read as a path on D:. With outside at /tmp/r/outside the
    // files land in /tmp/r/kits/tmp/r/outside.
    const MappingCase cases[] = {
        {"kit.zip", "\\rooted", "/rooted"},
        {"kit.zip", "relative", "/relative"},
        {"kit.zip", outside.c_str(), outside.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folderArg);
        RunResult result = UnzipExe(c.archiveArg, c.folderArg);
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(ReadFile(kits + c.landsIn + "/readme.txt"), "read me");
    }
    // These climb above the root of D: and are refused as bad command lines, with status 10.
    // Followed on the host, "..\\x" would lead from kits to the x beside it, which is looked for
    // below.
    for (const char* folder : {"\\..\\..\\x", "/../x", "..\\x"}) {
        RunResult result = UnzipExe("kit.zip", folder);
        EXPECT_EQ(result.status, 10) << folder << ": " << result.errors;
    }
    EXPECT_FALSE(PathExists(outside + "/readme.txt"));
    EXPECT_FALSE(PathExists(root / "x"));
}

TEST_F(UnzipExeTest, ArchiveNameIsNotAWildcardPattern) {
    // As a pattern, a[1].zip matches a1.zip and not itself, so other.txt in the target would show
    // that the name was expanded.
    MakeZip(kits + "/a[1].zip", {{"wanted.txt", "w"}});
    MakeZip(kits + "/a1.zip", {{"other.txt", "o"}});
    RunResult result = UnzipExe("a[1].zip");
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(TreeBelow(target), std::vector<std::string>{"wanted.txt"});
}

// What is in the way is removed and replaced, never written through.
TEST_F(UnzipExeTest, ReplacesWhatIsThereWithoutWritingThroughIt) {
    MakeZip(kits + "/kit.zip", {{"old.txt", "new"}, {"hard.txt", "new"}, {"soft.txt", "new"}});
    WriteFile(target + "/old.txt", "old");
    // Both names lead to the sentinel: the hard link shares its data and the symbolic link points
    // to it. Opening either for writing in place would change the file outside, which the
    // snapshots would show.
    fs::create_hard_link(outside + "/sentinel.txt", target + "/hard.txt");
    fs::create_symlink(outside + "/sentinel.txt", target + "/soft.txt");
    auto before = Outside();

    RunResult result = UnzipExe("kit.zip");
    EXPECT_EQ(result.status, 0) << result.errors;
    for (const char* name : {"/old.txt", "/hard.txt", "/soft.txt"}) {
        EXPECT_EQ(ReadFile(target + name), "new") << name;
    }
    // Reading soft.txt follows links, so its content alone would not prove that the link was
    // replaced by a plain file.
    EXPECT_TRUE(NotPlainBelowTarget().empty());
    EXPECT_EQ(Outside(), before);
}

// A folder link is never followed, out of the target or within it: one to
// a sibling folder, say planted by something a kit ran, could otherwise
// put a file where the archive never named it. It is found when the archive
// is checked, before anything of it is written, in any letter case.
TEST_F(UnzipExeTest, LinkAlreadyOnTheDriveLeadsNowhere) {
    MakeFolders(target + "/sibling");
    const std::pair<const char*, std::string> links[] = {{"out", outside}, {"within", "sibling"}};
    for (const auto& [label, to] : links) {
        fs::remove(target + "/Door");
        fs::create_symlink(to, target + "/Door");
        for (const char* name : {"Door/through.txt", "DOOR/through.txt", "door/"}) {
            SCOPED_TRACE(std::string(label) + ", " + name);
            MakeZip(kits + "/kit.zip", {kFirst, {name, "through the link"}});
            auto before = Outside();
            RunResult result = UnzipExe("kit.zip");
            EXPECT_EQ(result.status, 11) << result.errors;
            EXPECT_EQ(Outside(), before);
            EXPECT_FALSE(PathExists(target + "/first.txt"));
            EXPECT_FALSE(PathExists(target + "/sibling/through.txt"));
        }
    }
}

// unzip.exe's Landlock rules in force: a program that takes them may still
// make a file in its folder, and nowhere else, whatever the permissions say.
TEST_F(UnzipExeTest, LandlockKeepsTheWritesInTheTargetFolder) {
    if (syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION) <= 0) {
        GTEST_SKIP() << "the kernel has no Landlock";
    }
    RunResult result = kerneltest::Run({CONFINED, target, outside});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.errors, "restricted\nmade\n" + std::string(std::strerror(EACCES)) + "\n");
    EXPECT_TRUE(PathExists(target + "/made.txt"));
    EXPECT_FALSE(PathExists(outside + "/made.txt"));
}

// Under a file-size limit the file that does not fit is a write error, as
// on a full disk: status 50, and no truncated file is left.
TEST_F(UnzipExeTest, AFileSizeLimitIsAnOrdinaryWriteError) {
    MakeZip(kits + "/kit.zip", {{"small.txt", "fits"}, {"large.bin", std::string(65536, 'x')}});
    RunResult result =
        kerneltest::Run({"prlimit", "--fsize=16384", UNZIP_EXE, "kit.zip", "-d", "e:\\"});
    EXPECT_EQ(result.status, 50) << result.errors;
    EXPECT_EQ(TreeBelow(target), std::vector<std::string>{"small.txt"});
}

time_t LocalTime(int year, int month, int day, int hour) {
    struct tm when {};
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = hour;
    // Lets mktime find out whether daylight saving time applies. It uses the zone TZ names at the
    // time of the call, so a test that changes TZ gets the time of the new zone.
    when.tm_isdst = -1;
    return mktime(&when);
}

struct ModeCase {
    const char* name;
    unsigned stored;
    unsigned expected;  // before the umask
};

TEST_F(UnzipExeTest, KeepsPermissionBitsAndTimesButNoSetIdOrStickyBits) {
    // The leading digits are the file type, and the digit before the permissions holds set-user-id
    // (4), set-group-id (2) and sticky (1). Names ending in a slash are folders. 0104755 is thus a
    // plain file with set-user-id and 0755, of which only 0755 may remain.
    const ModeCase cases[] = {
        {"plain.txt", 0100644, 0644}, {"private.txt", 0100600, 0600}, {"tool", 0100755, 0755},
        {"setuid", 0104755, 0755},    {"setgid", 0102755, 0755},      {"everything", 0107777, 0777},
        {"sticky/", 041777, 0777},    {"closed/", 040700, 0700},
    };
    std::vector<ZipEntry> entries;
    for (const auto& c : cases) {
        entries.push_back({c.name, "", c.stored});
    }
    MakeZip(kits + "/modes.zip", entries);
    // The extractor inherits this mask. It is put back before the first assertion, which would
    // leave the test on failure with the mask still changed.
    mode_t mask = umask(022);

    RunResult result = UnzipExe("modes.zip");
    umask(mask);
    ASSERT_EQ(result.status, 0) << result.errors;
    for (const auto& c : cases) {
        struct stat info;
        ASSERT_EQ(lstat((target + "/" + c.name).c_str(), &info), 0) << c.name;
        // Compares the set-id and sticky bits too. For "everything", 0777 without 022 leaves 0755;
        // "private.txt" keeps 0600.
        EXPECT_EQ(info.st_mode & 07777, c.expected & ~022u) << c.name;
        EXPECT_EQ(info.st_mtime, LocalTime(2024, 1, 1, 12)) << c.name;
        EXPECT_EQ(info.st_atime, info.st_mtime) << c.name;
    }
}

// Entry times are local times: of the zone TZ names, or of the system's
// zone when TZ is not set.
TEST_F(UnzipExeTest, EntryTimesAreLocalTimesOfTheZoneInUse) {
    MakeZip(kits + "/times.zip", {{"dated.txt", "dated"}});
    // The same stored noon means a different instant in each zone: 12:00 UTC for UTC0, 03:00 UTC
    // for JST-9 and 17:00 UTC for EST5EDT, as a positive offset in TZ lies west. Each run replaces
    // the file of the run before.
    for (std::optional<std::string> zone :
         {std::optional<std::string>(), std::optional<std::string>("UTC0"),
          std::optional<std::string>("JST-9"), std::optional<std::string>("EST5EDT")}) {
        SCOPED_TRACE(zone ? "TZ=" + *zone : "TZ not set");
        env.Set("TZ", zone);
        RunResult result = UnzipExe("times.zip");
        ASSERT_EQ(result.status, 0) << result.errors;
        struct stat info;
        ASSERT_EQ(lstat((target + "/dated.txt").c_str(), &info), 0);
        EXPECT_EQ(info.st_mtime, LocalTime(2024, 1, 1, 12));
    }
}

// One case of hostile archives: extracted one after another into the same
// target, each with its status; what the target holds at the end.
struct HostileCase {
    std::string label;
    std::vector<std::string> archives;  // make_zip.py descriptions
    // One for each archive, paired by index.
    std::vector<int> statuses;
    // In sorted order, with folders listed as well as files.
    std::vector<std::string> written;
};

std::vector<HostileCase> HostileCases(const std::string& outside) {
    std::vector<HostileCase> cases = {
        {"link by the external attributes, absolute target",
         {Spec({kFirst, {"door", outside, kLink}})},
         {11},
         {}},
        {"link by the external attributes, relative target",
         {Spec({kFirst, {"up", "../../outside", kLink}})},
         {11},
         {}},
        {"link by an extra field",
         {Spec({kFirst, {"door", outside, 0100644, {kLinkByExtraField}}})},
         {11},
         {}},
        {"link, then a file through it in a later archive",
         {Spec({{"door", outside, kLink}}), Spec({{"door/through", "through the link"}})},
         {11, 0},
         {"door", "door/through"}},
        {"two readings of the central directory, the link in the one read",
         {Spec({kFirst}, ", \"decoy\": " + ZipEntriesJson({{"door", outside, kLink}}))},
         {11},
         {}},
        {"two readings of the central directory, the link in the other",
         {Spec({{"door", outside, kLink}}, ", \"decoy\": " + ZipEntriesJson({kFirst}))},
         {0},
         {"first.txt"}},
        // The directory must be read whole, or not at all.
        {"entries past the end record's count",
         {Spec({kFirst, {"door", outside, kLink}}, ", \"count\": 1")},
         {3},
         {}},
        {"encrypted entry",
         {"{\"entries\": [{\"name\": \"secret.txt\", \"data\": \"0123456789abcdef\", "
          "\"flags\": 1}]}"},
         {81},
         {}},
        {"set-user-id file", {Spec({{"tool", "run me", 0104755}})}, {0}, {"tool"}},
        {"empty name", {Spec({kFirst, {"", "nameless"}})}, {11}, {}},
        // A NUL would cut the name short of what was checked.
        {"NUL in a name", {Spec({{std::string("ok\0/../../x", 11), "cut"}})}, {11}, {}},
    };
    // Each spelling of "..", absolute and drive paths.
    for (std::string name : {"../x", "a/../../x", "..\\x", "a\\..\\..\\x", "./../x", "..", "../",
                             "a/b/../../../x", "/x", "\\x", "c:\\x", "c:x", "C:/x"}) {
        cases.push_back({"name " + name, {Spec({kFirst, {name, "escaped"}})}, {11}, {}});
    }
    cases.push_back({"absolute name into the outside folder",
                     {Spec({kFirst, {outside + "/absolute", "escaped"}})},
                     {11},
                     {}});
    for (auto [kind, mode] :
         {std::pair{"character device", 020644}, {"block device", 060644}, {"socket", 0140644}}) {
        cases.push_back({std::string(kind) + " entry",
                         {Spec({kFirst, {"node", "", unsigned(mode)}})},
                         {11},
                         {}});
    }
    return cases;
}

TEST_F(UnzipExeTest, HostileArchivesWriteNothingOutsideTheTarget) {
    for (const HostileCase& c : HostileCases(outside)) {
        SCOPED_TRACE(c.label);
        // Each case starts with an empty target, but the archives within a case share it, so a
        // later one meets whatever an earlier one left.
        fs::remove_all(target);
        MakeFolders(target);
        for (size_t i = 0; i < c.archives.size(); ++i) {
            std::string archive = "hostile" + std::to_string(i) + ".zip";
            MakeZipFromSpec(kits + "/" + archive, c.archives[i]);
            // Taken after the archive was written to kits, which would otherwise show up as a
            // change.
            auto before = Outside();
            RunResult result = UnzipExe(archive);
            EXPECT_EQ(result.status, c.statuses[i]) << result.errors;
            EXPECT_EQ(Outside(), before);
        }
        std::vector<std::string> written = TreeBelow(target);
        std::sort(written.begin(), written.end());
        EXPECT_EQ(written, c.written);
        EXPECT_TRUE(NotPlainBelowTarget().empty());
    }
}

TEST_F(UnzipExeTest, RefusalIsOneLineNamingTheArchiveAndTheEntry) {
    MakeZip(kits + "/unsafe.zip", {kFirst, {"../escaped", "x"}});
    RunResult result = UnzipExe("unsafe.zip", "e:\\new\\folder");
    EXPECT_EQ(result.status, 11);
    // One newline means one complete line, so neither a second message nor an unfinished line
    // passes.
    EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
    EXPECT_NE(result.errors.find("unsafe.zip"), std::string::npos) << result.errors;
    EXPECT_NE(result.errors.find("../escaped"), std::string::npos) << result.errors;
    EXPECT_TRUE(TreeBelow(target).empty());  // not even the target folder was made
}

// A valid archive whose stored data no longer matches its checksum.
std::string DamagedCopy(const std::string& archive) {
    std::string bytes = ReadFile(archive);
    // Flips one bit and turns 'r' into 'R', leaving all sizes and offsets as they were. The text
    // must be in the archive uncompressed, or there is nothing to find; the entry name readme.txt
    // has no space and does not match.
    bytes[bytes.find("read me")] ^= 0x20;
    return bytes;
}

struct StatusCase {
    const char* archive;
    int status;
};

TEST_F(UnzipExeTest, ReportsBrokenArchivesWithTheKnownStatuses) {
    MakeZip(kits + "/good.zip", {{"readme.txt", "read me", 0100644}});
    MakeZipFromSpec(
        kits + "/stored.zip",
        "{\"entries\": [{\"name\": \"readme.txt\", \"data\": \"read me\", \"method\": 0}]}");
    WriteFile(kits + "/damaged.zip", DamagedCopy(kits + "/stored.zip"));
    MakeZipFromSpec(kits + "/truncated.zip",
                    "{\"entries\": [{\"name\": \"a\", \"data\": \"abc\", \"method\": 0, "
                    "\"packed\": 100000}]}");
    MakeZipFromSpec(kits + "/wavpack.zip",
                    "{\"entries\": [{\"name\": \"a\", \"data\": \"abc\", \"method\": 97}]}");
    WriteFile(kits + "/garbage.zip", "this is not an archive");
    MakeZip(kits + "/empty.zip", {});
    MakeFolders(kits + "/folder.zip");
    ASSERT_EQ(mkfifo((kits + "/fifo.zip").c_str(), 0644), 0);
    const StatusCase cases[] = {
        {"good.zip", 0},     {"damaged.zip", 2}, {"truncated.zip", 51},
        {"wavpack.zip", 81}, {"garbage.zip", 9}, {"empty.zip", 9},
        {"folder.zip", 9},   {"fifo.zip", 9},    {"absent.zip", 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        // A hang would show as the timeout's 124.
        RunResult result = kerneltest::Run({"timeout", "20", UNZIP_EXE, c.archive, "-d", "e:\\"});
        EXPECT_EQ(result.status, c.status) << result.errors;
        EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), c.status ? 1 : 0)
            << result.errors;
    }
}

TEST_F(UnzipExeTest, RejectsOtherCommandLines) {
    MakeZip(kits + "/kit.zip", kKit);
    // The accepted form is the archive, -d and the folder, in that order. A drive that does not
    // exist is a command line error with status 10 even for the archive, while an absent archive
    // on a known drive gives 9 in the test above.
    const std::vector<std::vector<std::string>> lines = {
        {},
        {"kit.zip"},
        {"kit.zip", "-d"},
        {"kit.zip", "-x", "e:\\"},
        {"-d", "e:\\", "kit.zip"},
        {"kit.zip", "-d", "e:\\", "extra"},
        {"kit.zip", "-d", "q:\\"},             // no such drive
        {"kit.zip", "-d", "e:\\..\\outside"},  // leaves the drive
        {"q:\\kit.zip", "-d", "e:\\"},
    };
    for (const auto& args : lines) {
        std::vector<std::string> argv{UNZIP_EXE};
        argv.insert(argv.end(), args.begin(), args.end());
        RunResult result = kerneltest::Run(argv);
        EXPECT_EQ(result.status, 10) << testing::PrintToString(args);
        EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
    }
    EXPECT_TRUE(TreeBelow(target).empty());
    EXPECT_FALSE(PathExists(root / "outside/x"));
}

// The target on a small file system of its own, and an archive far larger
// unpacked than it holds.
TEST_F(UnzipExeTest, ZipBombFillsTheDiskAndIsReportedAsDiskFull) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to mount a small tmpfs";
    }
    // The bomb unpacks to 16 MiB, 64 times what this file system holds, so the disk fills without
    // touching the host's own space.
    if (mount("unzip-test", target.c_str(), "tmpfs", 0, "size=256k") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    MakeZipFromSpec(kits + "/bomb.zip",
                    "{\"entries\": [{\"name\": \"small.txt\", \"data\": \"fits\"}, "
                    "{\"name\": \"bomb\", \"zeros\": 16777216}]}");
    auto before = Outside();
    RunResult result = UnzipExe("bomb.zip");
    // Listed before the unmount, which discards the content. The unmount comes before the checks,
    // as the folder cannot be removed while something is mounted on it.
    std::vector<std::string> written = TreeBelow(target);
    umount(target.c_str());
    EXPECT_EQ(result.status, 50) << result.errors;
    // The file extracted before the disk filled stays, unlike after a refusal, which comes before
    // any writing.
    EXPECT_EQ(written, std::vector<std::string>{"small.txt"});  // no partial file left
    EXPECT_EQ(Outside(), before);
    EXPECT_LT(fs::file_size(kits + "/bomb.zip"), 64u * 1024);
}

}  // namespace
