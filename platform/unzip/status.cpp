/*
 * Writes each complaint as one line on standard error, after the archive's name if ShowArchiveAs
 * has set one; an empty name drops its colon too.
 */
#include "status.h"

#include <cstdio>

namespace unzip {
namespace {

std::string& ShownArchive() {
    static std::string name;
    return name;
}

}  // namespace

void ShowArchiveAs(const std::string& name) {
    ShownArchive() = name;
}

void Complain(const std::string& message) {
    const std::string& archive = ShownArchive();
    std::fprintf(stderr, "unzip.exe: %s%s%s\n", archive.c_str(), archive.empty() ? "" : ": ",
                 message.c_str());
}

}  // namespace unzip
