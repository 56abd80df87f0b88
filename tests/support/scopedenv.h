// The process's environment changed for one test and put back when the
// object goes: variables, and the working folder.
#pragma once

#include <map>
#include <optional>
#include <string>

// Each variable changed is put back as it was: set to its old value, or
// unset.
class ScopedEnv {
  public:
    ScopedEnv() = default;
    // The same as Set(name, value) on a fresh object.
    ScopedEnv(const std::string& name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // Sets the variable, or unsets it for std::nullopt.
    void Set(const std::string& name, const std::optional<std::string>& value);

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

class ScopedCwd {
  public:
    explicit ScopedCwd(const std::string& folder);
    ~ScopedCwd();
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;

  private:
    std::string saved_;
};
