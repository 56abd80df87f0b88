#include "config/config.h"

#include <climits>
#include <cstdio>

#include "pm/dos.h"

ConfigSys cfg;

namespace {

// The host names of the boot drive's folder and of its files.
struct BootFiles {
    char folder[PATH_MAX];
    char configSys[PATH_MAX];
    char configVok[PATH_MAX];
};

// The host file of "X:\name" on the boot drive; false when it has none.
bool BootDriveFile(ULONG boot, const char* name, char* host, ULONG size) {
    char drivePath[32];
    snprintf(drivePath, sizeof drivePath, "%c:\\%s", static_cast<char>(0x40 + boot), name);
    return DosQueryHostPath(drivePath, host, size) == NO_ERROR;
}

bool FindBootFiles(BootFiles& files) {
    ULONG boot = 0;
    DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &boot, sizeof boot);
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
    // A partial read would lose lines in the copy and in the rewrite.
    if (!FindConfigSys(files, configSys, sizeof configSys) || cfg.Load(configSys) != 0) {
        return 1;
    }
    // CONFIG.VOK holds CONFIG.SYS's lines, so it is as private as CONFIG.SYS.
    if (update) {
        if (cfg.Save(files.configVok, configSys) != 0) {
            return 1;
        }
        cfg.Modify(dir);
        return cfg.Save(configSys);
    }
    cfg.Modify(dir);
    return cfg.Save(files.configVok, configSys);
}

}  // namespace

// The lock is on the boot drive's folder, so that holding it leaves no
// trace there. Where the file system has no locks the update goes on
// without one.
int ModifyConfigSys(char* dir, int update) {
    BootFiles files;
    if (!FindBootFiles(files)) {
        return 1;
    }
    HFILELOCK lock = NULLHANDLE;
    APIRET rc = DosLockHostFile(files.folder, TRUE, &lock);
    if (rc != NO_ERROR && rc != ERROR_NOT_SUPPORTED) {
        return 1;
    }
    int failed = Update(files, dir, update);
    if (lock) {
        DosUnlockHostFile(lock);
    }
    return failed;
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
