// The floor of extraction: an archive's stored and deflated entries
// inflated by zlib, written and CRC-checked, in one process, with nothing
// else (no checks of names or links, no confinement, no attributes).
//
//   vok-extract-floor ARCHIVE FOLDER
//
// The archive is mapped whole; its central directory, found by an end
// record without a comment, gives every entry. Exits 1 on anything else.
#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Walks the archive's central directory once and turns each listed entry into a folder or a file
// below the target folder. main follows the offsets with Le, takes the unpacked bytes from a plain
// copy or from Inflate, and lets Write store them only after their CRC matches. One output buffer
// and one zlib stream serve the whole run, so entries are handled strictly one after another, and
// the first failure ends it.
uint32_t Le(const uint8_t* p, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = value << 8 | p[i];
    }
    return value;
}

int Fail(const char* what) {
    std::fprintf(stderr, "vok-extract-floor: %s\n", what);
    return 1;
}

// Makes every folder that a slash closes, parents first: "out/a/b.txt" gives "out" and "out/a",
// while "out/a/" gives the same two. The search starts at 1 to pass over a leading slash. Results
// of mkdir are ignored, since a folder may already be there.
void MakeFolders(const std::string& path) {
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
        mkdir(path.substr(0, at).c_str(), 0777);
    }
}

bool Write(const std::string& path, const uint8_t* data, size_t size) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 && errno == ENOENT) {
        MakeFolders(path);
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    bool written = fd >= 0 && write(fd, data, size) == static_cast<ssize_t>(size);
    return close(fd) == 0 && written;
}

// Resets the shared stream instead of building a new one. The caller sizes out to the expected
// length first; success needs both the end of the deflate data and a completely filled buffer.
bool Inflate(const uint8_t* in, size_t packed, std::vector<uint8_t>& out, z_stream& stream) {
    inflateReset(&stream);
    stream.next_in = const_cast<uint8_t*>(in);
    stream.avail_in = static_cast<uInt>(packed);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    return inflate(&stream, Z_FINISH) == Z_STREAM_END && stream.avail_out == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return Fail("usage: vok-extract-floor ARCHIVE FOLDER");
    }
    int fd = open(argv[1], O_RDONLY);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0 || info.st_size < 22) {
        return Fail("cannot open the archive");
    }
    size_t size = static_cast<size_t>(info.st_size);
    auto* file = static_cast<const uint8_t*>(mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0));
    const uint8_t* end = file + size - 22;
    if (file == MAP_FAILED || Le(end, 4) != 0x06054b50) {
        return Fail("no end record at the end");
    }
    z_stream stream{};
    // Negative window bits select raw deflate, because zip entries carry no zlib header or
    // trailer.
    inflateInit2(&stream, -MAX_WBITS);
    std::vector<uint8_t> out;
    std::string folder = std::string(argv[2]) + "/";
    const uint8_t* h = file + Le(end + 16, 4);
    for (uint32_t i = 0, count = Le(end + 10, 2); i < count; ++i) {
        uint32_t method = Le(h + 10, 2), crc = Le(h + 16, 4), packed = Le(h + 20, 4);
        uint32_t unpacked = Le(h + 24, 4), nameSize = Le(h + 28, 2);
        std::string name(reinterpret_cast<const char*>(h + 46), nameSize);
        const uint8_t* local = file + Le(h + 42, 4);
        // The name and extra lengths come from the local header, since its extra field can differ
        // in length from the central one.
        const uint8_t* data = local + 30 + Le(local + 26, 2) + Le(local + 28, 2);
        // Moves to the next central record, so everything needed from this one is read above. A
        // 5-byte name with no extra field or comment advances 51 bytes.
        h += 46 + nameSize + Le(h + 30, 2) + Le(h + 32, 2);
        if (name.back() == '/') {
            MakeFolders(folder + name);
            continue;
        }
        out.resize(unpacked);
        if (method == 0) {
            std::memcpy(out.data(), data, unpacked);
        } else if (method != 8 || !Inflate(data, packed, out, stream)) {
            return Fail("an entry does not inflate");
        }
        if (crc32(0, out.data(), unpacked) != crc || !Write(folder + name, out.data(), unpacked)) {
            return Fail("an entry fails its CRC or cannot be written");
        }
    }
    return 0;
}
