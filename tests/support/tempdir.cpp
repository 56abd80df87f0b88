/*
 * Makes a uniquely named folder and deletes it later, and lets other users pass through the
 * folders above a path until their modes are restored. Constructors do the work, destructors undo
 * it and ignore failures.
 */
#include "tempdir.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Gives the owner every right on the folder and the folders below it, so
// that all of it can be removed.
void OpenUp(const fs::path& folder) {
    std::error_code ignored;
    // Comes before the listing, since a folder without read and search rights cannot be walked.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        // is_directory follows links, so without the second check folders outside the tree could
        // have their modes changed.
        if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
            OpenUp(entry.path());
        }
    }
}

}  // namespace

TempDir::TempDir(const std::string& prefix) {
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot make a temporary folder like " + pattern);
    }
    path_ = fs::canonical(pattern).string();
}

TempDir::~TempDir() {
    OpenUp(path_);
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::vector<std::string> TempDir::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

PassableForAll::PassableForAll(const std::string& path) {
    // For /tmp/a/f this visits /tmp/a, then /tmp, and stops at the root.
    for (std::filesystem::path at = std::filesystem::path(path).parent_path(); at != at.root_path();
         at = at.parent_path()) {
        struct stat info {};
        if (stat(at.c_str(), &info) == 0 && (info.st_mode & S_IXOTH) == 0 &&
            chmod(at.c_str(), info.st_mode | S_IXOTH) == 0) {
            // Only folders really changed are kept: st_mode 040700 became 0701 and is saved as
            // 0700.
            changed_.emplace_back(at.string(), info.st_mode & 07777);
        }
    }
}

PassableForAll::~PassableForAll() {
    for (const auto& [path, mode] : changed_) {
        chmod(path.c_str(), mode);
    }
}
