#include "config/config.h"

#include <climits>
#include <cstdio>

#include "pm/dos.h"

ConfigSys cfg;

namespace {

// The host file of "X:\name" on the boot drive; false when it has none.
bool BootDriveFile(ULONG boot, const char* name, char* host, ULONG size) {
    char drivePath[32];
    snprintf(drivePath, sizeof drivePath, "%c:\\%s", static_cast<char>(0x40 + boot), name);
    return DosQueryHostPath(drivePath, host, size) == NO_ERROR;
}

}  // namespace

void ModifyConfigSys(char* dir, int update) {
    ULONG boot = 0;
    DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &boot, sizeof boot);
    char configSys[PATH_MAX];
    char configVok[PATH_MAX];
    if (!BootDriveFile(boot, "config.sys", configSys, sizeof configSys) ||
        !BootDriveFile(boot, "config.vok", configVok, sizeof configVok)) {
        return;
    }
    // A partial read would lose lines in the copy and in the rewrite.
    if (cfg.Load(configSys) != 0) {
        return;
    }
    if (update) {
        if (cfg.Save(configVok) != 0) {
            return;
        }
        cfg.Modify(dir);
        cfg.Save(configSys);
    } else {
        cfg.Modify(dir);
        cfg.Save(configVok);
    }
}
