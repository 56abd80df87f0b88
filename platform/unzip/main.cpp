// unzip.exe: the extractor the installer starts as "unzip.exe ARCHIVE -d DIR".
// It maps both drive paths to host paths, checks the archive's central
// directory so that no entry could land outside DIR, and then becomes the
// host's unzip, which extracts the archive.
//
// Exit status: that of the host's unzip (0 done, 1 warnings, ...), or
//   9   the archive cannot be opened, or its central directory read
//   10  a command line other than "ARCHIVE -d DIR", or a path with no host name
//   11  the archive holds a symbolic link, an absolute path or a ".." component
//   127 the host has no unzip program
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "pm/dos.h"

namespace {

constexpr int kArchiveMissing = 9;
constexpr int kBadCommandLine = 10;
constexpr int kUnsafeArchive = 11;
constexpr int kNoHostUnzip = 127;

void Complain(const std::string& message) {
    std::fprintf(stderr, "unzip.exe: %s\n", message.c_str());
}

std::optional<std::string> HostPath(const char* path) {
    std::vector<char> host(4096);
    if (DosQueryHostPath(path, host.data(), static_cast<ULONG>(host.size())) != NO_ERROR) {
        return std::nullopt;
    }
    return std::string(host.data());
}

// A relative path could start with "-" and be read as an option.
std::string NotAnOption(const std::string& path) {
    return path.empty() || path[0] == '/' ? path : "./" + path;
}

std::string HostUnzip() {
    const char* chosen = std::getenv("PM_UNZIP");
    return chosen && *chosen ? chosen : "/usr/bin/unzip";
}

// These would add options of the environment's choosing, such as "-:",
// which lets entries leave the target folder.
void ClearUnzipOptions() {
    for (const char* name : {"UNZIP", "UNZIPOPT", "ZIPINFO", "ZIPINFOOPT"}) {
        unsetenv(name);
    }
}

// Gives the host's unzip the null device as its standard input.
bool StdinFromNull() {
    int null = open("/dev/null", O_RDONLY);
    if (null < 0) {
        Complain(std::string("cannot open /dev/null: ") + std::strerror(errno));
        return false;
    }
    if (null != STDIN_FILENO) {
        dup2(null, STDIN_FILENO);
        close(null);
    }
    return true;
}

// Replaces this process by the host's unzip; returns only when that fails.
int BecomeUnzip(const std::string& unzip, const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>("unzip")};
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    std::fflush(nullptr);
    execv(unzip.c_str(), argv.data());
    Complain("cannot start " + unzip + ": " + std::strerror(errno));
    return kNoHostUnzip;
}

bool IsAbsolute(const std::string& name) {
    bool driveLetter =
        name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
    return driveLetter || (!name.empty() && (name[0] == '/' || name[0] == '\\'));
}

bool HasParentComponent(const std::string& name) {
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) {
            end = name.size();
        }
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

std::optional<std::string> UnsafeName(const std::string& name) {
    if (IsAbsolute(name)) {
        return "entry \"" + name + "\" is an absolute path";
    }
    if (HasParentComponent(name)) {
        return "entry \"" + name + "\" has a \"..\" component";
    }
    return std::nullopt;
}

// A Unix file type of symbolic link in the external attributes, whatever
// system the entry claims to come from.
bool IsSymbolicLink(zip_t* zip, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, index, 0, &system, &attributes) != 0) {
        return true;
    }
    return ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// The name is checked both as stored and as decoded, since a name in the
// entry's Unicode extra field may take the stored one's place.
std::optional<std::string> UnsafeEntry(zip_t* zip, zip_uint64_t index) {
    std::string name;
    for (zip_flags_t flags : {ZIP_FL_ENC_RAW, ZIP_FL_ENC_GUESS}) {
        const char* text = zip_get_name(zip, index, flags);
        if (!text) {
            return "entry " + std::to_string(index) + " has no readable name";
        }
        name = text;
        if (auto reason = UnsafeName(name)) {
            return reason;
        }
    }
    if (IsSymbolicLink(zip, index)) {
        return "entry \"" + name + "\" is a symbolic link";
    }
    return std::nullopt;
}

// Why the archive must not be extracted, or nothing when it is safe.
std::optional<std::string> UnsafeArchive(zip_t* zip) {
    zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        if (auto reason = UnsafeEntry(zip, static_cast<zip_uint64_t>(index))) {
            return reason;
        }
    }
    return std::nullopt;
}

// Reads the central directory through a copy of the descriptor, which
// libzip closes; 0 when every entry is safe.
int CheckArchive(int fd, const char* given) {
    int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    int error = 0;
    zip_t* zip = copy < 0 ? nullptr : zip_fdopen(copy, 0, &error);
    if (!zip) {
        if (copy >= 0) {
            close(copy);
        }
        Complain(std::string("cannot read the directory of archive ") + given);
        return kArchiveMissing;
    }
    std::optional<std::string> reason = UnsafeArchive(zip);
    zip_discard(zip);
    if (reason) {
        Complain(std::string("refusing ") + given + ": " + *reason);
        return kUnsafeArchive;
    }
    return 0;
}

// The archive is opened once: the check reads it through the descriptor,
// and the host's unzip as /dev/fd/N, so the archive checked is the archive
// extracted, and its name cannot act as a wildcard pattern selecting other
// archives.
int Extract(const std::string& unzip, const char* given, const std::string& archive,
            const std::string& folder) {
    if (!StdinFromNull()) {
        return kNoHostUnzip;
    }
    int fd = open(archive.c_str(), O_RDONLY);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        Complain(std::string("cannot open archive ") + given + " (" + archive + ")");
        return kArchiveMissing;
    }
    if (int status = CheckArchive(fd, given)) {
        return status;
    }
    std::string opened = "/dev/fd/" + std::to_string(fd);
    return BecomeUnzip(unzip, {"-o", "-qq", opened, "-d", NotAnOption(folder)});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || std::strcmp(argv[2], "-d") != 0) {
        Complain("usage: unzip.exe ARCHIVE -d DIRECTORY");
        return kBadCommandLine;
    }
    std::optional<std::string> archive = HostPath(argv[1]);
    std::optional<std::string> folder = HostPath(argv[3]);
    if (!archive || !folder) {
        Complain(std::string("no host path for ") + (archive ? argv[3] : argv[1]));
        return kBadCommandLine;
    }
    std::string unzip = HostUnzip();
    if (access(unzip.c_str(), X_OK) != 0) {
        Complain("the host has no unzip program at " + unzip + " (install the unzip package)");
        return kNoHostUnzip;
    }
    ClearUnzipOptions();
    return Extract(unzip, argv[1], *archive, *folder);
}
