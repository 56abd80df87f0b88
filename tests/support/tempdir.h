// A fresh folder for one test, removed with everything in it when the test
// is done, so that a test run leaves the temporary folder as it found it.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

class TempDir {
  public:
    // Made under $TMPDIR (or /tmp), named after the prefix.
    explicit TempDir(const std::string& prefix = "test");
    // Folders the test made unreadable or unwritable are opened up first.
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder, with every link resolved.
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // The names in the folder, sorted; "." and ".." left out.
    std::vector<std::string> Names() const;

  private:
    std::string path_;
};

// The folders above path made passable for every user while it lives, so
// that a child running as another user reaches what lies there and is
// refused, if at all, for that file's own sake.
class PassableForAll {
  public:
    explicit PassableForAll(const std::string& path);
    ~PassableForAll();
    PassableForAll(const PassableForAll&) = delete;
    PassableForAll& operator=(const PassableForAll&) = delete;

  private:
    std::vector<std::pair<std::string, mode_t>> changed_;
};
