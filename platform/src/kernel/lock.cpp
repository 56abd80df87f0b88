// Locks between programs: an exclusive flock on a host file or folder that
// already exists, so that taking the lock changes nothing on the disk.
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "kernel/hostfile.h"
#include "pm/dos.h"

namespace {

using pm::kernel::HostOpen;

APIRET FromLockErrno() {
    switch (errno) {
        case EWOULDBLOCK:
            return ERROR_LOCK_VIOLATION;
        case ENOLCK:
        case EOPNOTSUPP:
        case ENOSYS:
        case EBADF:
            return ERROR_NOT_SUPPORTED;
        default:
            return ERROR_ACCESS_DENIED;
    }
}

}  // namespace

// Waits for the lock when fWait is set, else returns ERROR_LOCK_VIOLATION at once if it is held
// elsewhere. The handle is the descriptor plus one, so descriptor 3 gives handle 4.
APIRET DosLockHostFile(PCSZ pszHostName, BOOL fWait, HFILELOCK* phLock) {
    if (!pszHostName || !*pszHostName || !phLock) {
        return ERROR_INVALID_PARAMETER;
    }
    *phLock = NULLHANDLE;
    pm::kernel::HostFile file = pm::kernel::OpenHostFile(pszHostName, {true, false, -1});
    if (file.result != HostOpen::Opened) {
        return file.result == HostOpen::Missing ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED;
    }
    // Taken out of the HostFile, whose destructor would close it and drop the lock; from here on a
    // failure must close it by hand.
    int fd = file.fd.Release();
    while (flock(fd, LOCK_EX | (fWait ? 0 : LOCK_NB)) != 0) {
        if (errno != EINTR) {
            // errno is read before close, which may overwrite it.
            APIRET rc = FromLockErrno();
            close(fd);
            return rc;
        }
    }
    *phLock = static_cast<HFILELOCK>(fd) + 1;
    return NO_ERROR;
}

APIRET DosUnlockHostFile(HFILELOCK hLock) {
    if (hLock == NULLHANDLE) {
        return ERROR_INVALID_PARAMETER;
    }
    // No unlock call is needed: an flock ends when the last descriptor of the open file is closed.
    return close(static_cast<int>(hLock - 1)) == 0 ? NO_ERROR : ERROR_INVALID_PARAMETER;
}
