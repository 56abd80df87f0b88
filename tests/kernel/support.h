// Fixtures shared by the kernel tests: temporary folders, environment and
// working directory changes undone at the end, and starting programs.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "scopedenv.h"
#include "tempdir.h"

namespace kerneltest {

using ::ScopedCwd;
using ::ScopedEnv;
using ::TempDir;

std::string CurrentFolder();
void WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);
bool PathExists(const std::string& path);
void MakeFolders(const std::string& path);
// Every file and folder below root, relative to it.
std::vector<std::string> TreeBelow(const std::string& root);

// One start of the recording program, read back from its log.
struct Record {
    std::vector<std::string> argv;
    int pid = 0;
    bool stdinIsNull = false;
    unsigned long long blockedSignals = ~0ull;  // bit n - 1 for signal n
    unsigned long long ignoredSignals = ~0ull;
    std::map<std::string, std::optional<std::string>> env;
};
std::vector<Record> ReadRecords(const std::string& log);

struct RunResult {
    int status = -1;
    std::string errors;  // standard error
};
// Starts argv[0] with the test's environment, collecting standard error.
RunResult Run(const std::vector<std::string>& argv);

// An archive made by make_zip.py, byte by byte. mode holds the Unix file
// type and permissions (a symbolic link's data is its target); extra lists
// extra fields as {id, hex bytes}.
struct ZipEntry {
    std::string name;
    std::string data;
    unsigned mode = 0100644;
    std::vector<std::pair<unsigned, std::string>> extra = {};
};
void MakeZip(const std::string& path, const std::vector<ZipEntry>& entries);
// The same from the generator's own JSON description of the archive.
void MakeZipFromSpec(const std::string& path, const std::string& json);
// Entries in JSON, for such a description.
std::string ZipEntriesJson(const std::vector<ZipEntry>& entries);

}  // namespace kerneltest
