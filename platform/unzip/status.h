// Exit statuses, those of Info-ZIP's unzip that users and scripts know, and
// the failure that carries one out of the extraction.
#pragma once

#include <string>

namespace unzip {

enum Status : int {
    kDone = 0,
    kWarnings = 1,           // every entry written, with something to report
    kFormatError = 2,        // an entry's data is damaged
    kSevereFormatError = 3,  // the archive's directory cannot be read
    kNoArchive = 9,          // missing, not a regular file, or not a zip archive
    kBadCommandLine = 10,
    kUnsafe = 11,       // refused before anything was written (ours)
    kDiskFull = 50,     // a file or folder cannot be written
    kTruncated = 51,    // the archive ends early
    kUnsupported = 81,  // an encrypted entry, or a compression it cannot decode
};

struct Failure {
    Status status;
    std::string message;
};

// One line on standard error, "unzip.exe: ", the archive's name and the
// message.
void Complain(const std::string& message);
void ShowArchiveAs(const std::string& name);

}  // namespace unzip
