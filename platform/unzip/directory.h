// Reading the archive's structure: the end record (or its zip64 form and
// locator) and the whole central directory, every entry of it.
#pragma once

#include <string>
#include <vector>

#include "archivefile.h"
#include "entry.h"

namespace unzip {

struct Directory {
    std::vector<Entry> entries;
    std::vector<std::string> warnings;  // one line each; the status is then 1
};

// Exactly as many entries as the end record states, filling the central
// directory's stated size. A directory found only after bytes that precede
// the archive is read with their count added to every offset, with a
// warning. Throws Failure: 9 for what is no zip archive or holds no entry,
// 3 for a directory that cannot be read whole, 51 for one that runs past
// the end of the file, 81 for a part of a split archive.
Directory ReadDirectory(ArchiveFile& file);

}  // namespace unzip
