// What the target folder already holds, as far as the archive's entries
// reach: each folder read once, its names matched without regard to case as
// drive paths are, so that an entry is written into what is there. The check
// of the archive places every entry here before anything is written.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "entry.h"

namespace unzip {

class Folders;

struct FileId {
    dev_t device;
    ino_t inode;
};

class DiskView {
  public:
    // folders begin at the deepest folder of the target that exists;
    // missing, the target's folders below it that do not. bootRoot is the
    // boot drive's root folder, whose CONFIG.SYS and CONFIG.VOK no entry may
    // touch.
    DiskView(Folders& folders, const Path& missing, std::optional<FileId> bootRoot);
    ~DiskView();
    DiskView(const DiskView&) = delete;
    DiskView& operator=(const DiskView&) = delete;

    // The names on disk of the entry's components, from root; and from now
    // on the view holds what the entry will make. Throws Failure: 11 for a
    // link in the way or a boot drive file, 50 for a file or folder in the
    // way of the other kind.
    // name is the entry's, for a message.
    Path Place(const Path& components, bool folder, const std::string& name);

  private:
    enum class Kind { Folder, File, Link, Other };
    struct Node;
    Node* Child(Node& parent, const std::string& name);
    Node& Add(Node& parent, const std::string& name, Kind kind, bool listed);
    void List(Node& node);

    Folders& folders_;
    std::optional<FileId> bootRoot_;
    std::unique_ptr<Node> top_;
    Node* target_;
};

// ASCII letters in lower case, as the drive paths compare them.
std::string Folded(const std::string& name);

}  // namespace unzip
