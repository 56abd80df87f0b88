/*
 * Opens a file through OpenHostFile and turns the outcome into a SettingFile value. Checking and
 * reading share that one step, so they refuse the same kinds of file; the check then lets the
 * descriptor go, while the read collects the text in chunks.
 */
#include "kernel/settingfile.h"

#include <unistd.h>

#include <utility>

#include "kernel/hostfile.h"

namespace pm::kernel {

namespace {

SettingFile Open(const std::string& path, size_t limit, Descriptor& fd) {
    // A limit of size_t(-1) means none and is passed on as -1.
    HostFile file = OpenHostFile(path, {false, false, limit == size_t(-1) ? -1 : off_t(limit)});
    fd = std::move(file.fd);
    switch (file.result) {
        case HostOpen::Opened:
            return SettingFile::Read;
        case HostOpen::NotAFile:
            return SettingFile::NotAFile;
        case HostOpen::TooLarge:
            return SettingFile::TooLarge;
        default:
            return SettingFile::Missing;
    }
}

}  // namespace

SettingFile CheckSettingFile(const std::string& path) {
    Descriptor fd;
    return Open(path, size_t(-1), fd);
}

SettingFile ReadSettingFile(const std::string& path, size_t limit, std::string* text) {
    Descriptor fd;
    SettingFile result = Open(path, limit, fd);
    if (result != SettingFile::Read) {
        return result;
    }
    // A file that grows while it is read still stops at the limit.
    text->clear();
    char buffer[65536];
    ssize_t n;
    // With a limit of 100000, two full chunks make 131072 bytes, the loop ends and the result is
    // TooLarge, with the partial text left in *text.
    while ((n = read(fd.get(), buffer, sizeof buffer)) > 0 && text->size() <= limit) {
        text->append(buffer, size_t(n));
    }
    if (n < 0) {
        return SettingFile::Missing;
    }
    return text->size() > limit ? SettingFile::TooLarge : SettingFile::Read;
}

}  // namespace pm::kernel
