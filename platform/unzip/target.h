// The target folder. Every file and folder is made beneath one descriptor of
// it, one component at a time, by a resolution in the kernel that follows no
// link and cannot climb out, so neither a name nor a link already on the
// drive can lead elsewhere.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <functional>
#include <string>
#include <vector>

namespace unzip {

using Path = std::vector<std::string>;
using DataSink = std::function<void(const void*, size_t, off_t)>;

// The folder at path beneath the folder open on base, made where missing;
// an O_PATH descriptor. Throws Failure.
int OpenFolder(int base, const Path& path);
// The deepest folder of path that exists beneath base, without making any;
// the components still to be made are left in path.
int OpenExistingPart(int base, Path& path);

class Target {
  public:
    // Takes the descriptor of the target folder.
    explicit Target(int root);
    ~Target();
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    // Replaces whatever is at path by a new file of the data that copy
    // hands on, with the permission bits of mode (no set-id or sticky bit,
    // less the umask) and the times [accessed, modified]. Returns copy's
    // result. Throws Failure, leaving no partial file.
    int WriteFile(const Path& path, mode_t mode, const timespec times[2],
                  const std::function<int(const DataSink&)>& copy);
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

    int root_;
    mode_t umask_;
    Path parentPath_;
    int parent_ = -1;
    std::vector<Folder> folders_;
};

}  // namespace unzip
