// The update of the boot drive's CONFIG.SYS on odd file systems: links
// planted or made by the user, and files that are no files.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "config/config.h"
#include "files.h"
#include "pm/dos.h"
#include "scopedenv.h"

namespace {

const char kOld[] = "SET PATH=C:\\OS2\r\nFILES=20\r\n";
const char kStale[] = "REM an earlier proposal\r\n";
char kDir[] = "D:\\";

// A boot drive C: with its CONFIG.SYS and a stale CONFIG.VOK, and a folder
// outside it.
class UpdateTest : public testing::Test {
  protected:
    void SetUp() override {
        if (!cfg.GetFirstModifyLine()) {
            char added[] = "N=REM ADDED %i";
            char path[] = "P=SET PATH=%ivok\\bin";
            cfg.LoadModifyLine(added);
            cfg.LoadModifyLine(path);
        }
        ASSERT_EQ(mkdir(Boot().c_str(), 0755), 0);
        ASSERT_EQ(mkdir(Outside().c_str(), 0755), 0);
        WriteBytes(Boot("CONFIG.SYS"), kOld);
        WriteBytes(Boot("config.vok"), kStale);
        WriteBytes(Outside("secret"), "not for the boot drive");
        env.Set("PM_DRIVES", "c=" + Boot());
        env.Set("PM_BOOTDRIVE", std::nullopt);
    }

  public:
    std::string Boot(const std::string& name = "") const {
        return (folder / "c") + (name.empty() ? "" : "/" + name);
    }
    std::string Outside(const std::string& name = "") const {
        return (folder / "outside") + (name.empty() ? "" : "/" + name);
    }

    // What each file holds now: its bytes named as kOld, merged, kStale, or
    // "->target" for a link, "absent", "fifo".
    std::string Describe(const std::string& path) const {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0) {
            return "absent";
        }
        if (S_ISLNK(info.st_mode)) {
            char to[4096];
            ssize_t length = readlink(path.c_str(), to, sizeof to);
            return "->" + std::string(to, length > 0 ? length : 0);
        }
        if (!S_ISREG(info.st_mode)) {
            return "no file";
        }
        std::string bytes = ReadBytes(path);
        return bytes == kOld       ? "old"
               : bytes == Merged() ? "merged"
               : bytes == kStale   ? "stale"
                                   : bytes;
    }

    // kOld merged by the directives of cfg, as a fresh document does it.
    std::string Merged() const {
        ConfigSys doc;
        for (const std::string& line : DirectiveLines(cfg)) {
            std::string copy = line;
            doc.LoadModifyLine(&copy[0]);
        }
        std::string in = (folder / "merge.in");
        std::string out = (folder / "merge.out");
        WriteBytes(in, kOld);
        doc.Load(&in[0]);
        doc.Modify(kDir);
        doc.Save(&out[0]);
        std::string merged = ReadBytes(out);
        unlink(in.c_str());
        unlink(out.c_str());
        return merged;
    }

    TempDir folder;
    ScopedEnv env;
};

struct LinkCase {
    const char* name;
    std::vector<std::string> copies;  // more files holding kOld, below the test folder
    // link name below the test folder -> its target ("@" the test folder)
    std::vector<std::pair<std::string, std::string>> links;
    bool update;
    bool merged;  // the merged text was written, as ModifyConfigSys reports
    std::map<std::string, std::string> expected;  // below the test folder
};

std::string WithFolder(const std::string& text, const std::string& folder) {
    return text[0] == '@' ? folder + text.substr(1) : text;
}

const LinkCase kLinkCases[] = {
    {"PlainUpdate", {}, {}, true, true, {{"c/CONFIG.SYS", "merged"}, {"c/config.vok", "old"}}},
    {"PlainProposal", {}, {}, false, true, {{"c/CONFIG.SYS", "old"}, {"c/config.vok", "merged"}}},
    // A planted CONFIG.VOK link is itself replaced, and what it names stays.
    {"VokLinksToAFileUpdate",
     {},
     {{"c/config.vok", "@/outside/secret"}},
     true,
     true,
     {{"c/CONFIG.SYS", "merged"},
      {"c/config.vok", "old"},
      {"outside/secret", "not for the boot drive"}}},
    {"VokLinksToAFileProposal",
     {},
     {{"c/config.vok", "@/outside/secret"}},
     false,
     true,
     {{"c/config.vok", "merged"}, {"outside/secret", "not for the boot drive"}}},
    {"VokDanglesUpdate",
     {},
     {{"c/config.vok", "../outside/new"}},
     true,
     true,
     {{"c/CONFIG.SYS", "merged"}, {"c/config.vok", "old"}, {"outside/new", "absent"}}},
    {"VokDanglesProposal",
     {},
     {{"c/config.vok", "../outside/new"}},
     false,
     true,
     {{"c/CONFIG.SYS", "old"}, {"c/config.vok", "merged"}, {"outside/new", "absent"}}},
    {"VokLinksToConfigSysUpdate",
     {},
     {{"c/config.vok", "CONFIG.SYS"}},
     true,
     true,
     {{"c/CONFIG.SYS", "merged"}, {"c/config.vok", "old"}}},
    {"VokLinksToConfigSysProposal",
     {},
     {{"c/config.vok", "CONFIG.SYS"}},
     false,
     true,
     {{"c/CONFIG.SYS", "old"}, {"c/config.vok", "merged"}}},
    // CONFIG.SYS may lead to a file of the boot drive, which is the one updated.
    {"SysLinksInsideUpdate",
     {"c/real.sys"},
     {{"c/CONFIG.SYS", "sub/../real.sys"}},
     true,
     true,
     {{"c/CONFIG.SYS", "->sub/../real.sys"}, {"c/real.sys", "merged"}, {"c/config.vok", "old"}}},
    {"SysLinksOutUpdate",
     {},
     {{"c/CONFIG.SYS", "@/outside/secret"}},
     true,
     false,
     {{"c/config.vok", "stale"}, {"outside/secret", "not for the boot drive"}}},
    {"SysLinksOutProposal",
     {},
     {{"c/CONFIG.SYS", "../outside/secret"}},
     false,
     false,
     {{"c/config.vok", "stale"}, {"outside/secret", "not for the boot drive"}}},
    {"SysLinksToVokUpdate",
     {},
     {{"c/CONFIG.SYS", "config.vok"}},
     true,
     false,
     {{"c/CONFIG.SYS", "->config.vok"}, {"c/config.vok", "stale"}}},
    {"SysLinksThroughVokProposal",
     {"c/real.sys"},
     {{"c/config.vok", "real.sys"}, {"c/CONFIG.SYS", "config.vok"}},
     false,
     false,
     {{"c/CONFIG.SYS", "->config.vok"}, {"c/config.vok", "->real.sys"}, {"c/real.sys", "old"}}},
    {"SysLinksToDevZero",
     {},
     {{"c/CONFIG.SYS", "/dev/zero"}},
     true,
     false,
     {{"c/CONFIG.SYS", "->/dev/zero"}, {"c/config.vok", "stale"}}},
};

void PrintTo(const LinkCase& c, std::ostream* out) {
    *out << c.name;
}

class UpdateLinks : public UpdateTest, public testing::WithParamInterface<LinkCase> {};

TEST_P(UpdateLinks, WriteOnlyInsideTheBootDrive) {
    const LinkCase& c = GetParam();
    ASSERT_EQ(mkdir(Boot("sub").c_str(), 0755), 0);
    for (const std::string& name : c.copies) {
        WriteBytes((folder / name), kOld);
    }
    for (const auto& [name, to] : c.links) {
        std::string link = (folder / name);
        unlink(link.c_str());
        ASSERT_EQ(symlink(WithFolder(to, folder.path()).c_str(), link.c_str()), 0) << name;
    }
    EXPECT_EQ(ModifyConfigSys(kDir, c.update) == 0, c.merged);
    for (const auto& [name, what] : c.expected) {
        EXPECT_EQ(Describe((folder / name)), what) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateLinks, testing::ValuesIn(kLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    std::function<void(const UpdateTest&)> setup;
    bool update;
    std::string reason;  // "@" stands for the boot drive's folder
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

const FailureCase kFailureCases[] = {
    {"NoConfigSys", [](const UpdateTest& t) { unlink(t.Boot("CONFIG.SYS").c_str()); }, true,
     "C:\\config.sys (@/config.sys) does not exist. Nothing was written."},
    {"ConfigSysIsAFolder",
     [](const UpdateTest& t) {
         unlink(t.Boot("CONFIG.SYS").c_str());
         mkdir(t.Boot("CONFIG.SYS").c_str(), 0755);
     },
     false, "C:\\config.sys (@/CONFIG.SYS) is not a regular file. Nothing was written."},
    {"ConfigSysHoldsAZeroByte",
     [](const UpdateTest& t) { WriteBytes(t.Boot("CONFIG.SYS"), std::string("A\0B\r\n", 5)); },
     true,
     "C:\\config.sys (@/CONFIG.SYS) holds a zero byte, which no line can hold. Nothing was "
     "written."},
    {"ConfigSysLinksOut",
     [](const UpdateTest& t) {
         unlink(t.Boot("CONFIG.SYS").c_str());
         symlink(t.Outside("secret").c_str(), t.Boot("CONFIG.SYS").c_str());
     },
     true,
     "C:\\config.sys (@/CONFIG.SYS) is a link that leads out of the boot drive's folder or "
     "through CONFIG.VOK. Nothing was written."},
    {"CopyCannotBeWritten",
     [](const UpdateTest& t) {
         unlink(t.Boot("config.vok").c_str());
         mkdir(t.Boot("config.vok").c_str(), 0755);
     },
     true,
     "C:\\config.vok (@/config.vok) could not be written: this user may not write it, it is not "
     "a regular file, or its owner, group or ACL cannot be kept. CONFIG.SYS was not replaced, "
     "since its copy could not be kept."},
    {"ProposalCannotBeWritten",
     [](const UpdateTest& t) {
         unlink(t.Boot("config.vok").c_str());
         mkdir(t.Boot("config.vok").c_str(), 0755);
     },
     false,
     "C:\\config.vok (@/config.vok) could not be written: this user may not write it, it is not "
     "a regular file, or its owner, group or ACL cannot be kept."},
    {"Done", [](const UpdateTest&) {}, true, ""},
};

class UpdateFailure : public UpdateTest, public testing::WithParamInterface<FailureCase> {};

// The user is told which file, what failed and what was written.
TEST_P(UpdateFailure, SaysWhichFileAndWhy) {
    const FailureCase& c = GetParam();
    c.setup(*this);
    std::string reason = c.reason;
    if (size_t at = reason.find('@'); at != std::string::npos) {
        reason.replace(at, 1, Boot());
    }
    EXPECT_EQ(ModifyConfigSys(kDir, c.update) != 0, !reason.empty());
    EXPECT_EQ(ConfigSysFailure(), reason);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateFailure, testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A CONFIG.SYS that is a FIFO is not waited on: nothing is read or written.
TEST_F(UpdateTest, AFifoAsConfigSysWritesNothing) {
    unlink(Boot("CONFIG.SYS").c_str());
    ASSERT_EQ(mkfifo(Boot("CONFIG.SYS").c_str(), 0644), 0);
    EXPECT_EXIT(
        {
            alarm(10);
            std::_Exit(ModifyConfigSys(kDir, 1) != 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(Describe(Boot("CONFIG.SYS")), "no file");
    EXPECT_EQ(Describe(Boot("config.vok")), "stale");
}

const uid_t kNobody = 65534;

std::string AclOf(const std::string& path) {
    char value[4096];
    ssize_t length = lgetxattr(path.c_str(), "system.posix_acl_access", value, sizeof value);
    return length > 0 ? std::string(value, length) : "";
}

// Gives another user the right to read the file, by setfacl of the acl
// package that scripts/deps installs; false where the file system has no
// ACLs.
bool AllowOneMoreReader(const std::string& path) {
    std::string user = "u:" + std::to_string(getuid() + 1) + ":r";
    char* argv[] = {const_cast<char*>("setfacl"), const_cast<char*>("-m"), &user[0],
                    const_cast<char*>(path.c_str()), nullptr};
    pid_t pid;
    int status = -1;
    if (posix_spawnp(&pid, "setfacl", nullptr, nullptr, argv, environ) != 0) {
        ADD_FAILURE() << "setfacl cannot be run: scripts/deps installs the acl package";
        return false;
    }
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The copy of a private CONFIG.SYS, and the proposal made from it, are as
// private as CONFIG.SYS: its owner, group, mode and ACL.
TEST_F(UpdateTest, ANewConfigVokIsAsPrivateAsConfigSys) {
    std::string sys = Boot("CONFIG.SYS");
    std::string vok = Boot("config.vok");
    ASSERT_EQ(chmod(sys.c_str(), 0640), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(sys.c_str(), kNobody, kNobody), 0);
    }
    if (!AllowOneMoreReader(sys)) {
        GTEST_SKIP() << "the temporary folder's file system has no ACLs";
    }
    for (int update : {1, 0}) {
        SCOPED_TRACE(update ? "update" : "proposal");
        WriteBytes(sys, kOld);
        unlink(vok.c_str());
        ASSERT_EQ(ModifyConfigSys(kDir, update), 0) << ConfigSysFailure();
        struct stat made {
        }, model{};
        ASSERT_EQ(lstat(vok.c_str(), &made), 0);
        ASSERT_EQ(lstat(sys.c_str(), &model), 0);
        EXPECT_EQ(made.st_mode & 07777, 0640u);
        EXPECT_EQ(made.st_uid, model.st_uid);
        EXPECT_EQ(made.st_gid, model.st_gid);
        EXPECT_EQ(AclOf(vok), AclOf(sys));
        EXPECT_NE(AclOf(vok), "");
        EXPECT_EQ(Describe(vok), update ? "old" : "merged");
    }
}

// While another program holds the boot drive's lock, CONFIG.SYS is busy and
// an update waits for it; afterwards both see it free.
TEST_F(UpdateTest, AnUpdateWaitsWhileAnotherProgramHoldsTheLock) {
    EXPECT_EQ(ConfigSysBusy(), 0);
    HFILELOCK other = NULLHANDLE;
    ASSERT_EQ(DosLockHostFile(Boot().c_str(), FALSE, &other), NO_ERROR);
    EXPECT_NE(ConfigSysBusy(), 0);

    std::atomic<bool> done{false};
    std::thread update([&] {
        EXPECT_EQ(ModifyConfigSys(kDir, 1), 0);
        done = true;
    });
    // Time for an update that did not wait to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(done);
    EXPECT_EQ(Describe(Boot("CONFIG.SYS")), "old");
    EXPECT_EQ(DosUnlockHostFile(other), NO_ERROR);
    update.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(Describe(Boot("CONFIG.SYS")), "merged");
    EXPECT_EQ(ConfigSysBusy(), 0);
}

// A boot drive's folder that this user may pass but not read cannot be
// locked: nothing is written, and the user is told. As root the update runs
// as nobody, who owns the folder.
TEST_F(UpdateTest, AFolderThatCannotBeLockedIsNotWritten) {
    PassableForAll passable(Boot());
    if (geteuid() == 0) {
        ASSERT_EQ(chown(Boot().c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(chown(Boot("CONFIG.SYS").c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(chown(Boot("config.vok").c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(chmod(Boot().c_str(), 0311), 0);
    std::string expected = "The boot drive's folder (" + Boot() +
                           ") could not be locked against another installer. Nothing was "
                           "written.";
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
                std::_Exit(2);
            }
            bool refused = ModifyConfigSys(kDir, 1) != 0 && ConfigSysFailure() == expected &&
                           ConfigSysBusy() == 0;
            std::_Exit(refused ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    ASSERT_EQ(chmod(Boot().c_str(), 0755), 0);
    EXPECT_EQ(Describe(Boot("CONFIG.SYS")), "old");
    EXPECT_EQ(Describe(Boot("config.vok")), "stale");
}

}  // namespace
