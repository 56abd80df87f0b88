/*
 * Extracts in two passes over one list of entries. The first checks each entry and stores in it
 * the path it gets and, for a file, where its data starts; a Failure thrown there leaves before
 * the Target is made. The second writes from those stored decisions, sending each file through the
 * decoder and a CRC check. Damage that the decoder or the CRC shows is reported and becomes a
 * status instead of an exception.
 */
#include "extract.h"

#include <fcntl.h>
#include <zlib.h>

#include <algorithm>

#include "archivefile.h"
#include "decode.h"
#include "directory.h"
#include "names.h"
#include "status.h"
#include "target.h"

namespace unzip {
namespace {

std::string Quoted(const Entry& entry) {
    return "entry \"" + Shown(entry.name) + "\"";
}

[[noreturn]] void Refuse(const Entry& entry, const std::string& why) {
    throw Failure{kUnsafe, "refused as unsafe: " + Quoted(entry) + " " + why};
}

// The target as a drive path, without the separators at its end.
size_t FolderCharacters(const std::string& folder) {
    // "C:\APPS\" counts 7 characters; a target of nothing but separators counts 0, since
    // CheckEntry adds one separator for each component.
    size_t end = folder.find_last_not_of("\\/");
    return end == std::string::npos ? 0 : Characters(folder.substr(0, end + 1));
}

void CheckLocalHeader(ArchiveFile& file, Entry& entry) {
    uint8_t header[30];
    bool read = Fits(entry.header, sizeof header, file.size()) &&
                file.ReadAt(entry.header, header, sizeof header);
    if (!read || header[0] != 'P' || header[1] != 'K' || header[2] != 3 || header[3] != 4) {
        throw Failure{kSevereFormatError,
                      "damaged: its directory cannot be read: " + Quoted(entry) +
                          " has no local header at byte " + std::to_string(entry.header)};
    }
    // The local header has name and extra lengths of its own, which may differ from the
    // directory's, so the start of the data is worked out from these: header at 100, name 8 and
    // extra 20 give 100 + 30 + 28 = 158.
    uint64_t names = (header[26] | header[27] << 8) + (header[28] | header[29] << 8);
    entry.data = entry.header + sizeof header + names;
    if (!Fits(entry.data, entry.packed, file.size())) {
        throw Failure{kTruncated, "damaged: it ends early: " + Quoted(entry) + " is cut off"};
    }
}

// The order matters: a name must be readable before CheckName splits it, and Place follows the
// tests that need no disk because it records the entry in the view that later entries are placed
// against. Folders skip the tests of data, so their data offset stays 0.
void CheckEntry(ArchiveFile& file, DiskView& disk, const std::string& folder, Entry& entry) {
    if (entry.nameProblem) {
        Refuse(entry, entry.nameProblem);
    }
    NameCheck name = CheckName(entry.name);
    if (name.problem) {
        Refuse(entry, name.problem);
    }
    if (entry.link || entry.kind == Entry::Kind::Other) {
        Refuse(entry, "is a link, device, FIFO or socket");
    }
    bool isFile = entry.kind == Entry::Kind::File;
    if (isFile && entry.encrypted) {
        throw Failure{kUnsupported, "encrypted: " + Quoted(entry)};
    }
    if (isFile && !CanDecode(entry.method)) {
        throw Failure{kUnsupported, "unsupported method " + std::to_string(entry.method) + " in " +
                                        Quoted(entry)};
    }
    // Each component brings one separator before it: "C:\APPS" with BIN and X.EXE makes 7 + 2 + 3
    // + 5 = 17.
    size_t characters = FolderCharacters(folder) + name.components.size();  // and separators
    for (const std::string& component : name.components) {
        characters += Characters(component);
    }
    if (characters > kLongestPath) {
        Refuse(entry, "makes a path of " + std::to_string(characters) + " characters, more than " +
                          std::to_string(kLongestPath));
    }
    entry.onDisk = disk.Place(name.components, !isFile, entry.name);
    if (isFile) {
        CheckLocalHeader(file, entry);
    }
}

// Counts and checks what the decoder hands on.
class CheckedSink : public ByteSink {
  public:
    explicit CheckedSink(ByteSink& out) : out_(out) {}
    void Write(const uint8_t* data, size_t size) override {
        // Runs over the decoded bytes, call after call, so crc() is the entry's CRC only once
        // Decode has returned.
        crc_ = crc32_z(crc_, data, size);
        out_.Write(data, size);
    }
    uint32_t crc() const { return static_cast<uint32_t>(crc_); }

  private:
    ByteSink& out_;
    uLong crc_ = crc32(0, nullptr, 0);
};

int WriteEntry(ArchiveFile& file, const Entry& entry, ByteSink& out) {
    CheckedSink checked(out);
    EntrySource source(file, entry.data, entry.packed);
    switch (Decode(entry, source, checked)) {
        case Decoded::Done:
            // The bytes have already gone to out by now; the status returned is what tells the
            // writer that they are wrong.
            if (checked.crc() != entry.crc) {
                Complain("damaged: " + Quoted(entry) + " fails its CRC");
                return kFormatError;
            }
            return kDone;
        case Decoded::Damaged:
            Complain("damaged: " + Quoted(entry) + " does not decode to its size");
            return kFormatError;
        case Decoded::Truncated:
            Complain("damaged: " + Quoted(entry) + " ends before its size");
            return kFormatError;
    }
    return kFormatError;
}

}  // namespace

int Extract(const Request& request) {
    ArchiveFile file(request.archive);
    Directory directory = ReadDirectory(file);
    Folders folders(request.folder);
    DiskView disk(folders, request.missing, request.bootRoot);
    for (Entry& entry : directory.entries) {
        CheckEntry(file, disk, request.shownFolder, entry);
    }
    for (const std::string& warning : directory.warnings) {
        Complain(warning);
    }
    int status = directory.warnings.empty() ? kDone : kWarnings;
    Target target(folders);
    for (const Entry& entry : directory.entries) {
        const timespec times[2] = {entry.modified, entry.modified};
        if (entry.kind == Entry::Kind::Folder) {
            target.MakeFolder(entry.onDisk, entry.mode, times);
            continue;
        }
        int written = target.WriteFile(entry.onDisk, entry.mode, times,
                                       [&](ByteSink& out) { return WriteEntry(file, entry, out); });
        // The maximum never lowers the status, so a good entry cannot hide an earlier bad one.
        status = std::max(status, written);
    }
    // Comes after the last file, because making a file in a folder changes that folder's
    // modification time.
    target.SetFolderAttributes();
    return status;
}

}  // namespace unzip
