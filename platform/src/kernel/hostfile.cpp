/*
 * Opens host files by name, sorts the outcome into a HostOpen value, and offers the same to
 * programs as open, read and close calls. The kind is checked with fstat on the descriptor already
 * open, so the file judged is the file read, even if the name is changed meanwhile. A handle is
 * the descriptor plus one, which keeps descriptor 0 apart from NULLHANDLE. It stays open until
 * DosCloseHostFile is given it.
 */
#include "kernel/hostfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "pm/dos.h"

namespace pm::kernel {

void Descriptor::Reset(int fd) {
    if (fd_ >= 0) {
        close(fd_);
    }
    fd_ = fd;
}

namespace {

HostOpen FromOpenErrno() {
    switch (errno) {
        case ENOENT:
        case ENOTDIR:
            return HostOpen::Missing;
        // With O_NOFOLLOW, open reports a symbolic link as ELOOP, so a refused link counts as not
        // a file.
        case ELOOP:
            return HostOpen::NotAFile;
        default:
            return HostOpen::Denied;
    }
}

HostOpen Check(int fd, const HostFileKind& kind, off_t& size) {
    struct stat info;
    if (fstat(fd, &info) != 0) {
        return HostOpen::Denied;
    }
    if (S_ISDIR(info.st_mode) && kind.folderToo) {
        return HostOpen::Opened;
    }
    if (!S_ISREG(info.st_mode)) {
        return HostOpen::NotAFile;
    }
    size = info.st_size;
    // The limit itself is still allowed: with a limit of 100, a file of 100 bytes opens and one of
    // 101 is TooLarge; a limit of 0 admits only empty files.
    return kind.limit >= 0 && info.st_size > kind.limit ? HostOpen::TooLarge : HostOpen::Opened;
}

}  // namespace

HostFile OpenHostFile(const std::string& path, const HostFileKind& kind) {
    HostFile file;
    int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (kind.noFollow ? O_NOFOLLOW : 0);
    file.fd.Reset(open(path.c_str(), flags));
    // The Reset above had no older descriptor to close, so errno is still the one open left.
    file.result = file.fd.get() < 0 ? FromOpenErrno() : Check(file.fd.get(), kind, file.size);
    if (file.result != HostOpen::Opened) {
        file.fd.Reset();
    }
    return file;
}

}  // namespace pm::kernel

namespace {

using pm::kernel::HostOpen;

int FromHandle(HHOSTFILE hf) {
    return static_cast<int>(hf) - 1;
}

}  // namespace

APIRET DosOpenHostFile(PCSZ pszHostName, ULONG cbMax, HHOSTFILE* phf, PULONG pcbSize) {
    if (!pszHostName || !*pszHostName || !phf || !pcbSize) {
        return ERROR_INVALID_PARAMETER;
    }
    *phf = NULLHANDLE;
    pm::kernel::HostFile file = pm::kernel::OpenHostFile(pszHostName, {false, true, off_t(cbMax)});
    switch (file.result) {
        case HostOpen::Opened:
            *pcbSize = static_cast<ULONG>(file.size);
            *phf = static_cast<HHOSTFILE>(file.fd.Release()) + 1;
            return NO_ERROR;
        case HostOpen::Missing:
            return ERROR_FILE_NOT_FOUND;
        case HostOpen::NotAFile:
            return ERROR_NOT_A_FILE;
        case HostOpen::TooLarge:
            return ERROR_FILE_TOO_LARGE;
        case HostOpen::Denied:
            break;
    }
    return ERROR_ACCESS_DENIED;
}

APIRET DosReadHostFile(HHOSTFILE hf, PVOID pBuffer, ULONG cbRead, PULONG pcbActual) {
    if (hf == NULLHANDLE || (!pBuffer && cbRead) || !pcbActual) {
        return ERROR_INVALID_PARAMETER;
    }
    *pcbActual = 0;
    ssize_t count;
    // A read cut off by a signal is started again; at end of file the count is 0, which is
    // returned with NO_ERROR.
    while ((count = read(FromHandle(hf), pBuffer, cbRead)) < 0 && errno == EINTR) {
    }
    if (count < 0) {
        return ERROR_READ_FAULT;
    }
    *pcbActual = static_cast<ULONG>(count);
    return NO_ERROR;
}

APIRET DosCloseHostFile(HHOSTFILE hf) {
    if (hf == NULLHANDLE) {
        return ERROR_INVALID_PARAMETER;
    }
    return close(FromHandle(hf)) == 0 ? NO_ERROR : ERROR_INVALID_PARAMETER;
}
