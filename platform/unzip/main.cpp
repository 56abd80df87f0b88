// unzip.exe: the extractor the installer starts as "unzip.exe ARCHIVE -d DIR".
// It maps both drive paths to host paths and has the host's unzip extract
// the archive, after checking that no entry could land outside DIR.
//
// Exit status: that of the host's unzip (0 done, 1 warnings, ...), or
//   9   the archive cannot be opened
//   10  a command line other than "ARCHIVE -d DIR", or a path with no host name
//   11  the archive holds a symbolic link, an absolute path or a ".." component
//   127 the host has no unzip program
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "pm/dos.h"

extern char** environ;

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

int StatusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) {
        return WEXITSTATUS(waitStatus);
    }
    return 128 + WTERMSIG(waitStatus);
}

std::string ReadAll(int fd) {
    std::string text;
    char chunk[4096];
    for (;;) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got > 0) {
            text.append(chunk, static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            return text;
        }
    }
}

// Starts the host's unzip with stdin from the null device and, when
// stdoutFd is not -1, its standard output there. Returns the pid or -1.
pid_t StartUnzip(const std::string& unzip, const std::vector<std::string>& args, int stdoutFd) {
    std::vector<char*> argv{const_cast<char*>("unzip")};
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (stdoutFd != -1) {
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    }
    pid_t pid = -1;
    int rc = posix_spawn(&pid, unzip.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        Complain("cannot start " + unzip + ": " + std::strerror(rc));
        return -1;
    }
    return pid;
}

int WaitForUnzip(pid_t pid) {
    if (pid < 0) {
        return kNoHostUnzip;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return kNoHostUnzip;
        }
    }
    return StatusOf(status);
}

// Runs the host's unzip; with output given, collects its standard output there.
int RunUnzip(const std::string& unzip, const std::vector<std::string>& args,
             std::string* output = nullptr) {
    if (!output) {
        return WaitForUnzip(StartUnzip(unzip, args, -1));
    }
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        Complain(std::string("cannot make a pipe: ") + std::strerror(errno));
        return kNoHostUnzip;
    }
    pid_t pid = StartUnzip(unzip, args, pipeFds[1]);
    close(pipeFds[1]);
    *output = ReadAll(pipeFds[0]);
    close(pipeFds[0]);
    return WaitForUnzip(pid);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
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

// A line of the short listing: "lrwxrwxrwx  3.0 unx  5 bx stor 24-Jan-01 12:00 name".
std::optional<std::string> SymbolicLinkIn(const std::string& line) {
    if (line.size() < 11 || line[0] != 'l' || line.find_first_not_of("rwxsStT-", 1) != 10 ||
        line[10] != ' ') {
        return std::nullopt;
    }
    std::istringstream fields(line);
    std::string field;
    for (int i = 0; i < 8; ++i) {
        fields >> field;
    }
    std::string name;
    std::getline(fields >> std::ws, name);
    return name;
}

// Why the archive must not be extracted, or nothing when it is safe.
std::optional<std::string> UnsafeEntry(const std::string& names, const std::string& listing) {
    for (const std::string& name : Lines(names)) {
        if (IsAbsolute(name)) {
            return "entry \"" + name + "\" is an absolute path";
        }
        if (HasParentComponent(name)) {
            return "entry \"" + name + "\" has a \"..\" component";
        }
    }
    for (const std::string& line : Lines(listing)) {
        if (auto link = SymbolicLinkIn(line)) {
            return "entry \"" + *link + "\" is a symbolic link";
        }
    }
    return std::nullopt;
}

// Listing warnings (status 1) leave the names usable.
bool ListingFailed(int status, const char* given) {
    if (status == 0 || status == 1) {
        return false;
    }
    Complain(std::string("cannot list archive ") + given + " (unzip status " +
             std::to_string(status) + ")");
    return true;
}

// The archive is opened once and handed to every run as /dev/fd/N, so the
// archive checked is the archive extracted, and its name cannot act as a
// wildcard pattern selecting other archives.
int Extract(const std::string& unzip, const char* given, const std::string& archive,
            const std::string& folder) {
    int fd = open(archive.c_str(), O_RDONLY);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        Complain(std::string("cannot open archive ") + given + " (" + archive + ")");
        return kArchiveMissing;
    }
    std::string opened = "/dev/fd/" + std::to_string(fd);
    std::string names, listing;
    int status = RunUnzip(unzip, {"-Z1", opened}, &names);
    if (ListingFailed(status, given)) {
        return status;
    }
    status = RunUnzip(unzip, {"-Z", "-s", opened}, &listing);
    if (ListingFailed(status, given)) {
        return status;
    }
    if (auto reason = UnsafeEntry(names, listing)) {
        Complain(std::string("refusing ") + given + ": " + *reason);
        return kUnsafeArchive;
    }
    return RunUnzip(unzip, {"-o", "-qq", opened, "-d", NotAnOption(folder)});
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
