// The decoding speed of unzip.exe's own methods against the programs that
// also decode them: our decoders, in one process, decode each entry of an
// archive, write it to a file and check its CRC; Info-ZIP's unzip and
// 7-Zip extract the same archive as whole programs. Rounds interleave the
// three, in an order that turns; the figures are medians.
//
//   vok-methods [--rounds N] [--megabytes M] [--keep DIR] [--json FILE]
//
// It prints a table; --json writes every round's figures for bench.py: per
// case, NAME-ours_ms, NAME-unzip_ms, NAME-7z_ms and the same in _mbps.
#include "methods.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "encoders.h"
#include "zipwalk.h"

// Builds one archive per compression method from the same generated files, proves that each
// decoder gives those files back, and only then times them. The archives come from the project's
// encoders, except one Deflate64 case that 7z packs itself. A Case carries both the archive path
// for the outside programs and the entries in memory for Ours, so both sides decode the same
// compressed data. main runs in fixed phases: make the inputs, check, time, print, write JSON; the
// check settles which peers the timing loop may start.
extern char** environ;

namespace fs = std::filesystem;
using encoders::Bytes;
using encoders::ZipEntry;

namespace {

double Now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

// Runs a program with its output thrown away; its exit status, or -1.
int Run(const std::vector<std::string>& argv) {
    // The pointers borrow the strings of argv, which outlive the spawn; the cast is there because
    // posix_spawnp takes pointers to non-const char.
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status;
    if (failed || waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    // A program killed by a signal has no exit status and counts as -1, like one that could not be
    // started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Have(const std::string& program) {
    return Run({"sh", "-c", "command -v " + program + " >/dev/null"}) == 0;
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Feeds a decoder from memory. It holds a reference, so the bytes must outlive it; a read past the
// end is cut to what is left and finally returns 0.
struct Source : unzip::ByteSource {
    const Bytes& bytes;
    size_t next = 0;
    explicit Source(const Bytes& b) : bytes(b) {}
    size_t Read(uint8_t* data, size_t size) override {
        size = std::min(size, bytes.size() - next);
        std::memcpy(data, bytes.data() + next, size);
        next += size;
        return size;
    }
};

// The file being written and its CRC, as an extractor keeps them.
struct FileSink : unzip::ByteSink {
    int fd;
    uLong crc = crc32(0, nullptr, 0);
    explicit FileSink(const fs::path& path)
        : fd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {}
    ~FileSink() override { close(fd); }
    void Write(const uint8_t* data, size_t size) override {
        // The CRC is taken before the loop, which moves data and shrinks size as it handles
        // partial writes.
        crc = crc32(crc, data, static_cast<uInt>(size));
        while (size > 0) {
            ssize_t wrote = write(fd, data, size);
            if (wrote <= 0) {
                std::perror("write");
                std::exit(1);
            }
            data += wrote;
            size -= static_cast<size_t>(wrote);
        }
    }
};

unzip::Decoded DecodeEntry(const ZipEntry& entry, unzip::ByteSource& in, unzip::ByteSink& out) {
    switch (entry.method) {
        case 1:
            return unzip::Unshrink(in, out, entry.size);
        case 6:
            return unzip::Explode(in, out, entry.size, entry.flags);
        case 9:
            return unzip::Inflate64(in, out, entry.size);
        default:
            // Reduce methods are numbered one above their factor: method 2 is factor 1 and method
            // 5 is factor 4. Any method not listed above also ends up here.
            return unzip::Unreduce(in, out, entry.size, entry.method - 1);
    }
}

// Our side of a round: every entry decoded, written and checked.
bool Ours(const std::vector<ZipEntry>& entries, const fs::path& folder) {
    for (const ZipEntry& entry : entries) {
        Source in(entry.data);
        // The sink closes at the end of each pass, so opening and closing the file are part of our
        // measured time.
        FileSink out(folder / entry.name);
        if (DecodeEntry(entry, in, out) != unzip::Decoded::Done || out.crc != entry.crc) {
            return false;
        }
    }
    return true;
}

struct Case {
    std::string name;
    fs::path archive;
    std::vector<ZipEntry> entries;
    bool unzipReads, sevenZipReads;
};

// Sorts its own copy, so the caller's round order stays. The list must not be empty. Eleven values
// give the sixth; four give the mean of the second and third.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 11;
    double megabytes = 4;
    std::string keep, json;
    // Options are read in pairs; an unknown name is skipped together with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--rounds") {
            rounds = std::atoi(argv[i + 1]);
        } else if (option == "--megabytes") {
            megabytes = std::atof(argv[i + 1]);
        } else if (option == "--keep") {
            keep = argv[i + 1];
        } else if (option == "--json") {
            json = argv[i + 1];
        }
    }
    fs::path root = keep.empty()
                        ? fs::temp_directory_path() / ("vok-methods-" + std::to_string(getpid()))
                        : fs::path(keep);
    fs::create_directories(root / "files");
    const bool haveUnzip = Have("unzip"), have7z = Have("7z");

    // Three files of mixed data, a third of the size each.
    size_t each = static_cast<size_t>(megabytes * 1e6 / 3);
    std::vector<std::pair<std::string, Bytes>> files;
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        files.push_back({"mixed" + std::to_string(seed) + ".bin", encoders::MixedData(each, seed)});
        WriteFile(root / "files" / files.back().first, files.back().second);
    }
    // Counted from the rounded file size, so rates rest on the bytes really decoded: 4 megabytes
    // give 3 × 1333333 = 3999999.
    uint64_t total = 3 * each;

    std::vector<Case> cases;
    // Encodes every file once, ahead of any timing. The archive is written before the entries'
    // case is moved into the list.
    auto add = [&](const std::string& name, uint16_t method, uint16_t flags,
                   const std::function<Bytes(const Bytes&)>& encode, bool unzipReads,
                   bool sevenZipReads) {
        Case c{name, root / (name + ".zip"), {}, unzipReads, sevenZipReads};
        for (const auto& [file, data] : files) {
            ZipEntry entry{file,        method,
                           flags,       static_cast<uint32_t>(crc32(0, data.data(), data.size())),
                           data.size(), encode(data)};
            c.entries.push_back(std::move(entry));
        }
        encoders::WriteZip(c.archive, c.entries);
        cases.push_back(std::move(c));
    };
    add(
        "shrink", 1, 0, [](const Bytes& d) { return encoders::Shrink(d); }, true, true);
    // With both peer flags false these cases get only our figure, and a dash in the ratio column.
    for (int factor = 1; factor <= 4; ++factor) {
        add(
            "reduce" + std::to_string(factor), static_cast<uint16_t>(1 + factor), 0,
            [factor](const Bytes& d) { return encoders::Reduce(d, factor); }, false, false);
    }
    for (uint16_t flags : {0, 2, 4, 6}) {
        // Bit 2 of the flags selects the 8k name and bit 4 the three-tree name: 0 gives
        // implode-4k-2trees, 6 gives implode-8k-3trees.
        std::string name = std::string("implode-") + (flags & 2 ? "8k" : "4k") +
                           (flags & 4 ? "-3trees" : "-2trees");
        add(
            name, 6, flags, [flags](const Bytes& d) { return encoders::Implode(d, flags); }, true,
            true);
    }
    if (have7z) {
        fs::path archive = root / "deflate64.zip";
        // The 7z "a" command adds to an existing archive, so one left in a kept folder must go
        // first.
        fs::remove(archive);
        std::vector<std::string> command = {
            "7z", "a", "-tzip", "-mm=Deflate64", "-mx=9", archive.string()};
        for (const auto& file : files) {
            command.push_back((root / "files" / file.first).string());
        }
        if (Run(command) == 0) {
            cases.push_back({"deflate64-7zip", archive, encoders::ReadZip(archive), true, true});
        }
    }
    add("deflate64-fixed", 9, 0, encoders::Deflate64Fixed, true, true);

    // Every peer must read what it is timed on, the same bytes as ours.
    for (Case& c : cases) {
        fs::path out = root / "check";
        // A missing output file reads as empty and so differs from its non-empty source.
        auto same = [&]() {
            for (const auto& [file, data] : files) {
                if (ReadFile(out / file) != data) {
                    return false;
                }
            }
            return true;
        };
        // The folder is emptied before each decoder, or files left by the previous one could pass
        // the comparison. It is created again here because FileSink makes no folders.
        fs::remove_all(out);
        fs::create_directories(out);
        if (!Ours(c.entries, out) || !same()) {
            std::fprintf(stderr, "%s: our decoders do not give the files back\n", c.name.c_str());
            return 1;
        }
        if (c.unzipReads && haveUnzip) {
            fs::remove_all(out);
            if (Run({"unzip", "-qq", "-o", c.archive.string(), "-d", out.string()}) != 0 ||
                !same()) {
                std::fprintf(stderr, "%s: unzip does not read it, not timed\n", c.name.c_str());
                c.unzipReads = false;
            }
        }
        if (c.sevenZipReads && have7z) {
            fs::remove_all(out);
            if (Run({"7z", "x", "-y", "-o" + out.string(), c.archive.string()}) != 0 || !same()) {
                std::fprintf(stderr, "%s: 7z does not read it, not timed\n", c.name.c_str());
                c.sevenZipReads = false;
            }
        }
        // From here on the flags mean that the peer is installed and passed its check, which is
        // all the timing loop asks.
        c.unzipReads = c.unzipReads && haveUnzip;
        c.sevenZipReads = c.sevenZipReads && have7z;
    }

    std::printf("| method | ours MB/s | unzip MB/s | 7z MB/s | ours / faster peer |\n");
    std::printf("|---|--:|--:|--:|--:|\n");
    // One map per round, shared by all cases, so each JSON object holds a full round.
    std::vector<std::map<std::string, double>> perRound(rounds);
    for (const Case& c : cases) {
        std::vector<double> ours, unzipTimes, sevenTimes, ratios;
        fs::path out = root / "out";
        for (int round = 0; round < rounds; ++round) {
            // The huge start value marks a round in which no peer ran; such a round adds no ratio.
            double mine = 0, theirs = 1e30;
            for (int turn = 0; turn < 3; ++turn) {
                // Round 0 runs ours, unzip, 7z; round 1 unzip, 7z, ours; round 2 7z, ours, unzip;
                // then the cycle repeats. Each side thus runs at most once a round, and ours
                // exactly once.
                int which = (turn + round) % 3;
                fs::remove_all(out);
                fs::create_directories(out);
                // The clock starts after the folder is cleared, which keeps that work out of the
                // figures.
                double start = Now();
                if (which == 0) {
                    if (!Ours(c.entries, out)) {
                        return 1;
                    }
                    mine = Now() - start;
                    ours.push_back(mine);
                    perRound[round][c.name + "-ours_ms"] = 1e3 * mine;
                    perRound[round][c.name + "-ours_mbps"] = total / 1e6 / mine;
                } else if (which == 1 && c.unzipReads) {
                    Run({"unzip", "-qq", "-o", c.archive.string(), "-d", out.string()});
                    unzipTimes.push_back(Now() - start);
                    perRound[round][c.name + "-unzip_ms"] = 1e3 * unzipTimes.back();
                    perRound[round][c.name + "-unzip_mbps"] = total / 1e6 / unzipTimes.back();
                    theirs = std::min(theirs, unzipTimes.back());
                } else if (which == 2 && c.sevenZipReads) {
                    Run({"7z", "x", "-y", "-o" + out.string(), c.archive.string()});
                    sevenTimes.push_back(Now() - start);
                    perRound[round][c.name + "-7z_ms"] = 1e3 * sevenTimes.back();
                    perRound[round][c.name + "-7z_mbps"] = total / 1e6 / sevenTimes.back();
                    theirs = std::min(theirs, sevenTimes.back());
                }
            }
            if (theirs < 1e30) {
                // Compares times of the same round, after all turns: a peer at 0.03 s against our
                // 0.02 s gives 1.5, so above 1 means ours is faster.
                ratios.push_back(theirs / mine);
            }
        }
        // Turns the median time into MB/s and cuts the text without rounding: 123.456789 prints as
        // 123.45. The empty test also keeps Median's precondition.
        auto rate = [&](const std::vector<double>& times) {
            return times.empty() ? std::string("-")
                                 : std::to_string(total / 1e6 / Median(times)).substr(0, 6);
        };
        std::string ratio =
            ratios.empty() ? "-" : std::to_string(Median(ratios)).substr(0, 5) + " ×";
        std::printf("| %s | %s | %s | %s | %s |\n", c.name.c_str(), rate(ours).c_str(),
                    rate(unzipTimes).c_str(), rate(sevenTimes).c_str(), ratio.c_str());
        // Shows each finished row at once, even when the output goes to a pipe.
        std::fflush(stdout);
    }
    if (!json.empty()) {
        std::ofstream file(json);
        file << "[";
        for (size_t round = 0; round < perRound.size(); ++round) {
            // The separator goes before every object but the first, as comma does for the pairs
            // inside, so no trailing comma appears.
            file << (round ? ",\n{" : "{");
            const char* comma = "";
            for (const auto& [key, value] : perRound[round]) {
                file << comma << "\"" << key << "\": " << value;
                comma = ", ";
            }
            file << "}";
        }
        file << "]\n";
    }
    // Only the temporary folder is removed; one named by --keep stays with its files and archives.
    if (keep.empty()) {
        fs::remove_all(root);
    }
    return 0;
}
