/*
 * Opens the files that settings name and sorts the outcome into one SettingFile value. Both public
 * functions go through Open, which judges the file by its descriptor rather than its path, so the
 * file checked is the one later read. The descriptor then belongs to the caller, who closes it; it
 * is -1 whenever Open reports a problem.
 */
#include "kernel/settingfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pm::kernel {

namespace {

// Opened without waiting for a writer (a FIFO) and never as the terminal.
SettingFile Open(const std::string& path, size_t limit, int* fd) {
    *fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (*fd < 0) {
        return SettingFile::Missing;
    }
    struct stat st {};
    SettingFile result = SettingFile::Read;
    if (fstat(*fd, &st) != 0) {
        result = SettingFile::Missing;
    } else if (!S_ISREG(st.st_mode)) {
        result = SettingFile::NotAFile;
    } else if (size_t(st.st_size) > limit) {
        result = SettingFile::TooLarge;
    }
    if (result != SettingFile::Read) {
        close(*fd);
        *fd = -1;
    }
    return result;
}

}  // namespace

SettingFile CheckSettingFile(const std::string& path) {
    int fd = -1;
    SettingFile result = Open(path, size_t(-1), &fd);
    if (fd >= 0) {
        close(fd);
    }
    return result;
}

// When opening fails, text keeps its old content; after a read error or an overrun it holds what
// was read so far.
SettingFile ReadSettingFile(const std::string& path, size_t limit, std::string* text) {
    int fd = -1;
    SettingFile result = Open(path, limit, &fd);
    if (fd < 0) {
        return result;
    }
    // A file that grows while it is read still stops at the limit.
    text->clear();
    char buffer[65536];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0 && text->size() <= limit) {
        text->append(buffer, size_t(n));
    }
    close(fd);
    if (n < 0) {
        return SettingFile::Missing;
    }
    return text->size() > limit ? SettingFile::TooLarge : SettingFile::Read;
}

}  // namespace pm::kernel
