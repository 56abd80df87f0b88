/*
 * Keeps what each change replaces, a variable's value or the working folder, and restores it in
 * the destructor.
 */
#include "scopedenv.h"

#include <stdlib.h>

#include <filesystem>

namespace {

void Apply(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        setenv(name.c_str(), value->c_str(), 1);
    } else {
        unsetenv(name.c_str());
    }
}

}  // namespace

ScopedEnv::ScopedEnv(const std::string& name, const std::optional<std::string>& value) {
    Set(name, value);
}

ScopedEnv::~ScopedEnv() {
    for (const auto& [name, value] : saved_) {
        Apply(name, value);
    }
}

void ScopedEnv::Set(const std::string& name, const std::optional<std::string>& value) {
    // Only the first change of a name saves: after Set("A", "1") and Set("A", "2") the value from
    // before both comes back.
    if (!saved_.count(name)) {
        const char* old = getenv(name.c_str());
        saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    Apply(name, value);
}

ScopedCwd::ScopedCwd(const std::string& folder) : saved_(std::filesystem::current_path().string()) {
    std::filesystem::current_path(folder);
}

ScopedCwd::~ScopedCwd() {
    // With an error code, a folder that is gone does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::current_path(saved_, ignored);
}
