// The drive table comes from PM_DRIVES ("c=/srv/c;d=/opt/kits") or, without
// it, from a per-user folder holding one folder per drive letter. It is
// rebuilt whenever the variables it was made from change, so a program (or a
// test) that sets them before use gets the table it asked for.
#include "kernel/drives.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace pm::kernel {
namespace {

namespace fs = std::filesystem;

struct DriveTable {
    std::array<std::string, kDriveCount> folders;
    ULONG boot = 3;
    ULONG current = 3;
};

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

ULONG BootDriveFromEnvironment() {
    std::string letter = EnvOr("PM_BOOTDRIVE", "c");
    ULONG drive = letter.size() == 1 ? DriveFromLetter(letter[0]) : 0;
    return drive ? drive : 3;
}

std::string WithoutTrailingSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

void ParseDrives(const std::string& spec, DriveTable& table) {
    std::istringstream pairs(spec);
    std::string pair;
    while (std::getline(pairs, pair, ';')) {
        ULONG drive = pair.size() > 2 && pair[1] == '=' ? DriveFromLetter(pair[0]) : 0;
        if (drive) {
            table.folders[drive - 1] = WithoutTrailingSlash(pair.substr(2));
        }
    }
}

fs::path UserDataFolder() {
    std::string xdg = EnvOr("XDG_DATA_HOME", "");
    if (!xdg.empty() && xdg[0] == '/') {
        return xdg;
    }
    std::string home = EnvOr("HOME", "");
    if (home.empty()) {
        const passwd* user = getpwuid(getuid());
        home = user && user->pw_dir ? user->pw_dir : "/tmp";
    }
    return fs::path(home) / ".local" / "share";
}

void WriteSeedConfig(const fs::path& file, char letter) {
    const std::string d(1, letter);
    std::ofstream out(file, std::ios::binary);
    out << "LIBPATH=.;" << d << ":\\OS2\\DLL;" << d << ":\\OS2\\MDOS;" << d << ":\\;\r\n"
        << "SET PATH=" << d << ":\\OS2;" << d << ":\\OS2\\SYSTEM;" << d << ":\\OS2\\APPS;" << d
        << ":\\;\r\n"
        << "SET DPATH=" << d << ":\\OS2;" << d << ":\\OS2\\SYSTEM;" << d << ":\\OS2\\APPS;" << d
        << ":\\;\r\n"
        << "SET BOOKSHELF=" << d << ":\\OS2\\BOOK;\r\n";
}

// The boot drive's folder is made on first use, with a CONFIG.SYS to merge into.
void SeedBootDrive(const fs::path& root, ULONG boot) {
    char letter = static_cast<char>('a' + boot - 1);
    fs::path folder = root / std::string(1, letter);
    std::error_code error;
    if (fs::exists(folder, error) || !fs::create_directories(folder, error)) {
        return;
    }
    WriteSeedConfig(folder / "config.sys", static_cast<char>(letter - 'a' + 'A'));
}

void ScanUserDrives(DriveTable& table) {
    fs::path root = UserDataFolder() / "vok-drives";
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
    table.boot = BootDriveFromEnvironment();
    if (const char* spec = std::getenv("PM_DRIVES")) {
        ParseDrives(spec, table);
    } else {
        ScanUserDrives(table);
    }
    table.current = StartDrive(table);
    return table;
}

std::mutex tableMutex;

DriveTable& Table() {
    static DriveTable table;
    static std::string builtFrom;
    static bool built = false;
    std::string key = EnvironmentKey();
    if (!built || key != builtFrom) {
        table = BuildTable();
        builtFrom = key;
        built = true;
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
