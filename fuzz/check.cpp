/*
 * Turns a broken property into an abort, copies a document's linked lines into strings, and gives
 * the process one scratch folder that is created on first use.
 */
#include "check.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

void Check(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", property);
        std::abort();
    }
}

std::vector<std::string> Lines(const sline* first) {
    std::vector<std::string> lines;
    for (const sline* line = first; line; line = line->next) {
        lines.push_back(line->text->GetChar());
    }
    return lines;
}

namespace {
std::string MakeScratchFolder() {
    struct stat info;
    std::string base = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode)
                           ? "/dev/shm"
                           : std::filesystem::temp_directory_path().string();
    // mkdtemp overwrites the X characters in place, so after the call this string holds the real
    // path.
    std::string pattern = base + "/vok-fuzz-XXXXXX";
    Check(mkdtemp(&pattern[0]) != nullptr, "a scratch folder can be made");
    return pattern;
}

struct Scratch {
    std::string path = MakeScratchFolder();
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};
}  // namespace

const std::string& ScratchFolder() {
    // Later calls return this same folder. Its destructor runs at a normal exit; an abort from
    // Check skips it.
    static Scratch scratch;
    return scratch.path;
}
