// CONFIG.SYS text of any bytes: what Load reads, Save writes back so that a
// second Load reads the same lines and a second Save the same bytes, and a
// save leaves no temporary file behind.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "check.h"
#include "config/cfg.h"

namespace {

// An empty input still creates an empty file, as fwrite then returns 0, which equals size. The
// close is checked too, because buffered bytes may be written only at that point.
void WriteFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(name.c_str(), "wb");
    Check(file != nullptr, "the input file can be created");
    Check(std::fwrite(data, 1, size, file) == size, "the input file can be written");
    Check(std::fclose(file) == 0, "the input file can be closed");
}

std::string ReadFile(const std::string& name) {
    std::string bytes;
    std::FILE* file = std::fopen(name.c_str(), "rb");
    Check(file != nullptr, "a saved file can be read");
    char chunk[4096];
    // Appending by count keeps zero bytes, and a count of 0 ends the loop.
    for (std::size_t count; (count = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
        bytes.append(chunk, count);
    }
    std::fclose(file);
    return bytes;
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// The last line gets its CR LF too: "A" and "B" give "A\r\nB\r\n", and no lines give an empty
// string.
std::string Joined(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line + "\r\n";
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    const std::string folder = ScratchFolder();
    std::string input = folder + "/input.sys";
    std::string saved = folder + "/config.sys";
    WriteFile(input, data, size);

    ConfigSys doc;
    // The explicit size lets the search see past a zero byte, where a C string would end.
    bool holdsZero =
        std::string(reinterpret_cast<const char*>(data), size).find('\0') != std::string::npos;
    int loaded = doc.Load(&input[0]);
    // These are copies, so they stay valid for comparison after doc loads again below.
    std::vector<std::string> lines = Lines(doc.GetFirstFileLine());
    if (holdsZero) {
        Check(loaded != 0 && lines.empty(), "a text with a zero byte is refused whole");
        return 0;
    }
    Check(loaded == 0, "a readable text loads");
    for (const std::string& line : lines) {
        Check(line.find('\n') == std::string::npos, "no line holds a line end");
    }

    Check(doc.Save(&saved[0]) == 0, "the lines can be saved");
    std::string first = ReadFile(saved);
    Check(first == Joined(lines), "saving writes each line and CR LF, nothing else");
    // The same document loads again, so the next check also shows that Load replaces the old
    // lines: appending would double them.
    Check(doc.Load(&saved[0]) == 0, "a saved file loads");
    Check(Lines(doc.GetFirstFileLine()) == lines, "a saved file loads as the same lines");
    Check(doc.Save(&saved[0]) == 0, "the lines can be saved again");
    Check(ReadFile(saved) == first, "a second save writes the same bytes");
    // The two names are input.sys and config.sys. The folder outlives this call, but every input
    // reuses both names, so the count stays at two.
    Check(Names(folder).size() == 2, "saving leaves no temporary file");
    return 0;
}
