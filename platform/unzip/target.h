// The target folder. Every file and folder is made beneath one descriptor of
// it, one component at a time, by a resolution in the kernel that follows no
// link and cannot climb out, so neither a name nor a link already on the
// drive can lead elsewhere.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "entry.h"
#include "methods/methods.h"

namespace unzip {

// The folder at path beneath the folder open on base, made where missing;
// an O_PATH descriptor. Throws Failure.
int OpenFolder(int base, const Path& path);
// The deepest folder of path that exists beneath base, without making any;
// the components still to be made are left in path.
int OpenExistingPart(int base, Path& path);
// The existing folder at path beneath base, open for reading; -1 with errno.
int OpenFolderBeneath(int base, const Path& path);
// The first count components of path, joined by "/", for messages.
std::string Joined(const Path& path, size_t count);

class Target {
  public:
    // Takes the descriptor of the target folder.
    explicit Target(int root);
    ~Target();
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
    int Parent(const Path& path);
    void CloseFolders();

    int root_;
    mode_t umask_;
    std::map<Path, int> open_;  // folders files were written into
    std::vector<Folder> folders_;
};

}  // namespace unzip
