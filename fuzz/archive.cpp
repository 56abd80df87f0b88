// Archives of any bytes, extracted into an empty folder: never a write
// outside it, never a link or any other kind of file in it, and status 0 or
// 1 only when every file the directory lists is there with its size and
// CRC (the last of the entries that name it, as the letter case counts not).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "archivefile.h"
#include "check.h"
#include "directory.h"
#include "disk.h"
#include "extract.h"
#include "names.h"
#include "status.h"
#include "target.h"

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::pair<uint64_t, uint32_t>>;  // folded path: size, CRC

void WriteFile(const std::string& name, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(name.c_str(), "wb");
    Check(file != nullptr, "the archive can be created");
    Check(std::fwrite(data, 1, size, file) == size, "the archive can be written");
    // fclose flushes the buffered bytes, so a failed write may show only here.
    Check(std::fclose(file) == 0, "the archive can be closed");
}

// What lies below the target: plain files and folders alone.
Files Written(const std::string& target) {
    Files files;
    for (const auto& entry : fs::recursive_directory_iterator(target)) {
        // symlink_status does not follow links, so a link to a plain file shows as a link and
        // fails the check.
        fs::file_type type = entry.symlink_status().type();
        Check(type == fs::file_type::regular || type == fs::file_type::directory,
              "only plain files and folders are made");
        if (type == fs::file_type::regular) {
            std::string bytes;
            std::FILE* file = std::fopen(entry.path().c_str(), "rb");
            Check(file != nullptr, "a written file can be read");
            char chunk[65536];
            for (size_t count; (count = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
                bytes.append(chunk, count);
            }
            std::fclose(file);
            uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data()),
                              static_cast<uInt>(bytes.size()));
            std::string relative = fs::relative(entry.path(), target).string();
            // Keyed by the folded path, as Listed's keys are, so that letter case cannot make the
            // two maps differ.
            files[unzip::Folded(relative)] = {bytes.size(), static_cast<uint32_t>(crc)};
        }
    }
    return files;
}

// The files the directory lists, the last of each name.
Files Listed(int archive) {
    unzip::ArchiveFile file(archive);
    unzip::Directory directory = unzip::ReadDirectory(file);
    Files files;
    for (const unzip::Entry& entry : directory.entries) {
        unzip::NameCheck name = unzip::CheckName(entry.name);
        std::string path = unzip::Folded(unzip::Joined(name.components, name.components.size()));
        if (entry.kind == unzip::Entry::Kind::File) {
            files[path] = {entry.size, entry.crc};
        } else {
            // A later entry that is not a file takes the name over: a file "a" followed by a
            // folder "A" leaves no file to expect.
            files.erase(path);
        }
    }
    return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    const std::string& scratch = ScratchFolder();
    std::string target = scratch + "/target", outside = scratch + "/outside";
    // The scratch folder outlives a run, so what the last input left must go first, or its files
    // would count as this one's.
    fs::remove_all(target);
    fs::remove_all(outside);
    // Of the two folders the request calls missing, "below" is already there and "new" is not.
    fs::create_directories(target + "/below");
    fs::create_directories(outside);
    // The archive lies outside the target, where Written does not count it.
    WriteFile(outside + "/archive.zip", data, size);

    unzip::ShowArchiveAs("fuzz");
    unzip::Request request;
    request.archive = open((outside + "/archive.zip").c_str(), O_RDONLY | O_CLOEXEC);
    // An O_PATH descriptor cannot read the folder; it serves as the base for calls such as openat.
    request.folder = open(target.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    request.missing = {"below", "new"};
    request.shownFolder = "e:\\below\\new";
    Check(request.archive >= 0 && request.folder >= 0, "the archive and the target can be opened");
    int status;
    // A Failure's status goes through the same checks below as a returned one; any other exception
    // ends the process, which libFuzzer reports.
    try {
        status = unzip::Extract(request);
    } catch (const unzip::Failure& failure) {
        status = failure.status;
    }
    Files written = Written(target);
    size_t beside = 0;
    for (const auto& entry : fs::directory_iterator(scratch)) {
        beside += entry.path() != target && entry.path() != outside;
    }
    Check(beside == 0 && fs::file_size(outside + "/archive.zip") == size &&
              std::distance(fs::directory_iterator(outside), fs::directory_iterator()) == 1,
          "nothing is written outside the target");
    if (status == unzip::kDone || status == unzip::kWarnings) {
        Files expected;
        for (const auto& [path, file] : Listed(request.archive)) {
            // Extraction goes to below/new under the target, so a listed "a.txt" is expected at
            // "below/new/a.txt". The prefix is not folded here, so it has to be in the form that
            // Folded leaves.
            expected["below/new/" + path] = file;
        }
        Check(written == expected, "every listed file is written with its size and CRC");
    }
    if (status == unzip::kUnsafe) {
        // Written holds files alone, so folders left behind would pass.
        Check(written.empty(), "a refused archive writes nothing");
    }
    // Left open, the descriptors would add up, since one process runs many inputs.
    close(request.archive);
    close(request.folder);
    return 0;
}
