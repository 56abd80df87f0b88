// The fixture of the tests that run unzip.exe: drives, archives and a
// folder beside them that no archive may reach.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support.h"

namespace kerneltest {

namespace fs = std::filesystem;

// Drive D: holds the archives and is the start folder; E: is the target.
// A folder beside them holds a file that no archive may reach.
class UnzipExeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MakeFolders(kits);
        MakeFolders(target);
        MakeFolders(outside);
        WriteFile(outside + "/sentinel.txt", "keep");
        env.Set("PM_DRIVES", "d=" + kits + ";e=" + target);
        env.Set("PM_BOOTDRIVE", "d");
        cwd.emplace(kits);
    }

    static RunResult UnzipExe(const std::string& archive, const std::string& folder = "e:\\") {
        return kerneltest::Run({UNZIP_EXE, archive, "-d", folder});
    }

    // Everything under the test's folder but the target, with its content.
    std::map<std::string, std::string> Outside() const {
        std::map<std::string, std::string> found;
        for (auto it = fs::recursive_directory_iterator(root.path());
             it != fs::recursive_directory_iterator(); ++it) {
            if (it->path() == target) {
                it.disable_recursion_pending();
                continue;
            }
            std::string what = it->is_symlink()        ? "link " + fs::read_symlink(*it).string()
                               : it->is_regular_file() ? "file " + ReadFile(it->path())
                               : it->is_directory()    ? "folder"
                                                       : "other";
            found[it->path().string()] = what;
        }
        return found;
    }

    // What lies under the target that is neither a plain file nor a folder.
    std::vector<std::string> NotPlainBelowTarget() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(target)) {
            auto type = entry.symlink_status().type();
            if (type != fs::file_type::regular && type != fs::file_type::directory) {
                found.push_back(entry.path().string());
            }
        }
        return found;
    }

    TempDir root;
    std::string kits = root / "kits";
    std::string target = root / "target";
    std::string outside = root / "outside";
    ScopedEnv env;
    std::optional<ScopedCwd> cwd;
};

std::string Spec(const std::vector<ZipEntry>& entries, const std::string& more = "");

}  // namespace kerneltest
