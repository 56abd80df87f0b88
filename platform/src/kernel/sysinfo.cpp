// System information items; the boot drive is the one this system knows.
#include <cstring>

#include "kernel/drives.h"
#include "pm/dos.h"

APIRET DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf) {
    if (iStart != QSV_BOOT_DRIVE || iLast != QSV_BOOT_DRIVE || !pBuf) {
        return ERROR_INVALID_PARAMETER;
    }
    if (cbBuf < sizeof(ULONG)) {
        return ERROR_BUFFER_OVERFLOW;
    }
    ULONG boot = pm::kernel::BootDrive();
    std::memcpy(pBuf, &boot, sizeof boot);
    return NO_ERROR;
}
