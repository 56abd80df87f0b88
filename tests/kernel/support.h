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
    bool stdinIsNull = false;
    std::map<std::string, std::optional<std::string>> env;
};
std::vector<Record> ReadRecords(const std::string& log);

struct RunResult {
    int status = -1;
    std::string errors;  // standard error
};
// Starts argv[0] with the test's environment, collecting standard error.
RunResult Run(const std::vector<std::string>& argv);

// An archive made by Python's zipfile; for a symbolic link, data is its target.
struct ZipEntry {
    std::string name;
    std::string data;
    bool symlink = false;
};
void MakeZip(const std::string& path, const std::vector<ZipEntry>& entries);

}  // namespace kerneltest
