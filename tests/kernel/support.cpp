/*
 * Runs programs for the tests, reads back what they logged, and builds zip archives. Run sends a
 * program's standard error to a file in a temporary folder and returns its text with the exit
 * status. MakeZip turns entries into JSON for MakeZipFromSpec, which saves it and has python3 run
 * the generator through Run. ReadRecords splits a log into records, each closed by an "end" line.
 */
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
    // Looks at a link itself, so a dangling symbolic link counts as existing. An error gives false
    // instead of an exception.
    return fs::exists(fs::symlink_status(path, ignored));
}

void MakeFolders(const std::string& path) {
    fs::create_directories(path);
}

std::vector<std::string> TreeBelow(const std::string& root) {
    std::vector<std::string> found;
    // The order of the entries is unspecified, so a caller that expects several must sort them.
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
    } else if (kind == "pid") {
        record.pid = std::stoi(rest);
    } else if (kind == "stdin") {
        record.stdinIsNull = rest == "null";
    } else if (kind == "signals") {
        std::istringstream masks(rest);
        masks >> std::hex >> record.blockedSignals >> record.ignoredSignals;
    } else if (kind == "env") {
        size_t equals = rest.find('=');
        if (equals == std::string::npos) {
            // No '=' marks a variable as unset: the name ends at the first space and nullopt is
            // stored. "A=b=c" is split at its first '=', giving A the value "b=c".
            record.env[rest.substr(0, rest.find(' '))] = std::nullopt;
        } else {
            record.env[rest.substr(0, equals)] = rest.substr(equals + 1);
        }
    }
}

std::string JsonString(const std::string& text) {
    std::ostringstream out;
    out << '"';
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out << '\\' << c;
        } else if (c < 0x20) {
            out << "\\u" << std::hex << std::setw(4) << std::setfill('0') << int(c) << std::dec;
        } else {
            out << c;
        }
    }
    out << '"';
    return out.str();
}

}  // namespace

std::vector<Record> ReadRecords(const std::string& log) {
    // One record is open from the start and each "end" opens the next, so the last is unfinished
    // and is dropped below. Two "end" lines give two records; a log that cannot be read gives
    // none.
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
        // A program ended by a signal gets -1, as does one that could not be started.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    result.errors = ReadFile(errors);
    return result;
}

namespace {

std::string ZipEntryJson(const ZipEntry& entry) {
    std::ostringstream json;
    json << "{\"name\": " << JsonString(entry.name) << ", \"data\": " << JsonString(entry.data)
         << ", \"mode\": " << entry.mode << ", \"extra\": [";
    for (size_t i = 0; i < entry.extra.size(); ++i) {
        json << (i ? ", " : "") << "[" << entry.extra[i].first << ", "
             << JsonString(entry.extra[i].second) << "]";
    }
    json << "]}";
    return json.str();
}

}  // namespace

std::string ZipEntriesJson(const std::vector<ZipEntry>& entries) {
    std::string json = "[";
    for (size_t i = 0; i < entries.size(); ++i) {
        json += (i ? ", " : "") + ZipEntryJson(entries[i]);
    }
    return json + "]";
}

void MakeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    MakeZipFromSpec(path, "{\"entries\": " + ZipEntriesJson(entries) + "}");
}

void MakeZipFromSpec(const std::string& path, const std::string& json) {
    TempDir scratch;
    WriteFile(scratch / "spec.json", json);
    RunResult made = Run({"python3", MAKE_ZIP, path, scratch / "spec.json"});
    if (made.status != 0) {
        // Throwing keeps a test from going on without its archive, and the message carries the
        // generator's own errors.
        throw std::runtime_error("cannot make " + path + ": " + made.errors);
    }
}

}  // namespace kerneltest
