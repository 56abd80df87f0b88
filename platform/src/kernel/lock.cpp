// Locks between programs: an exclusive flock on a host file or folder that
// already exists, so that taking the lock changes nothing on the disk.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "pm/dos.h"

namespace {

// Opening never waits on a FIFO or a device.
int OpenForLock(const char* path) {
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat info;
    if (fd >= 0 && (fstat(fd, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)))) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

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

APIRET DosLockHostFile(PCSZ pszHostName, BOOL fWait, HFILELOCK* phLock) {
    if (!pszHostName || !*pszHostName || !phLock) {
        return ERROR_INVALID_PARAMETER;
    }
    *phLock = NULLHANDLE;
    int fd = OpenForLock(pszHostName);
    if (fd < 0) {
        return errno == ENOENT ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED;
    }
    while (flock(fd, LOCK_EX | (fWait ? 0 : LOCK_NB)) != 0) {
        if (errno != EINTR) {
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
    return close(static_cast<int>(hLock - 1)) == 0 ? NO_ERROR : ERROR_INVALID_PARAMETER;
}
