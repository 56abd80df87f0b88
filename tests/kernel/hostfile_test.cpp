// Host files: replacing one as a whole, following links only where they
// may lead, and locks between programs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pm/dos.h"
#include "support.h"

using namespace kerneltest;
namespace fs = std::filesystem;

namespace {

// The usual Linux id of the user nobody, used here for both user and group.
const uid_t kNobody = 65534;
const char kOld[] = "OLD LINE\r\n";

// Pieces handed out from a list, a few at a time.
struct PieceList {
    // The position is kept between calls, so a list serves one replacement only. With perCall at
    // 3, even short lists of more than three pieces need several calls.
    std::vector<std::string> pieces;
    std::size_t next = 0;
    ULONG perCall = 3;
};

// The callback that DosReplaceHostFile draws its bytes from. Seven pieces go out as 3, 3 and 1 if
// cMax allows, and the next call returns 0 for the end. The pieces point into the list's strings,
// so the list must outlive the replacement.
ULONG FromList(PVOID pv, PFILEPIECE aPieces, ULONG cMax) {
    PieceList& list = *static_cast<PieceList*>(pv);
    ULONG count = 0;
    for (; list.next < list.pieces.size() && count < cMax && count < list.perCall; ++count) {
        const std::string& piece = list.pieces[list.next++];
        aPieces[count] = {piece.data(), static_cast<ULONG>(piece.size())};
    }
    return count;
}

// Takes the list by value, so each call starts at the first piece and the caller's list stays
// unused. The null argument means there is no model file.
APIRET Replace(const std::string& name, PieceList list) {
    return DosReplaceHostFile(name.c_str(), nullptr, FromList, &list);
}

APIRET Replace(const std::string& name, const std::string& bytes) {
    return Replace(name, PieceList{{bytes}});
}

// Includes names that begin with a dot, so a temporary file left beside the target shows up.
// Sorted, because the directory gives no fixed order.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Uses lstat, so a link is reported as a link and not as the file it leads to.
struct stat StatOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info;
}

// Every extended attribute of a file, ACL included, by name.
std::map<std::string, std::string> Attributes(const std::string& path) {
    std::vector<char> names(4096);
    ssize_t size = llistxattr(path.c_str(), names.data(), names.size());
    std::map<std::string, std::string> found;
    // The names lie one after another, each ended by a zero byte: "user.origin" has 11 characters,
    // so the next name starts 12 further on. If the listing fails, size is -1 and the map stays
    // empty.
    for (ssize_t at = 0; at < size; at += std::strlen(&names[at]) + 1) {
        std::vector<char> value(4096);
        ssize_t length = lgetxattr(path.c_str(), &names[at], value.data(), value.size());
        found[&names[at]] = std::string(value.data(), length > 0 ? length : 0);
    }
    return found;
}

// Every test has a folder of its own, which lets a plain list of names prove that nothing was left
// behind.
class ReplaceTest : public ::testing::Test {
  protected:
    std::string Path(const std::string& name) const { return folder / name; }

    TempDir folder;
    // Built from folder, which must therefore be declared above it.
    std::string target = folder / "config.sys";
};

struct PieceCase {
    const char* name;
    PieceList list;
};

// The long list has 10000 pieces, far past the 1024 that one writev takes on Linux, with an empty
// one at every seventh line (i = 0, 7, 14). The large piece is 3 MiB, so it may need more than one
// write.
std::vector<PieceCase> PieceCases() {
    std::vector<std::string> many;
    for (int i = 0; i < 5000; i++) {
        many.push_back("line " + std::to_string(i));
        many.push_back(i % 7 ? "\r\n" : "");
    }
    return {
        {"NoPieces", {{}}},
        {"EmptyPiecesAmongOthers", {{"", "A", "", "", "B\r\n", ""}}},
        {"MoreThanOneWritevTakes", {many, 0, 5000}},
        {"OneLargePiece", {{std::string(3 << 20, 'x')}}},
    };
}

// The first case makes the file and each later one replaces the result of the one before. No
// pieces must still give a file, an empty one.
TEST_F(ReplaceTest, WritesEveryPieceInOrder) {
    for (const PieceCase& c : PieceCases()) {
        SCOPED_TRACE(c.name);
        std::string expected;
        for (const std::string& piece : c.list.pieces) {
            expected += piece;
        }
        ASSERT_EQ(Replace(target, c.list), NO_ERROR);
        EXPECT_EQ(ReadFile(target), expected);
        EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"config.sys"});
    }
}

struct LinkCase {
    const char* name;
    const char* linkTo;  // relative to the folder
    bool targetExists;
};

// A link of the name is replaced by the new file, and what it named stays
// as it was, or absent.
TEST_F(ReplaceTest, ALinkOfTheNameIsItselfReplaced) {
    // The link text is relative and is resolved from the folder of the link. ToItself names the
    // link's own path, so following it would never end.
    const LinkCase cases[] = {
        {"ToAFile", "real.sys", true},
        {"Dangling", "missing.sys", false},
        {"ToAFileInAnotherFolder", "other/real.sys", true},
        {"ToItself", "config.sys", false},
    };
    MakeFolders(Path("other"));
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string linked = Path(c.linkTo);
        if (c.targetExists) {
            WriteFile(linked, kOld);
        }
        // Clears the regular file that the round before left, since symlink fails on a name that
        // exists.
        unlink(target.c_str());
        ASSERT_EQ(symlink(c.linkTo, target.c_str()), 0);

        ASSERT_EQ(Replace(target, "NEW\r\n"), NO_ERROR);
        // Needed beside the check of the bytes, which would also pass if the new text had gone
        // through the link.
        EXPECT_TRUE(S_ISREG(StatOf(target).st_mode));
        EXPECT_EQ(ReadFile(target), "NEW\r\n");
        if (c.targetExists) {
            EXPECT_EQ(ReadFile(linked), kOld);
        } else {
            // In ToItself the linked path is the target, which now rightly exists. For the
            // dangling link, the missing file must not have been made.
            EXPECT_FALSE(PathExists(linked) && linked != target);
        }
    }
}

// A private file with an ACL and an attribute of its own: nobody's, 0640,
// one more user allowed to read it. setfacl comes from the acl package,
// which scripts/deps installs, so its absence is a failure.
void MakePrivate(const std::string& path) {
    // The ASSERT and GTEST_SKIP lines leave only this function, so every caller has to check
    // IsSkipped and HasFatalFailure before it goes on.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    // Only root may give a file away; for a plain user the file stays the user's own.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
    }
    if (setxattr(path.c_str(), "user.origin", "kit", 3, 0) != 0) {
        GTEST_SKIP() << "the temporary folder's file system has no user attributes";
    }
    // The id one above the caller's is another user than the caller, and as a number it needs no
    // account.
    RunResult acl =
        kerneltest::Run({"setfacl", "-m", "u:" + std::to_string(getuid() + 1) + ":r", path});
    // A status of -1 means the program did not run, which is a failure. Any other status than 0 is
    // taken as a file system without ACLs, which only skips the test.
    ASSERT_NE(acl.status, -1) << "setfacl cannot be run: scripts/deps installs the acl package";
    if (acl.status != 0) {
        GTEST_SKIP() << "the temporary folder's file system has no ACLs: " << acl.errors;
    }
    // Makes sure that there is an ACL to compare, or the later checks could pass with none on
    // either side.
    ASSERT_EQ(Attributes(path).count("system.posix_acl_access"), 1u);
}

// The mode is compared whole, file type included. Times are left out, as a new file has its own.
void ExpectSameMetadata(const std::string& made, const std::string& model) {
    struct stat after = StatOf(made);
    struct stat before = StatOf(model);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(Attributes(made), Attributes(model));
}

TEST_F(ReplaceTest, KeepsOwnerGroupModeAclAndAttributes) {
    WriteFile(target, kOld);
    MakePrivate(target);
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    std::string copy = Path("before");
    // A hard link keeps the old file and its metadata reachable after the name has gone to the new
    // one.
    ASSERT_EQ(link(target.c_str(), copy.c_str()), 0);

    ASSERT_EQ(Replace(target, "NEW\r\n"), NO_ERROR);
    // Different inodes show that a new file took the name, and that the old one was not rewritten
    // in place.
    EXPECT_NE(StatOf(target).st_ino, StatOf(copy).st_ino);
    ExpectSameMetadata(target, copy);
    EXPECT_EQ(ReadFile(target), "NEW\r\n");
}

// A new file, or one in place of a link, takes everything from the model;
// a file that is there keeps its own.
TEST_F(ReplaceTest, ANewFileTakesTheModelsOwnerGroupModeAndAcl) {
    std::string model = Path("model");
    WriteFile(model, kOld);
    MakePrivate(model);
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    std::string made = Path("config.vok");
    // In the second round the name is a link to the model itself, so writing through it would
    // destroy the model's text; the check of kOld below would catch that.
    for (bool overLink : {false, true}) {
        SCOPED_TRACE(overLink ? "in place of a link" : "new");
        unlink(made.c_str());
        if (overLink) {
            ASSERT_EQ(symlink("model", made.c_str()), 0);
        }
        // The temporary list lives until the end of the full expression, so the pointer stays
        // valid for the whole call.
        ASSERT_EQ(DosReplaceHostFile(made.c_str(), model.c_str(), FromList,
                                     std::make_unique<PieceList>(PieceList{{"NEW\r\n"}}).get()),
                  NO_ERROR);
        EXPECT_TRUE(S_ISREG(StatOf(made).st_mode));
        ExpectSameMetadata(made, model);
        EXPECT_EQ(ReadFile(model), kOld);
    }
    // Gives the existing file a mode that differs from the model's. The next replacement must keep
    // 0600, although the same model is named again.
    ASSERT_EQ(chmod(made.c_str(), 0600), 0);
    ASSERT_EQ(DosReplaceHostFile(made.c_str(), model.c_str(), FromList,
                                 std::make_unique<PieceList>(PieceList{{"AGAIN\r\n"}}).get()),
              NO_ERROR);
    EXPECT_EQ(StatOf(made).st_mode & 07777, 0600u);
    EXPECT_EQ(ReadFile(made), "AGAIN\r\n");
}

// A model of another owner cannot give its owner to a file that a plain user
// makes: the file is made all the same (a proposal beside a system's
// CONFIG.SYS), this user's and readable by this user alone, whatever the
// model's group, other bits or ACL allow.
TEST_F(ReplaceTest, AModelOfAnotherOwnerGivesAFileForThisUserAlone) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "a model of another owner needs root to make";
    }
    std::string model = Path("model");
    WriteFile(model, kOld);
    MakePrivate(model);
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    // MakePrivate gave the model to nobody, the user the child becomes, so it goes back to root
    // here. The ACL stays, and mode 0664 lets others read it.
    ASSERT_EQ(chown(model.c_str(), 0, 0), 0);
    ASSERT_EQ(chmod(model.c_str(), 0664), 0);
    // The child runs as nobody and must be able to make files in this folder.
    ASSERT_EQ(chmod(folder.path().c_str(), 0777), 0);
    PassableForAll passable(folder.path());
    std::string made = Path("config.vok");
    pid_t child = fork();
    if (child == 0) {
        // The group goes first: once setuid has given up root, setgid would be refused. Status 2
        // marks a failed set-up, apart from 1 for a failed replacement.
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0) {
            std::_Exit(2);
        }
        PieceList pieces{{"NEW\r\n"}};
        // Ends the child at once, so it neither runs the remaining tests nor removes the folder
        // that the parent still uses.
        std::_Exit(
            DosReplaceHostFile(made.c_str(), model.c_str(), FromList, &pieces) == NO_ERROR ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    struct stat after = StatOf(made);
    EXPECT_EQ(after.st_uid, kNobody);
    // Neither the group's nor the others' bits of 0664 may carry over, and the model's ACL, which
    // lets one more user read, must be gone too.
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    EXPECT_EQ(Attributes(made).count("system.posix_acl_access"), 0u);
    EXPECT_EQ(ReadFile(made), "NEW\r\n");
}

// What an ordinary user may not write is not replaced either, though the
// folder would let the rename through; nor is a file whose owner could
// not be kept.
struct RefusalCase {
    const char* name;
    mode_t mode;
    bool ownedByAnother;
};

// The folder is open to all, so a rename alone would succeed in each case.
// AnotherOwnersWritableFile could even be written in place, but a new file would belong to nobody
// instead of root.
TEST_F(ReplaceTest, RefusesWhatAPlainWriteCouldNotDo) {
    const RefusalCase cases[] = {
        {"ReadOnly", 0444, false},
        {"AnotherOwnersFile", 0644, true},
        {"AnotherOwnersWritableFile", 0666, true},
    };
    bool root = geteuid() == 0;
    ASSERT_EQ(chmod(folder.path().c_str(), 0777), 0);
    PassableForAll passable(folder.path());
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Printed and passed over rather than skipped, since GTEST_SKIP would end the whole test
        // and lose the cases that can run.
        if (c.ownedByAnother && !root) {
            std::printf("%s: skipped, a file of another owner needs root to make\n", c.name);
            continue;
        }
        WriteFile(target, kOld);
        // As root the file is nobody's own, of nobody's group, or root's for
        // another owner, and the replacement runs as nobody: only the mode
        // or the owner can refuse it.
        if (root) {
            // Done by the parent while it is still root; the child gives up that right before it
            // tries the replacement.
            ASSERT_EQ(chown(target.c_str(), c.ownedByAnother ? 0 : kNobody,
                            c.ownedByAnother ? 0 : kNobody),
                      0);
        }
        ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
        struct stat before = StatOf(target);
        pid_t child = fork();
        if (child == 0) {
            if (root && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
                std::_Exit(2);
            }
            // Only ERROR_ACCESS_DENIED counts, so a failure for some other reason does not pass as
            // a refusal.
            std::_Exit(Replace(target, "NEW\r\n") == ERROR_ACCESS_DENIED ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(ReadFile(target), kOld);
        struct stat after = StatOf(target);
        // The same inode proves that the file was never exchanged, not even for one with equal
        // bytes.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"config.sys"});
    }
}

TEST_F(ReplaceTest, RefusesWhatIsNoFile) {
    // Opening a FIFO for writing waits for a reader, so a replacement that simply opened the name
    // would hang here.
    ASSERT_EQ(mkfifo(target.c_str(), 0644), 0);
    MakeFolders(Path("folder"));
    for (const std::string& name : {target, Path("folder"), Path("no/such/folder/x")}) {
        EXPECT_NE(Replace(name, "NEW\r\n"), NO_ERROR) << name;
    }
    EXPECT_TRUE(S_ISFIFO(StatOf(target).st_mode));
    EXPECT_EQ(Names(folder.path()), (std::vector<std::string>{"config.sys", "folder"}));
}

// Killed while writing, the replacement leaves no file behind: the bytes
// went into a file without a name.
TEST_F(ReplaceTest, AKillWhileWritingLeavesNothingBehind) {
    WriteFile(target, kOld);
    pid_t child = fork();
    if (child == 0) {
        // Has no captures, so it converts to the plain function pointer that the call takes. Two
        // pieces of 25 bytes are handed out and the third call kills the process. It never returns
        // 0, so the replacement cannot finish first.
        auto killHalfWay = [](PVOID, PFILEPIECE aPieces, ULONG) -> ULONG {
            static int calls = 0;
            if (++calls == 3) {
                raise(SIGKILL);
            }
            aPieces[0] = {"a piece of the new file\r\n", 25};
            return 1;
        };
        DosReplaceHostFile(target.c_str(), nullptr, killHalfWay, nullptr);
        std::_Exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // SIGKILL cannot be caught, so no clean-up code ran in the child. An ordinary exit would mean
    // that the replacement came to an end.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(ReadFile(target), kOld);
    EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"config.sys"});
}

// In a child: with /proc hidden when asked, which needs root.
bool HideProc() {
    // The order matters. The process first gets mounts of its own, then makes them private so that
    // the unmount does not spread to the rest of the system, and only then detaches /proc. The
    // last test makes sure that it is really gone.
    return unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           umount2("/proc", MNT_DETACH) == 0 && access("/proc/self/fd", F_OK) != 0;
}

// Without /proc an unnamed file cannot be named; a named temporary file
// takes its place.
TEST_F(ReplaceTest, WithoutProcANamedTemporaryServes) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "hiding /proc needs root";
    }
    WriteFile(target, kOld);
    pid_t child = fork();
    if (child == 0) {
        if (!HideProc()) {
            std::_Exit(2);
        }
        // Status 2 above means that /proc could not be hidden, so it is not mistaken for a failed
        // replacement.
        std::_Exit(Replace(target, "NEW\r\n") == NO_ERROR ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadFile(target), "NEW\r\n");
    EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"config.sys"});
}

// A write that fails half-way, here at a file-size limit, leaves the old
// file and no temporary one, named or not.
TEST_F(ReplaceTest, AFailedWriteLeavesNothingBehind) {
    for (bool withoutProc : {false, true}) {
        SCOPED_TRACE(withoutProc ? "named temporary file" : "unnamed temporary file");
        if (withoutProc && geteuid() != 0) {
            std::printf("named temporary file: skipped, hiding /proc needs root\n");
            continue;
        }
        WriteFile(target, kOld);
        pid_t child = fork();
        if (child == 0) {
            // The 4096 bytes below cannot fit in 16, so the write must fail after at most 16 of
            // them.
            const rlimit small = {16, 16};
            // SIGXFSZ would by default kill the child at the limit. Ignored, it lets the write
            // return an error, so that the replacement's own clean-up is tested.
            if ((withoutProc && !HideProc()) || setrlimit(RLIMIT_FSIZE, &small) != 0 ||
                signal(SIGXFSZ, SIG_IGN) == SIG_ERR) {
                std::_Exit(2);
            }
            // Turned round from the other tests: the child reports 0 when the replacement fails,
            // as it should.
            std::_Exit(Replace(target, std::string(4096, 'x')) == NO_ERROR ? 1 : 0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(ReadFile(target), kOld);
        EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"config.sys"});
    }
}

// Names a replacement cut short leaves, from before this program started,
// go with the next replacement of the same file; other names stay.
TEST_F(ReplaceTest, RemovesTemporariesThatAnEarlierProgramLeft) {
    WriteFile(target, kOld);
    // The names that go are a dot, the target's name, a dot and eight lower-case letters or
    // digits, and they are old.
    const char* stale[] = {".config.sys.ab12cd34", ".config.sys.00000000"};
    // Each name misses one condition: the first is too new, the second too short, the third
    // belongs to another file and the last has capitals.
    const char* kept[] = {".config.sys.fresh000", ".config.sys.ab12", ".config.vok.ab12cd34",
                          ".config.sys.AB12CD34"};
    for (const char* name : stale) {
        WriteFile(Path(name), "left by a kill");
    }
    for (const char* name : kept) {
        WriteFile(Path(name), "not ours, or not old");
    }
    const timespec past[2] = {{1577934245, 0}, {1577934245, 0}};
    for (const char* name : stale) {
        ASSERT_EQ(utimensat(AT_FDCWD, Path(name).c_str(), past, 0), 0);
    }
    // Made old as well, so that only their form can save them. The fresh000 name keeps its new
    // time, so that only its age can.
    for (const char* name : {".config.sys.ab12", ".config.vok.ab12cd34", ".config.sys.AB12CD34"}) {
        ASSERT_EQ(utimensat(AT_FDCWD, Path(name).c_str(), past, 0), 0);
    }

    ASSERT_EQ(Replace(target, "NEW\r\n"), NO_ERROR);
    std::vector<std::string> expected(std::begin(kept), std::end(kept));
    expected.push_back("config.sys");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(folder.path()), expected);
}

// ---- Following links within a folder -----------------------------------------------

struct TargetCase {
    // The links are made in the order listed. A null target goes with a refusal, and the buffer is
    // then not looked at.
    const char* name;
    std::vector<std::pair<const char*, const char*>> links;  // name -> target; "@" = the test root
    const char* start;
    const char* avoid;  // below the boot folder, or nullptr
    APIRET expected;
    const char* target;  // below the test root
};

// Replaces "@" only as the first character; relative link texts pass through unchanged.
std::string WithRoot(const std::string& text, const std::string& root) {
    return text[0] == '@' ? root + text.substr(1) : text;
}

// A relative link counts from its own folder: boot/a.sys leads to boot/sub/b.sys, whose
// ../config.sys is boot/config.sys. Every step must stay in the folder, even if nothing exists at
// the end. The avoided name is refused anywhere on the way, as in ThroughTheAvoidedName, but
// BesideTheAvoidedName passes because its path never touches that name, though both lead to one
// file.
TEST(HostTarget, FollowsLinksThatStayInTheFolder) {
    const TargetCase cases[] = {
        {"PlainFile", {}, "boot/config.sys", nullptr, NO_ERROR, "boot/config.sys"},
        {"Missing", {}, "boot/missing.sys", nullptr, NO_ERROR, "boot/missing.sys"},
        {"RelativeLink",
         {{"boot/link.sys", "config.sys"}},
         "boot/link.sys",
         nullptr,
         NO_ERROR,
         "boot/config.sys"},
        {"ChainIntoASubfolder",
         {{"boot/a.sys", "sub/b.sys"}, {"boot/sub/b.sys", "../config.sys"}},
         "boot/a.sys",
         nullptr,
         NO_ERROR,
         "boot/config.sys"},
        {"AbsoluteLinkInside",
         {{"boot/abs.sys", "@/boot/config.sys"}},
         "boot/abs.sys",
         nullptr,
         NO_ERROR,
         "boot/config.sys"},
        {"AbsoluteLinkOut",
         {{"boot/out.sys", "@/outside/secret"}},
         "boot/out.sys",
         nullptr,
         ERROR_ACCESS_DENIED,
         nullptr},
        {"RelativeLinkOut",
         {{"boot/out.sys", "../outside/secret"}},
         "boot/out.sys",
         nullptr,
         ERROR_ACCESS_DENIED,
         nullptr},
        {"DanglingLinkOut",
         {{"boot/out.sys", "@/outside/new"}},
         "boot/out.sys",
         nullptr,
         ERROR_ACCESS_DENIED,
         nullptr},
        {"ThroughAFolderLinkOut",
         {{"boot/door", "@/outside"}, {"boot/via.sys", "door/secret"}},
         "boot/via.sys",
         nullptr,
         ERROR_ACCESS_DENIED,
         nullptr},
        {"ToTheAvoidedName",
         {{"boot/link.sys", "config.vok"}},
         "boot/link.sys",
         "config.vok",
         ERROR_ACCESS_DENIED,
         nullptr},
        {"ThroughTheAvoidedName",
         {{"boot/link.sys", "config.vok"}, {"boot/config.vok", "config.sys"}},
         "boot/link.sys",
         "config.vok",
         ERROR_ACCESS_DENIED,
         nullptr},
        {"BesideTheAvoidedName",
         {{"boot/link.sys", "config.sys"}, {"boot/config.vok", "config.sys"}},
         "boot/link.sys",
         "config.vok",
         NO_ERROR,
         "boot/config.sys"},
        {"Loop",
         {{"boot/a.sys", "b.sys"}, {"boot/b.sys", "a.sys"}},
         "boot/a.sys",
         nullptr,
         ERROR_ACCESS_DENIED,
         nullptr},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, since several cases use the same link names.
        TempDir root;
        MakeFolders(root / "boot/sub");
        MakeFolders(root / "outside");
        WriteFile(root / "boot/config.sys", kOld);
        WriteFile(root / "outside/secret", "not for the boot drive");
        for (const auto& [name, to] : c.links) {
            ASSERT_EQ(symlink(WithRoot(to, root.path()).c_str(), (root / name).c_str()), 0);
        }
        // A named string, so that the pointer passed below stays valid during the call.
        std::string avoid = c.avoid ? root / "boot/" + c.avoid : "";
        char target[4096] = "";
        EXPECT_EQ(DosQueryHostTarget((root / c.start).c_str(), (root / "boot").c_str(),
                                     c.avoid ? avoid.c_str() : nullptr, target, sizeof target),
                  c.expected);
        if (c.target) {
            EXPECT_EQ(target, root / c.target);
        }
    }
}

// Without a folder there is no limit on where the link may lead. A buffer of 4 bytes cannot hold
// the path, and the call reports that.
TEST(HostTarget, AnywhereWithoutAFolder) {
    TempDir root;
    WriteFile(root / "file", kOld);
    ASSERT_EQ(symlink((root / "file").c_str(), (root / "link").c_str()), 0);
    char target[4096] = "";
    EXPECT_EQ(DosQueryHostTarget((root / "link").c_str(), nullptr, nullptr, target, sizeof target),
              NO_ERROR);
    EXPECT_EQ(target, root / "file");
    EXPECT_EQ(DosQueryHostTarget((root / "link").c_str(), nullptr, nullptr, target, 4),
              ERROR_BUFFER_OVERFLOW);
}

// ---- Locks ---------------------------------------------------------------------------

TEST(HostLock, OneHolderAtATime) {
    TempDir folder;
    HFILELOCK first = NULLHANDLE, second = NULLHANDLE;
    ASSERT_EQ(DosLockHostFile(folder.path().c_str(), FALSE, &first), NO_ERROR);
    // Refused even within one process, so the lock belongs to the handle and not to the process.
    EXPECT_EQ(DosLockHostFile(folder.path().c_str(), FALSE, &second), ERROR_LOCK_VIOLATION);
    EXPECT_EQ(second, NULLHANDLE);

    // Atomic, because the waiter writes it while this thread reads it.
    std::atomic<bool> taken{false};
    std::thread waiter([&] {
        HFILELOCK lock = NULLHANDLE;
        EXPECT_EQ(DosLockHostFile(folder.path().c_str(), TRUE, &lock), NO_ERROR);
        taken = true;
        DosUnlockHostFile(lock);
    });
    // Time for a waiter that did not wait to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Must not be fatal: leaving the test before join would destroy a running thread, which ends
    // the program.
    EXPECT_FALSE(taken);
    // Lets the waiter go on. Joining before this line would wait for ever.
    EXPECT_EQ(DosUnlockHostFile(first), NO_ERROR);
    waiter.join();
    EXPECT_TRUE(taken);
    // The folder itself is locked, and no lock file is left in it.
    EXPECT_TRUE(TreeBelow(folder.path()).empty());
}

TEST(HostLock, RefusesWhatCannotBeLockedWithoutWaiting) {
    TempDir folder;
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0644), 0);
    HFILELOCK lock = NULLHANDLE;
    // TRUE asks to wait for a lock, yet the call must come back at once: opening a FIFO may block
    // until the other end is opened.
    EXPECT_EQ(DosLockHostFile((folder / "fifo").c_str(), TRUE, &lock), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DosLockHostFile((folder / "missing").c_str(), TRUE, &lock), ERROR_PATH_NOT_FOUND);
    // A missing file is reported and not made for the sake of the lock.
    EXPECT_FALSE(PathExists(folder / "missing"));
}

}  // namespace
