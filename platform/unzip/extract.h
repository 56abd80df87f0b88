// Extracting an archive: every entry checked and placed first, then every
// entry written as that check decided.
#pragma once

#include <optional>
#include <string>

#include "disk.h"
#include "entry.h"

namespace unzip {

struct Request {
    int archive = -1;         // the archive, open for reading
    int folder = -1;          // the deepest existing folder of the target
    Path missing;             // the target's folders below it, still to be made
    std::string shownFolder;  // the target as the command line gave it
    std::optional<FileId> bootRoot;
};

// The exit status, or throws Failure. Nothing is written unless the whole
// archive passed its check.
int Extract(const Request& request);

// Paths that the era's systems could not hold are refused: at most this
// many characters, drive and folders included, with room for the ending zero
// of 260.
constexpr size_t kLongestPath = 259;

}  // namespace unzip
