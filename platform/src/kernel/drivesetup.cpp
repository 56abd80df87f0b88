// A program's start-up of the drive table. The per-user folder of drives
// is found through the password database when HOME is not set, and read
// with the C++ file system library, which only programs that set the table
// up need: unzip.exe, started once per archive, reads the table from
// PM_DRIVES alone and links neither.
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kernel/drives.h"
#include "pm/dos.h"

namespace {

namespace fs = std::filesystem;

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
    return (fs::path(home) / ".local" / "share").string();
}

// The boot drive's folder is made on first use, with the file the program
// asked for, and the other drives it asked for beside it: a drive to install
// on that is not the boot drive. A drive the user removed later stays removed.
void SeedBootDrive(const pm::kernel::UserDrives& user, const fs::path& root, ULONG boot) {
    char letter = static_cast<char>('a' + boot - 1);
    fs::path folder = root / std::string(1, letter);
    std::error_code error;
    if (fs::exists(folder, error) || !fs::create_directories(folder, error)) {
        return;
    }
    if (!user.bootFile.empty() && user.bootText) {
        PCSZ text = user.bootText(static_cast<char>(letter - 'a' + 'A'));
        std::ofstream(folder / user.bootFile, std::ios::binary) << (text ? text : "");
    }
    for (char more : user.moreDrives) {
        if (ULONG drive = pm::kernel::DriveFromLetter(more)) {
            fs::create_directory(root / std::string(1, static_cast<char>('a' + drive - 1)), error);
        }
    }
}

pm::kernel::DriveFolders ScanUserDrives(const pm::kernel::UserDrives& user, ULONG boot,
                                        std::string& shown) {
    pm::kernel::DriveFolders folders;
    if (user.userFolder.empty()) {
        return folders;
    }
    fs::path root = fs::path(UserDataFolder()) / user.userFolder;
    shown = root.string();
    SeedBootDrive(user, root, boot);
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(root, error)) {
        std::string name = entry.path().filename().string();
        ULONG drive = name.size() == 1 ? pm::kernel::DriveFromLetter(name[0]) : 0;
        if (drive && entry.is_directory(error)) {
            folders[drive - 1] = entry.path().string();
        }
    }
    return folders;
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
    user.scan = ScanUserDrives;
    std::string refused = pm::kernel::SetUpDrives(user);
    if (!refused.empty()) {
        std::fprintf(stderr, "%s\n", refused.c_str());
        return ERROR_INVALID_PARAMETER;
    }
    return NO_ERROR;
}
