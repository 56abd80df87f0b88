// A program's start-up of the drive table. The per-user folder of drives
// is found through the password database when HOME is not set, which only
// programs that set the table up need: unzip.exe, linked statically, reads
// the table from PM_DRIVES alone.
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "kernel/drives.h"
#include "pm/dos.h"

namespace {

std::string UserDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        return xdg;
    }
    const char* env = std::getenv("HOME");
    std::string home = env ? env : "";
    if (home.empty()) {
        const passwd* user = getpwuid(getuid());
        home = user && user->pw_dir ? user->pw_dir : "/tmp";
    }
    return (std::filesystem::path(home) / ".local" / "share").string();
}

}  // namespace

APIRET DosSetupDrives(const DRIVESETUP* pSetup) {
    pm::kernel::UserDrives user;
    if (pSetup) {
        user.userFolder = pSetup->pszUserFolder ? pSetup->pszUserFolder : "";
        user.bootFile = pSetup->pszBootFile ? pSetup->pszBootFile : "";
        user.bootText = pSetup->pfnBootText;
        user.moreDrives = pSetup->pszMoreDrives ? pSetup->pszMoreDrives : "";
    }
    user.dataFolder = UserDataFolder;
    std::string refused = pm::kernel::SetUpDrives(user);
    if (!refused.empty()) {
        std::fprintf(stderr, "%s\n", refused.c_str());
        return ERROR_INVALID_PARAMETER;
    }
    return NO_ERROR;
}
