// Confines its own writes to one folder as unzip.exe does, then tries to
// create a file there and one in another folder:
//   kernel_confined ALLOWED OTHER
// writes "restricted" or "not restricted", and for each folder "made" or
// the error, one line each, on standard error.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "landlock.h"

namespace {

void TryToMake(const std::string& folder) {
    std::string name = folder + "/made.txt";
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    std::fprintf(stderr, "%s\n", fd >= 0 ? "made" : std::strerror(errno));
    if (fd >= 0) {
        close(fd);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    int allowed = open(argv[1], O_PATH | O_DIRECTORY | O_CLOEXEC);
    std::fprintf(
        stderr, "%s\n",
        allowed >= 0 && unzip::RestrictWritesTo(allowed) ? "restricted" : "not restricted");
    TryToMake(argv[1]);
    TryToMake(argv[2]);
    return 0;
}
