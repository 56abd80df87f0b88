// Kernel services: drives, system information and program resources.
#pragma once

#include "pm/types.h"

#define NO_ERROR 0
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_INVALID_DRIVE 15
#define ERROR_INVALID_PARAMETER 87
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_ADDRESS 487
#define ERROR_BUFFER_OVERFLOW 111
#define ERROR_WRITE_FAULT 29
#define ERROR_READ_FAULT 30
#define ERROR_INVALID_DATA 13
#define ERROR_LOCK_VIOLATION 33
#define ERROR_DISK_FULL 112
#define ERROR_NOT_SUPPORTED 50
#define ERROR_FILE_TOO_LARGE 223
#define ERROR_NOT_A_FILE 1101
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
APIRET DosSleep(ULONG msec);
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
// The host folder the program was started in, or that its command line
// named: where a relative path without a drive leads.
APIRET DosQueryStartFolder(PSZ pszHostFolder, ULONG cbHostFolder);

// ---- The drive table ---------------------------------------------------------

// What a program tells the drive table at start-up. Without PM_DRIVES the
// drives are the one-letter folders of pszUserFolder under $XDG_DATA_HOME
// (or ~/.local/share); a boot drive made there is given the file
// pszBootFile with the text that pfnBootText returns for its letter (A to Z),
// and the drives whose letters pszMoreDrives lists ("d") are made beside it.
typedef PCSZ (*PFNBOOTTEXT)(CHAR chDrive);
struct DRIVESETUP {
    PCSZ pszUserFolder;
    PCSZ pszBootFile;
    PFNBOOTTEXT pfnBootText;
    PCSZ pszMoreDrives;
};

// Builds the drive table from PM_DRIVES and PM_BOOTDRIVE, or from the user's
// folder, and hands it on to the programs this one starts. A malformed pair,
// a folder that is relative or missing, or a boot drive that is no letter or
// not mapped is refused: one line on standard error names the setting and
// its value, the table is left empty and the result is ERROR_INVALID_PARAMETER.
APIRET DosSetupDrives(const DRIVESETUP* pSetup);

// ---- Host files -----------------------------------------------------------------

// The file that a host name leads to through symbolic links, as a full path
// without links, in pszTarget; the name itself when it is no link or does not
// exist. ERROR_ACCESS_DENIED when a name on the way lies outside the folder
// pszWithin, or is pszAvoid (nullptr: none), or the links loop.
APIRET DosQueryHostTarget(PCSZ pszHostName, PCSZ pszWithin, PCSZ pszAvoid, PSZ pszTarget,
                          ULONG cbTarget);

// One piece of a file's bytes.
struct FILEPIECE {
    const void* pb;
    ULONG cb;
};
typedef FILEPIECE* PFILEPIECE;
// Hands out a new file's bytes in order: fills at most cMax pieces and
// returns how many, 0 once every byte has been handed out.
typedef ULONG (*PFNFILEPIECES)(PVOID pvState, PFILEPIECE aPieces, ULONG cMax);

// Replaces a host file as a whole or not at all. The new file is written and
// synced under no name, given the old file's owner, group, mode, ACL and
// the extended attributes that may be copied, and then renamed over it; the
// folder is synced. Where there is no old file, the new one gets those of
// pszModel (nullptr: none, the mode is 0664 less the umask); when the
// model's owner or group cannot be given to it, it stays this user's, with
// the model's owner bits alone. A symbolic link of that name is itself
// replaced; what it names is left alone. Refused with ERROR_ACCESS_DENIED
// when the old file is no regular file, this process may not write it, or
// its owner, group or ACL cannot be kept. A temporary file that an interrupted replacement
// left, older than this program, is removed.
APIRET DosReplaceHostFile(PCSZ pszHostName, PCSZ pszModel, PFNFILEPIECES pfnPieces, PVOID pvState);

// Reading a host file: only a regular file of at most cbMax bytes, opened
// without waiting on a FIFO or a device and not through a symbolic link of
// its name. *pcbSize is its size when opened. Refused with
// ERROR_FILE_NOT_FOUND when it, or a folder on its way, does not exist;
// ERROR_NOT_A_FILE when it is a folder, FIFO, device, socket or symbolic
// link; ERROR_FILE_TOO_LARGE when it holds more than cbMax bytes;
// ERROR_ACCESS_DENIED when this process may not read it.
typedef LHANDLE HHOSTFILE;
APIRET DosOpenHostFile(PCSZ pszHostName, ULONG cbMax, HHOSTFILE* phf, PULONG pcbSize);
// Reads at most cbRead bytes; *pcbActual is 0 at the end of the file.
// ERROR_READ_FAULT when the read fails.
APIRET DosReadHostFile(HHOSTFILE hf, PVOID pBuffer, ULONG cbRead, PULONG pcbActual);
APIRET DosCloseHostFile(HHOSTFILE hf);

// Makes everything written so far to the file system that holds the drive
// path (its deepest folder that exists) durable, so that nothing written
// before can be lost in a power cut. ERROR_WRITE_FAULT when the file system
// reports that something could not be written.
APIRET DosSyncDrive(PCSZ pszDrivePath);

// An exclusive lock between programs on a host file or folder that exists.
typedef LHANDLE HFILELOCK;
// With fWait waits while another program holds the lock; without, returns
// ERROR_LOCK_VIOLATION at once. ERROR_NOT_SUPPORTED where the file system
// has no locks.
APIRET DosLockHostFile(PCSZ pszHostName, BOOL fWait, HFILELOCK* phLock);
APIRET DosUnlockHostFile(HFILELOCK hLock);
