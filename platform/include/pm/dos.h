// Kernel services: drives, system information and program resources.
#pragma once

#include "pm/types.h"

#define NO_ERROR 0
#define ERROR_INVALID_DRIVE 15
#define ERROR_INVALID_PARAMETER 87
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_ADDRESS 487
#define ERROR_BUFFER_OVERFLOW 111
#define ERROR_RESOURCE_NOT_FOUND 1627

#define QSV_BOOT_DRIVE 5

// Memory flags reported by DosQueryMem.
#define PAG_READ 0x0001
#define PAG_WRITE 0x0002
#define PAG_COMMIT 0x0010

// Resource types.
#define RT_POINTER 1  // icons
#define RT_MENU 4
#define RT_DIALOG 5
#define RT_USER 1024

APIRET DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical);
APIRET DosSetDefaultDisk(ULONG disknum);  // 1 = A:
APIRET DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf);
APIRET DosGetResource(HMODULE hmod, ULONG idType, ULONG idName, PPVOID ppb);
APIRET DosFreeResource(PVOID pb);
// The size counts whole 4096-byte pages from pb to the end of its block.
APIRET DosQueryMem(PVOID pb, PULONG pcb, PULONG pFlag);

// The host file name of a drive path such as "E:\config.sys" or "e:/a/b".
// A rooted path without a drive ("\x") is on the current drive; any other
// path without a drive is relative to the folder the program was started in
// and stays relative. Refuses (returns non-zero) a path whose ".." would
// leave the drive's folder (or, for a start folder outside every drive, the
// start folder), an unmapped drive, or a result longer than the buffer.
APIRET DosQueryHostPath(PCSZ pszDrivePath, PSZ pszHostPath, ULONG cbHostPath);
