// Current and default disk. Changing the default disk only changes what the
// table calls current: the host working directory stays where the program
// started, so relative names keep meaning the start folder.
#include <sys/stat.h>

#include "kernel/drives.h"
#include "pm/dos.h"

using namespace pm::kernel;

namespace {

bool IsFolder(const std::string& path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

APIRET DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical) {
    if (!pdisknum || !plogical) {
        return ERROR_INVALID_PARAMETER;
    }
    *pdisknum = CurrentDrive();
    *plogical = MappedDrives();
    return NO_ERROR;
}

APIRET DosSetDefaultDisk(ULONG disknum) {
    if (!IsFolder(DriveFolder(disknum))) {
        return ERROR_INVALID_DRIVE;
    }
    SetCurrentDrive(disknum);
    return NO_ERROR;
}
