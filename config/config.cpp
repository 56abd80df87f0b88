#include "config/config.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "pm/dos.h"

ConfigSys cfg;

namespace {

// Why the last update did not write everything, for the user.
std::string failure;

// The host names of the boot drive's folder and of its files, and the
// drive names the user knows them by.
struct BootFiles {
    char folder[PATH_MAX];
    char configSys[PATH_MAX];
    char configVok[PATH_MAX];
    char sysName[16];
    char vokName[16];
};

std::string Named(const char* driveName, const char* host) {
    return std::string(driveName) + " (" + host + ")";
}

std::string WhyUnreadable(int rc) {
    switch (rc) {
        case ERROR_FILE_NOT_FOUND:
            return "does not exist";
        case ERROR_NOT_A_FILE:
            return "is not a regular file";
        case ERROR_FILE_TOO_LARGE:
            return "holds more than 64 MiB";
        case ERROR_ACCESS_DENIED:
            return "cannot be read by this user";
        case ERROR_INVALID_DATA:
            return "holds a zero byte, which no line can hold";
    }
    return "could not be read";
}

std::string WhyNotWritten(int rc) {
    switch (rc) {
        case ERROR_DISK_FULL:
            return "the disk is full";
        case ERROR_ACCESS_DENIED:
            return "this user may not write it, it is not a regular file, or its owner, group "
                   "or ACL cannot be kept";
        case ERROR_PATH_NOT_FOUND:
            return "its folder cannot be found";
    }
    return "writing it failed";
}

// Non-zero, with the reason kept for ConfigSysFailure.
int Failed(const std::string& why) {
    failure = why;
    return 1;
}

// The host file of "X:\name" on the boot drive; false when it has none.
bool BootDriveFile(ULONG boot, const char* name, char* host, ULONG size) {
    char drivePath[32];
    snprintf(drivePath, sizeof drivePath, "%c:\\%s", static_cast<char>(0x40 + boot), name);
    return DosQueryHostPath(drivePath, host, size) == NO_ERROR;
}

bool FindBootFiles(BootFiles& files) {
    ULONG boot = 0;
    DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &boot, sizeof boot);
    char letter = static_cast<char>(0x40 + boot);
    snprintf(files.sysName, sizeof files.sysName, "%c:\\config.sys", letter);
    snprintf(files.vokName, sizeof files.vokName, "%c:\\config.vok", letter);
    return BootDriveFile(boot, "", files.folder, sizeof files.folder) &&
           BootDriveFile(boot, "config.sys", files.configSys, sizeof files.configSys) &&
           BootDriveFile(boot, "config.vok", files.configVok, sizeof files.configVok);
}

// CONFIG.SYS may be a link the user made, but only to a file of the boot
// drive's folder, and not through CONFIG.VOK, which the update replaces.
bool FindConfigSys(const BootFiles& files, char* target, ULONG size) {
    return DosQueryHostTarget(files.configSys, files.folder, files.configVok, target, size) ==
           NO_ERROR;
}

// Non-zero when the merged file was not written.
int Update(BootFiles& files, char* dir, int update) {
    char configSys[PATH_MAX];
    std::string sys = Named(files.sysName, files.configSys);
    std::string vok = Named(files.vokName, files.configVok);
    if (!FindConfigSys(files, configSys, sizeof configSys)) {
        return Failed(sys +
                      " is a link that leads out of the boot drive's folder or through "
                      "CONFIG.VOK. Nothing was written.");
    }
    // A partial read would lose lines in the copy and in the rewrite.
    if (int rc = cfg.Load(configSys)) {
        return Failed(Named(files.sysName, configSys) + " " + WhyUnreadable(rc) +
                      ". Nothing was written.");
    }
    // CONFIG.VOK holds CONFIG.SYS's lines, so it is as private as CONFIG.SYS.
    if (update) {
        if (int rc = cfg.Save(files.configVok, configSys)) {
            return Failed(vok + " could not be written: " + WhyNotWritten(rc) +
                          ". CONFIG.SYS was not replaced, since its copy could not be kept.");
        }
        cfg.Modify(dir);
        if (int rc = cfg.Save(configSys)) {
            return Failed(Named(files.sysName, configSys) + " was not replaced: " +
                          WhyNotWritten(rc) + ". " + files.vokName + " holds a copy of it.");
        }
        return 0;
    }
    cfg.Modify(dir);
    if (int rc = cfg.Save(files.configVok, configSys)) {
        return Failed(vok + " could not be written: " + WhyNotWritten(rc) + ".");
    }
    return 0;
}

}  // namespace

// The lock is on the boot drive's folder, so that holding it leaves no
// trace there. Where the file system has no locks the update goes on
// without one.
int ModifyConfigSys(char* dir, int update) {
    failure.clear();
    BootFiles files;
    if (!FindBootFiles(files)) {
        return Failed(std::string("The boot drive ") + files.sysName[0] +
                      ": has no folder. Nothing was written.");
    }
    HFILELOCK lock = NULLHANDLE;
    APIRET rc = DosLockHostFile(files.folder, TRUE, &lock);
    if (rc != NO_ERROR && rc != ERROR_NOT_SUPPORTED) {
        return Failed(std::string("The boot drive's folder (") + files.folder +
                      ") could not be locked against another installer. Nothing was written.");
    }
    int failed = Update(files, dir, update);
    if (lock) {
        DosUnlockHostFile(lock);
    }
    return failed;
}

const char* ConfigSysFailure() {
    return failure.c_str();
}

int ConfigSysBusy() {
    BootFiles files;
    HFILELOCK lock = NULLHANDLE;
    if (!FindBootFiles(files)) {
        return 0;
    }
    APIRET rc = DosLockHostFile(files.folder, FALSE, &lock);
    if (rc == NO_ERROR) {
        DosUnlockHostFile(lock);
    }
    return rc == ERROR_LOCK_VIOLATION;
}
