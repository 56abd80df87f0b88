// The target folder. Every file and folder is made beneath one descriptor of
// it, one component at a time, by a resolution in the kernel that follows no
// link and cannot climb out, so neither a name nor a link already on the
// drive can lead elsewhere.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "entry.h"
#include "methods/methods.h"

namespace unzip {

// The deepest folder of path that exists beneath base, without making any;
// the components still to be made are left in path.
int OpenExistingPart(int base, Path& path);
// The first count components of path, joined by "/", for messages.
std::string Joined(const Path& path, size_t count);

// The folders beneath the target, each opened once, from its parent's
// descriptor, and kept open for reading while few enough are, so that
// listing a folder, writing into it and setting its attributes walk no path
// again.
class Folders {
  public:
    // root is a descriptor of the target folder (O_PATH will do), which
    // stays the caller's.
    explicit Folders(int root);
    ~Folders();
    Folders(const Folders&) = delete;
    Folders& operator=(const Folders&) = delete;

    // The folder of path's first count components (all by default), open
    // for reading, valid until the next call. Throws Failure (50) where it
    // cannot be opened.
    int Existing(const Path& path) { return Open(path, path.size(), false); }
    // The same, made first where missing.
    int Made(const Path& path, size_t count) { return Open(path, count, true); }
    int Made(const Path& path) { return Open(path, path.size(), true); }

  private:
    int Open(const Path& path, size_t count, bool make);
    int OpenBelow(const Path& path, size_t count, bool make);
    void CloseAll();

    int root_;
    int readableRoot_ = -1;
    std::unordered_map<std::string, int> open_;  // by the components joined with "/"
};

class Target {
  public:
    explicit Target(Folders& folders);
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    // Replaces whatever is at path by a new file of the bytes that copy
    // writes to the sink, with the permission bits of mode (no set-id or
    // sticky bit, less the umask) and the times [accessed, modified].
    // Returns copy's status; a file whose copy fails (not 0) is removed.
    // Throws Failure, leaving no partial file.
    int WriteFile(const Path& path, mode_t mode, const timespec times[2],
                  const std::function<int(ByteSink&)>& copy);
    // Makes the folder; its mode and times are set by SetFolderAttributes.
    void MakeFolder(const Path& path, mode_t mode, const timespec times[2]);
    // Once every file is written, as writing into a folder changes its time.
    void SetFolderAttributes();

  private:
    struct Folder {
        Path path;
        mode_t mode;
        timespec times[2];
    };

    Folders& folders_;
    mode_t umask_;
    std::vector<Folder> made_;
};

}  // namespace unzip
