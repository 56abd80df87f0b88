/*
 * Works out where each entry of an archive will land on a drive that ignores case, and refuses
 * places that are blocked. DiskView keeps a tree of nodes from an existing top folder down,
 * joining what the disk holds with what earlier entries added. Place walks an entry's components
 * through Child, which reads a folder from disk when first needed, and adds what is not there yet.
 * Later entries therefore see the names of earlier ones, so entries must be placed in the order
 * they will be written.
 */
#include "disk.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "names.h"
#include "status.h"
#include "target.h"

namespace unzip {

// One file or folder of the tree. List fills onDisk and Add fills exact and folded, so the two
// sources stay apart. Nodes are owned by their Listed or by exact; parent and the pointers in
// folded only borrow. listed means that the disk need not be read, because it was read already or
// the folder is new.
struct DiskView::Node {
    struct Listed {
        std::string name;
        Kind kind;
        std::unique_ptr<Node> node;  // made once the archive reaches it
    };

    Listed* FindOnDisk(const std::string& wanted);
    void SortByFolded();

    std::string name;
    Kind kind;
    bool listed;
    Node* parent;
    bool bootRoot = false;
    // What the folder held on disk, in the order it was read.
    std::vector<Listed> onDisk{};
    std::vector<uint32_t> byFolded{};  // onDisk's entries sorted by folded name
    size_t lookups = 0;
    // What the archive adds.
    std::unordered_map<std::string, std::unique_ptr<Node>> exact{};
    std::unordered_map<std::string, Node*> folded{};  // the first of each spelling
};

namespace {

[[noreturn]] void InTheWay(const std::string& shown, const char* what) {
    throw Failure{kDiskFull, "no room or no right to write " + shown + ": " + what};
}

[[noreturn]] void CannotRead(const std::string& shown) {
    throw Failure{kDiskFull, "no room or no right to write " + shown + ": " + strerror(errno)};
}

// Only ASCII letters are folded; the bytes of other UTF-8 characters pass unchanged, so an
// accented capital and its small letter stay different names.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Sorting and both binary searches must share this order, or FindOnDisk would miss names.
bool FoldedLess(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(Lower(x)) < static_cast<unsigned char>(Lower(y));
    });
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

bool IsBootFile(const std::string& name) {
    std::string folded = Folded(name);
    return folded == "config.sys" || folded == "config.vok";
}

}  // namespace

std::string Folded(const std::string& name) {
    std::string folded = name;
    for (char& c : folded) {
        c = Lower(c);
    }
    return folded;
}

// In a stable order, so that the first of each spelling stays the first read.
void DiskView::Node::SortByFolded() {
    // Equal sizes of byFolded and onDisk are what marks the folder as sorted, so onDisk must not
    // grow after this.
    byFolded.resize(onDisk.size());
    for (uint32_t i = 0; i < byFolded.size(); ++i) {
        byFolded[i] = i;
    }
    std::stable_sort(byFolded.begin(), byFolded.end(), [this](uint32_t a, uint32_t b) {
        return FoldedLess(onDisk[a].name, onDisk[b].name);
    });
}

// Exactly this name, else the first entry read that differs from it in
// case alone. An archive looks up few names of a large folder, so they are
// searched in turn at first, and sorted only once many are.
DiskView::Node::Listed* DiskView::Node::FindOnDisk(const std::string& wanted) {
    constexpr size_t kSearchedInTurn = 8;
    // The first eight lookups scan the list, and the ninth sorts it. An empty folder counts as
    // sorted from the start and falls through to a search that finds nothing.
    if (++lookups > kSearchedInTurn && byFolded.size() != onDisk.size()) {
        SortByFolded();
    }
    if (byFolded.size() != onDisk.size()) {
        Listed* first = nullptr;
        for (Listed& entry : onDisk) {
            if (entry.name == wanted) {
                return &entry;
            }
            if (!first && SameIgnoringCase(entry.name, wanted)) {
                first = &entry;
            }
        }
        return first;
    }
    auto from = std::lower_bound(byFolded.begin(), byFolded.end(), wanted,
                                 [this](uint32_t entry, const std::string& name) {
                                     return FoldedLess(onDisk[entry].name, name);
                                 });
    auto to = std::upper_bound(from, byFolded.end(), wanted,
                               [this](const std::string& name, uint32_t entry) {
                                   return FoldedLess(name, onDisk[entry].name);
                               });
    // The range holds the names equal but for case. An exact match wins over the others; failing
    // that, its first element is the one read first, as the sort is stable.
    for (auto at = from; at != to; ++at) {
        if (onDisk[*at].name == wanted) {
            return &onDisk[*at];
        }
    }
    return from == to ? nullptr : &onDisk[*from];
}

DiskView::DiskView(Folders& folders, const Path& missing, std::optional<FileId> bootRoot)
    : folders_(folders), bootRoot_(bootRoot), top_(new Node{"", Kind::Folder, false, nullptr}) {
    target_ = top_.get();
    // These folders do not exist yet, so they are added as listed and never looked for on disk.
    // With none missing, the target is the top folder itself.
    for (const std::string& name : missing) {
        target_ = &Add(*target_, name, Kind::Folder, true);
    }
}

DiskView::~DiskView() = default;

// The name must not be in parent.exact yet, since replacing a node would leave folded pointing at
// a freed one. emplace keeps an earlier entry with the same folded name.
DiskView::Node& DiskView::Add(Node& parent, const std::string& name, Kind kind, bool listed) {
    auto node = std::make_unique<Node>(Node{name, kind, listed, &parent});
    Node& added = *node;
    parent.folded.emplace(Folded(name), &added);
    parent.exact[name] = std::move(node);
    return added;
}

DiskView::Node* DiskView::Child(Node& parent, const std::string& name) {
    if (!parent.listed) {
        List(parent);
    }
    if (Node::Listed* found = parent.FindOnDisk(name)) {
        if (!found->node) {
            // The node takes the spelling on disk, not the one asked for, and starts unlisted, so
            // that a folder's contents are read only when an entry goes into it.
            found->node.reset(new Node{found->name, found->kind, false, &parent});
        }
        return found->node.get();
    }
    auto exact = parent.exact.find(name);
    if (exact != parent.exact.end()) {
        return exact->second.get();
    }
    auto folded = parent.folded.find(Folded(name));
    return folded == parent.folded.end() ? nullptr : folded->second;
}

// Reads a folder that exists on disk, by the names that lead to it. Its
// descriptor is fresh: no folder is read twice.
void DiskView::List(Node& node) {
    node.listed = true;
    Path path;
    // Climbs to the top node, which has no parent and adds no name; an empty path therefore means
    // the top folder.
    for (Node* at = &node; at->parent; at = at->parent) {
        path.insert(path.begin(), at->name);
    }
    int fd = folders_.Existing(path);
    struct stat info;
    if (fstat(fd, &info) != 0) {
        CannotRead(path.empty() ? "the target folder" : Joined(path, path.size()));
    }
    // Device and inode identify the folder, so the path by which it was reached does not matter.
    node.bootRoot =
        bootRoot_ && info.st_dev == bootRoot_->device && info.st_ino == bootRoot_->inode;
    alignas(dirent64) char buffer[32768];
    ssize_t got;
    while ((got = getdents64(fd, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < got;) {
            const auto* found = reinterpret_cast<const dirent64*>(buffer + at);
            // Records vary in length, so each one tells where the next starts; this comes before
            // the skip of the dot entries, which would otherwise loop forever.
            at += found->d_reclen;
            if (std::strcmp(found->d_name, ".") == 0 || std::strcmp(found->d_name, "..") == 0) {
                continue;
            }
            unsigned char type = found->d_type;
            struct stat link;
            // Some file systems give no type in the listing. The link itself is examined, not its
            // target, so that a link to a folder is still seen as a link.
            if (type == DT_UNKNOWN && fstatat(fd, found->d_name, &link, AT_SYMLINK_NOFOLLOW) == 0) {
                type = S_ISDIR(link.st_mode) ? DT_DIR : S_ISLNK(link.st_mode) ? DT_LNK : DT_REG;
            }
            Kind kind = type == DT_DIR   ? Kind::Folder
                        : type == DT_LNK ? Kind::Link
                        : type == DT_REG ? Kind::File
                                         : Kind::Other;
            node.onDisk.push_back({found->d_name, kind, nullptr});
        }
    }
    if (got < 0) {
        CannotRead(path.empty() ? "the target folder" : Joined(path, path.size()));
    }
}

// The messages are made only for a failure.
Path DiskView::Place(const Path& components, bool folder, const std::string& name) {
    Path onDisk;
    // The result starts at the top folder, so the folders between it and the target come first.
    for (Node* at = target_; at->parent; at = at->parent) {
        onDisk.insert(onDisk.begin(), at->name);
    }
    Node* node = target_;
    for (size_t i = 0; i < components.size(); ++i) {
        bool last = i + 1 == components.size();
        bool needsFolder = !last || folder;
        Node* child = Child(*node, components[i]);
        // This must follow the call to Child, which lists the folder and thereby sets bootRoot.
        if (node->bootRoot && IsBootFile(components[i])) {
            throw Failure{kUnsafe, "refused as unsafe: entry \"" + Shown(name) +
                                       "\" would replace the boot drive's " + components[i]};
        }
        if (!child) {
            // Anything new has nothing on disk beneath it, so it is added as listed.
            child = &Add(*node, components[i], needsFolder ? Kind::Folder : Kind::File, true);
        } else if (child->kind == Kind::Link && needsFolder) {
            throw Failure{kUnsafe, "refused as unsafe: entry \"" + Shown(name) +
                                       "\": a link on the drive is in its way"};
        } else if (child->kind != Kind::Folder && needsFolder) {
            InTheWay(Shown(name), "a file is in the way");
        } else if (child->kind == Kind::Folder && !needsFolder) {
            InTheWay(Shown(name), "a folder is in the way");
        } else if (!needsFolder) {
            child->kind = Kind::File;  // what was there is removed and made anew
        }
        // An existing spelling is kept: "docs/a.txt" becomes "Docs/a.txt" where the disk or an
        // earlier entry has "Docs".
        onDisk.push_back(child->name);
        node = child;
    }
    return onDisk;
}

}  // namespace unzip
