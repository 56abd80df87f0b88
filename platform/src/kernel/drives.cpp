// The drive table comes from PM_DRIVES ("c=/srv/c;d=/opt/kits") or, without
// it, from a per-user folder that the program names, holding one folder per
// drive letter. It is rebuilt whenever the variables it was made from
// change, so a program (or a test) that sets them before use gets the table
// it asked for. A table whose settings are refused maps no drive at all.
#include "kernel/drives.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "pm/dos.h"

namespace pm::kernel {
namespace {

namespace fs = std::filesystem;

struct DriveTable {
    std::array<std::string, kDriveCount> folders;
    ULONG boot = 3;
    ULONG current = 3;
    std::string error;  // why the settings were refused, or ""
};

// What the program gave DosSetupDrives; nothing before that.
UserDrives setup;

std::string EnvOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value ? value : fallback;
}

// Everything the table depends on, to notice a change of the environment.
std::string EnvironmentKey() {
    const char* drives = std::getenv("PM_DRIVES");
    return (drives ? std::string("=") + drives : std::string("-")) + '\n' +
           EnvOr("PM_BOOTDRIVE", "") + '\n' + EnvOr("XDG_DATA_HOME", "") + '\n' + EnvOr("HOME", "");
}

char UpperLetter(ULONG drive) {
    return static_cast<char>('A' + drive - 1);
}

// Unset or empty means C:.
bool ParseBootDrive(DriveTable& table) {
    std::string letter = EnvOr("PM_BOOTDRIVE", "");
    ULONG boot = letter.empty() ? 3 : letter.size() == 1 ? DriveFromLetter(letter[0]) : 0;
    if (boot == 0) {
        table.error = "PM_BOOTDRIVE=\"" + letter + "\" is not a drive letter, a to z";
        return false;
    }
    table.boot = boot;
    return true;
}

std::string WithoutTrailingSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// "L=/folder": the reason the pair is refused, or "".
std::string CheckPair(const std::string& pair, const DriveTable& table) {
    ULONG drive = pair.size() > 2 && pair[1] == '=' ? DriveFromLetter(pair[0]) : 0;
    if (!drive) {
        return "is not a drive letter, \"=\" and a folder";
    }
    std::string folder = pair.substr(2);
    if (folder[0] != '/') {
        return "names a relative folder; drive folders are absolute paths";
    }
    if (!IsFolder(folder)) {
        return "names a folder that does not exist";
    }
    if (!table.folders[drive - 1].empty()) {
        return std::string("maps drive ") + UpperLetter(drive) + ": a second time";
    }
    return "";
}

// Empty pairs, as from a ";" at the end, are passed over.
bool ParseDrives(const std::string& spec, DriveTable& table) {
    for (size_t at = 0; at <= spec.size();) {
        size_t end = std::min(spec.find(';', at), spec.size());
        std::string pair = spec.substr(at, end - at);
        at = end + 1;
        if (pair.empty()) {
            continue;
        }
        std::string refused = CheckPair(pair, table);
        if (!refused.empty()) {
            table.error = "PM_DRIVES: \"" + pair + "\" " + refused;
            return false;
        }
        table.folders[DriveFromLetter(pair[0]) - 1] = WithoutTrailingSlash(pair.substr(2));
    }
    return true;
}

// The boot drive's folder is made on first use, with the file the program
// asked for, and the other drives it asked for beside it: a drive to install
// on that is not the boot drive. A drive the user removed later stays removed.
void SeedBootDrive(const fs::path& root, ULONG boot) {
    fs::path folder = root / std::string(1, static_cast<char>('a' + boot - 1));
    std::error_code error;
    if (fs::exists(folder, error) || !fs::create_directories(folder, error)) {
        return;
    }
    if (!setup.bootFile.empty() && setup.bootText) {
        PCSZ text = setup.bootText(UpperLetter(boot));
        std::ofstream(folder / setup.bootFile, std::ios::binary) << (text ? text : "");
    }
    for (char letter : setup.moreDrives) {
        if (ULONG drive = DriveFromLetter(letter)) {
            fs::create_directory(root / std::string(1, static_cast<char>('a' + drive - 1)), error);
        }
    }
}

void ScanUserDrives(DriveTable& table) {
    if (setup.userFolder.empty()) {
        return;
    }
    fs::path root = fs::path(setup.dataFolder()) / setup.userFolder;
    SeedBootDrive(root, table.boot);
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(root, error)) {
        std::string name = entry.path().filename().string();
        ULONG drive = name.size() == 1 ? DriveFromLetter(name[0]) : 0;
        if (drive && entry.is_directory(error)) {
            table.folders[drive - 1] = entry.path().string();
        }
    }
}

void CheckBootDrive(DriveTable& table, bool fromSpec) {
    if (!table.folders[table.boot - 1].empty()) {
        return;
    }
    std::string letter(1, static_cast<char>('a' + table.boot - 1));
    std::string why =
        fromSpec ? "is not in PM_DRIVES"
        : setup.userFolder.empty()
            ? "is not mapped, and PM_DRIVES is not set"
            : "has no folder in " + (fs::path(setup.dataFolder()) / setup.userFolder).string();
    table.error = "PM_BOOTDRIVE=" + letter + ": drive " + UpperLetter(table.boot) + ": " + why;
}

// The depth of folder when it holds inner, else 0.
size_t DepthIfContains(const std::string& folder, const fs::path& inner) {
    std::error_code error;
    fs::path outer = fs::canonical(folder, error);
    if (error) {
        return 0;
    }
    auto mismatch = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return mismatch.first == outer.end() ? std::distance(outer.begin(), outer.end()) : 0;
}

// The drive whose folder holds the working directory (the innermost one), else the boot drive.
ULONG StartDrive(const DriveTable& table) {
    std::error_code error;
    fs::path cwd = fs::canonical(fs::current_path(error), error);
    ULONG best = table.boot;
    size_t bestDepth = 0;
    for (ULONG drive = 1; drive <= kDriveCount; ++drive) {
        const std::string& folder = table.folders[drive - 1];
        size_t depth = folder.empty() || error ? 0 : DepthIfContains(folder, cwd);
        if (depth > bestDepth) {
            best = drive;
            bestDepth = depth;
        }
    }
    return best;
}

DriveTable BuildTable() {
    DriveTable table;
    const char* spec = std::getenv("PM_DRIVES");
    bool valid = ParseBootDrive(table);
    if (valid && spec) {
        valid = ParseDrives(spec, table);
    } else if (valid) {
        ScanUserDrives(table);
    }
    // Only a program's start-up refuses an unmapped boot drive; programs it
    // starts may be given any drive.
    if (!valid) {
        table.folders = {};
    } else {
        CheckBootDrive(table, spec != nullptr);
    }
    table.current = StartDrive(table);
    return table;
}

std::mutex tableMutex;

bool tableBuilt = false;

DriveTable& Table() {
    static DriveTable table;
    static std::string builtFrom;
    std::string key = EnvironmentKey();
    if (!tableBuilt || key != builtFrom) {
        table = BuildTable();
        builtFrom = key;
        tableBuilt = true;
    }
    return table;
}

}  // namespace

ULONG DriveFromLetter(char letter) {
    if (letter >= 'a' && letter <= 'z') {
        return static_cast<ULONG>(letter - 'a' + 1);
    }
    return letter >= 'A' && letter <= 'Z' ? static_cast<ULONG>(letter - 'A' + 1) : 0;
}

std::string DriveFolder(ULONG drive) {
    std::lock_guard<std::mutex> lock(tableMutex);
    return drive >= 1 && drive <= kDriveCount ? Table().folders[drive - 1] : std::string();
}

ULONG BootDrive() {
    std::lock_guard<std::mutex> lock(tableMutex);
    return Table().boot;
}

ULONG CurrentDrive() {
    std::lock_guard<std::mutex> lock(tableMutex);
    return Table().current;
}

void SetCurrentDrive(ULONG drive) {
    std::lock_guard<std::mutex> lock(tableMutex);
    Table().current = drive;
}

ULONG MappedDrives() {
    std::lock_guard<std::mutex> lock(tableMutex);
    ULONG mask = 0;
    for (ULONG drive = 1; drive <= kDriveCount; ++drive) {
        if (!Table().folders[drive - 1].empty()) {
            mask |= 1u << (drive - 1);
        }
    }
    return mask;
}

}  // namespace pm::kernel

namespace {

using pm::kernel::DriveTable;

// A table made from the user's folder goes to the programs this one starts
// as PM_DRIVES, since they know nothing of that folder.
void HandOn(DriveTable& table) {
    std::string spec;
    for (ULONG drive = 1; drive <= pm::kernel::kDriveCount; ++drive) {
        const std::string& folder = table.folders[drive - 1];
        if (folder.find(';') != std::string::npos) {
            table.error =
                "the drive folder " + folder + " holds a \";\", which PM_DRIVES cannot hold";
            return;
        }
        if (!folder.empty()) {
            spec += std::string(spec.empty() ? "" : ";") + static_cast<char>('a' + drive - 1) +
                    "=" + folder;
        }
    }
    setenv("PM_BOOTDRIVE", std::string(1, static_cast<char>('a' + table.boot - 1)).c_str(), 1);
    setenv("PM_DRIVES", spec.c_str(), 1);
}

}  // namespace

std::string pm::kernel::SetUpDrives(const UserDrives& user) {
    using namespace pm::kernel;
    std::lock_guard<std::mutex> lock(tableMutex);
    setup = user;
    tableBuilt = false;
    DriveTable& table = Table();
    if (table.error.empty() && !std::getenv("PM_DRIVES")) {
        HandOn(table);
    }
    if (!table.error.empty()) {
        table.folders = {};
    }
    return table.error;
}
