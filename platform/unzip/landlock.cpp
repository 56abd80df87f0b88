/*
 * Denies the process the file changes in kChangeAnything and grants back, beneath one folder, what
 * extraction needs. RestrictWritesTo asks for the kernel's Landlock version, declares the denied
 * rights, adds the one exception and then enforces the result on its own process. Reading is not
 * among the handled rights and stays as it was.
 */
#include "landlock.h"

#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

// Newer than some kernel headers.
#ifndef LANDLOCK_ACCESS_FS_TRUNCATE
#define LANDLOCK_ACCESS_FS_TRUNCATE (1ULL << 14)
#endif

namespace unzip {
namespace {

constexpr uint64_t kMakeAnything = LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR |
                                   LANDLOCK_ACCESS_FS_MAKE_REG | LANDLOCK_ACCESS_FS_MAKE_SOCK |
                                   LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
                                   LANDLOCK_ACCESS_FS_MAKE_SYM;
constexpr uint64_t kChangeAnything = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE |
                                     LANDLOCK_ACCESS_FS_REMOVE_DIR |
                                     LANDLOCK_ACCESS_FS_REMOVE_FILE | kMakeAnything;
// Leaves out EXECUTE as well as the links, devices, FIFOs and sockets of kMakeAnything, so these
// stay denied beneath the folder too.
constexpr uint64_t kExtract = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR |
                              LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_DIR |
                              LANDLOCK_ACCESS_FS_MAKE_REG;

int LandlockVersion() {
    long version =
        syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return version > 0 ? static_cast<int>(version) : 0;
}

}  // namespace

bool RestrictWritesTo(int fd) {
    int version = LandlockVersion();
    if (version == 0) {
        return false;
    }
    // Rights a kernel does not know cannot be asked for.
    uint64_t refer = version >= 2 ? LANDLOCK_ACCESS_FS_REFER : 0;
    // A right that is handled but not allowed below is denied everywhere: so it is with refer,
    // while truncate is granted again beneath the folder.
    uint64_t truncate = version >= 3 ? LANDLOCK_ACCESS_FS_TRUNCATE : 0;
    landlock_ruleset_attr ruleset{};
    ruleset.handled_access_fs = kChangeAnything | refer | truncate;
    long rules = syscall(SYS_landlock_create_ruleset, &ruleset, sizeof ruleset, 0);
    if (rules < 0) {
        return false;
    }
    landlock_path_beneath_attr beneath{};
    beneath.allowed_access = kExtract | truncate;
    beneath.parent_fd = fd;
    // The order matters: without privileges, the kernel accepts the last call only once
    // PR_SET_NO_NEW_PRIVS is set.
    bool restricted =
        syscall(SYS_landlock_add_rule, rules, LANDLOCK_RULE_PATH_BENEATH, &beneath, 0) == 0 &&
        prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
        syscall(SYS_landlock_restrict_self, rules, 0) == 0;
    close(static_cast<int>(rules));
    return restricted;
}

}  // namespace unzip
