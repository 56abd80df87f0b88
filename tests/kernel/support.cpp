#include "support.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace kerneltest {

namespace fs = std::filesystem;

std::string CurrentFolder() {
    return fs::current_path().string();
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool PathExists(const std::string& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

void MakeFolders(const std::string& path) {
    fs::create_directories(path);
}

std::vector<std::string> TreeBelow(const std::string& root) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        found.push_back(fs::relative(entry.path(), root).string());
    }
    return found;
}

namespace {

void ReadRecordLine(const std::string& line, Record& record) {
    std::string kind = line.substr(0, line.find(' '));
    std::string rest = line.size() > kind.size() ? line.substr(kind.size() + 1) : "";
    if (kind == "arg") {
        record.argv.push_back(rest);
    } else if (kind == "stdin") {
        record.stdinIsNull = rest == "null";
    } else if (kind == "env") {
        size_t equals = rest.find('=');
        if (equals == std::string::npos) {
            record.env[rest.substr(0, rest.find(' '))] = std::nullopt;
        } else {
            record.env[rest.substr(0, equals)] = rest.substr(equals + 1);
        }
    }
}

std::string Hex(const std::string& bytes) {
    std::ostringstream hex;
    for (unsigned char c : bytes) {
        hex << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(c);
    }
    return bytes.empty() ? "-" : hex.str();
}

const char* const kZipMaker = R"(import sys, zipfile
def unhex(text):
    return b"" if text == "-" else bytes.fromhex(text)
with zipfile.ZipFile(sys.argv[1], "w") as archive:
    for line in open(sys.argv[2]):
        kind, name, data = line.split()
        info = zipfile.ZipInfo(unhex(name).decode())
        info.create_system = 3
        info.external_attr = (0o120777 if kind == "link" else 0o100644) << 16
        archive.writestr(info, unhex(data))
)";

}  // namespace

std::vector<Record> ReadRecords(const std::string& log) {
    std::vector<Record> records(1);
    std::istringstream in(ReadFile(log));
    for (std::string line; std::getline(in, line);) {
        if (line == "end") {
            records.emplace_back();
        } else {
            ReadRecordLine(line, records.back());
        }
    }
    records.pop_back();
    return records;
}

RunResult Run(const std::vector<std::string>& argv) {
    TempDir scratch;
    std::string errors = scratch / "stderr";
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    RunResult result;
    pid_t pid;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    result.errors = ReadFile(errors);
    return result;
}

void MakeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    TempDir scratch;
    std::ostringstream spec;
    for (const ZipEntry& entry : entries) {
        spec << (entry.symlink ? "link " : "file ") << Hex(entry.name) << ' ' << Hex(entry.data)
             << '\n';
    }
    WriteFile(scratch / "entries", spec.str());
    WriteFile(scratch / "make.py", kZipMaker);
    RunResult made = Run({"python3", scratch / "make.py", path, scratch / "entries"});
    if (made.status != 0) {
        throw std::runtime_error("cannot make " + path + ": " + made.errors);
    }
}

}  // namespace kerneltest
