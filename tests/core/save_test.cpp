// Saving replaces CONFIG.SYS as a whole or not at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/cfg.h"
#include "files.h"

namespace {

const char kOld[] = "OLD LINE\r\n";
// An unprivileged id that is not root's, used both as a foreign owner and as the identity a root
// test run drops to.
const uid_t kNobody = 65534;

// Gives each test a fresh folder, a loaded document and the exact bytes that a successful Save
// must write.
class ConfigSaveTest : public testing::Test {
  protected:
    void SetUp() override {
        target = folder / "config.sys";
        char line[] = "NEW LINE";
        std::string source = folder / "source";
        WriteBytes(source, std::string(line) + "\r\n" + std::string(5000, 'x') + "\r\n");
        ASSERT_EQ(doc.Load(&source[0]), 0);
        // The source must go, because the tests compare the folder's complete listing to prove
        // that Save leaves no extra file.
        unlink(source.c_str());
        // Taken from the loaded document and not from the source bytes, so the checks on Save do
        // not depend on how Load treats the very long line.
        expected = ReadBytesOfDocument();
    }

    std::string ReadBytesOfDocument() { return CrLfText(FileLines(doc)); }

    // Keeps the permission, set-id and sticky bits and drops the file type.
    mode_t ModeOf(const std::string& name) {
        struct stat info;
        EXPECT_EQ(stat(name.c_str(), &info), 0);
        return info.st_mode & 07777;
    }

    TempDir folder;
    std::string target;
    ConfigSys doc;
    std::string expected;
};

TEST_F(ConfigSaveTest, NewFileGets0664UnderTheUmask) {
    for (mode_t mask : {mode_t(022), mode_t(002), mode_t(077)}) {
        mode_t previous = umask(mask);
        // Each round has to create the file anew, otherwise the mode of the previous round's file
        // would be kept.
        unlink(target.c_str());
        EXPECT_EQ(doc.Save(&target[0]), 0);
        // The umask belongs to the whole process, so it is put back before anything else creates
        // files. Mask 022 gives 0644, 002 gives 0664 and 077 gives 0600.
        umask(previous);
        EXPECT_EQ(ModeOf(target), 0664 & ~mask) << std::oct << mask;
        EXPECT_EQ(ReadBytes(target), expected);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"config.sys"});
    }
}

TEST_F(ConfigSaveTest, ExistingFileKeepsItsModeAndOwner) {
    WriteBytes(target, kOld);
    bool root = geteuid() == 0;
    if (root) {
        // With a foreign owner, a replacement that simply belonged to root would be noticed. Only
        // root can set this up.
        ASSERT_EQ(chown(target.c_str(), kNobody, kNobody), 0);
    }
    for (mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0755)}) {
        ASSERT_EQ(chmod(target.c_str(), mode), 0);
        EXPECT_EQ(doc.Save(&target[0]), 0);
        EXPECT_EQ(ModeOf(target), mode);
        EXPECT_EQ(ReadBytes(target), expected);
    }
    struct stat info;
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, root ? kNobody : geteuid());
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"config.sys"});
}

// Whatever a link of the name leads to is left alone: the link itself
// becomes the saved file.
TEST_F(ConfigSaveTest, NeverWritesThroughALink) {
    ASSERT_EQ(mkdir((folder / "real").c_str(), 0755), 0);
    std::string real = (folder / "real/config.sys");
    WriteBytes(real, kOld);
    // The first link leads to an existing file, the second to a name that does not exist and must
    // not be created.
    for (const char* to : {"real/config.sys", "created.sys"}) {
        SCOPED_TRACE(to);
        unlink(target.c_str());
        ASSERT_EQ(symlink(to, target.c_str()), 0);
        EXPECT_EQ(doc.Save(&target[0]), 0);
        struct stat info;
        // lstat looks at the name itself, where stat would follow a link and hide that it is still
        // there.
        ASSERT_EQ(lstat(target.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(ReadBytes(target), expected);
        EXPECT_EQ(ReadBytes(real), kOld);
        EXPECT_EQ(folder.Names(), (std::vector<std::string>{"config.sys", "real"}));
    }
}

TEST_F(ConfigSaveTest, TargetsThatAreNoFileAreRefused) {
    ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
    std::string missing = (folder / "no/such/folder/config.sys");
    std::string fifo = (folder / "fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // A directory, a name in a folder that does not exist, and a FIFO, where a plain blocking open
    // for writing would wait for a reader.
    for (std::string name : {target, missing, fifo}) {
        EXPECT_NE(doc.Save(&name[0]), 0) << name;
    }
    struct stat info;
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"config.sys", "fifo"}));
}

// Runs Save in a child process with its own limits, and tells whether it
// reported failure.
template <typename Limit>
void ExpectSaveFailsIn(ConfigSys& doc, std::string target, Limit limit) {
    // The child exits with 0 when Save reports failure, so success here means a refused save.
    // Limits and user ids changed by the callback end with the child.
    EXPECT_EXIT(
        {
            limit();
            std::_Exit(doc.Save(&target[0]) != 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(ConfigSaveTest, FullDiskLeavesTheOldFileAndNoTemporary) {
    WriteBytes(target, kOld);
    ExpectSaveFailsIn(doc, target, [] {
        // By default this signal kills the process; ignored, it lets the write past 1024 bytes
        // fail with an error that Save can report.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = {1024, 1024};
        setrlimit(RLIMIT_FSIZE, &small);
    });
    EXPECT_EQ(ReadBytes(target), kOld);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"config.sys"});
}

TEST_F(ConfigSaveTest, UnwritableFolderLeavesTheOldFileAndNoTemporary) {
    WriteBytes(target, kOld);
    ASSERT_EQ(chmod(target.c_str(), 0644), 0);
    // Creating, renaming or removing an entry needs write permission on the folder, whatever the
    // mode of the file.
    ASSERT_EQ(chmod(folder.path().c_str(), 0555), 0);
    ExpectSaveFailsIn(doc, target, [] {
        // Root may write anywhere; an ordinary user may not.
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
            // A different exit code keeps a failed change of user from passing as a failed save.
            // The group goes first, because after setuid the right to change it is gone.
            std::_Exit(2);
        }
    });
    // Entries can only be removed again once the folder is writable.
    ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
    EXPECT_EQ(ReadBytes(target), kOld);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"config.sys"});
}

}  // namespace
