// The merge with any directive lines and any directory. The input is split
// at zero bytes: the directory, then the CONFIG.SYS text, then one directive
// line per piece. Whatever they hold, the merge keeps every given line at
// the head of its line, a directive other than "N" or "P" changes nothing,
// and each "N" with a text adds exactly one line.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "check.h"
#include "config/cfg.h"

namespace {

std::vector<std::string> Pieces(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t zero; (zero = bytes.find('\0', start)) != std::string::npos;
         start = zero + 1) {
        pieces.push_back(bytes.substr(start, zero - start));
    }
    pieces.push_back(bytes.substr(start));
    return pieces;
}

// A directive read apart from the merge: "=" characters at the start are
// skipped, the kind runs to the next "="; an N text and a P value skip
// leading LF characters and end before the next one.
struct Directive {
    char kind = '\0';
    bool complete = false;  // it has its text, or its key and value
    std::string text;       // the N text
};

bool TakeUpToLf(const std::string& line, std::size_t from, std::string& taken) {
    std::size_t start = line.find_first_not_of('\n', from);
    if (start == std::string::npos) {
        return false;
    }
    taken = line.substr(start, line.find('\n', start) - start);
    return true;
}

Directive Read(const std::string& line) {
    Directive d;
    std::size_t kind = line.find_first_not_of('=');
    if (kind == std::string::npos) {
        return d;
    }
    d.kind = line[kind];
    std::size_t end = line.find('=', kind);
    if (end == std::string::npos) {
        return d;
    }
    if (d.kind == 'N') {
        d.complete = TakeUpToLf(line, end + 1, d.text);
    } else if (d.kind == 'P') {
        std::size_t key = line.find_first_not_of('=', end + 1);
        std::size_t keyEnd = key == std::string::npos ? key : line.find('=', key);
        std::string value;
        d.complete = keyEnd != std::string::npos && TakeUpToLf(line, keyEnd + 1, value);
    }
    return d;
}

bool StartsWith(const std::string& text, const std::string& head) {
    return text.compare(0, head.size(), head) == 0;
}

// A document of the CONFIG.SYS file's lines and the chosen directives,
// merged for the directory.
std::vector<std::string> Merged(const std::string& file, const std::vector<std::string>& directives,
                                std::string dir) {
    ConfigSys doc;
    std::string name = file;
    Check(doc.Load(&name[0]) == 0, "the CONFIG.SYS text loads");
    for (std::string line : directives) {
        doc.LoadModifyLine(&line[0]);
    }
    Check(doc.Modify(&dir[0]) == 0, "the merge returns 0");
    return Lines(doc.GetFirstFileLine());
}

void WriteFile(const std::string& name, const std::string& bytes) {
    std::FILE* file = std::fopen(name.c_str(), "wb");
    Check(file != nullptr, "the CONFIG.SYS file can be created");
    Check(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(),
          "the CONFIG.SYS file can be written");
    Check(std::fclose(file) == 0, "the CONFIG.SYS file can be closed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    std::vector<std::string> pieces = Pieces(data, size);
    std::string dir = pieces[0];
    std::string file = ScratchFolder() + "/config.sys";
    WriteFile(file, pieces.size() > 1 ? pieces[1] : "");
    std::vector<std::string> all(pieces.begin() + std::min<std::size_t>(2, pieces.size()),
                                 pieces.end());

    std::vector<std::string> pathsAndLines, newLines;
    std::vector<Directive> added;
    std::size_t extending = 0;
    for (const std::string& line : all) {
        Directive d = Read(line);
        if (d.kind == 'N' || d.kind == 'P') {
            pathsAndLines.push_back(line);
        }
        if (d.kind == 'N') {
            newLines.push_back(line);
            if (d.complete) {
                added.push_back(d);
            }
        }
        extending += d.kind == 'P' && d.complete;
    }

    std::vector<std::string> given = Merged(file, {}, dir);
    std::vector<std::string> withAll = Merged(file, all, dir);
    std::vector<std::string> withNewLines = Merged(file, newLines, dir);
    Check(withAll == Merged(file, pathsAndLines, dir),
          "a directive other than N or P changes nothing");

    Check(withNewLines.size() == given.size() + added.size(),
          "each N directive with a text adds exactly one line");
    for (std::size_t i = 0; i < given.size(); ++i) {
        Check(withNewLines[i] == given[i], "an N directive changes no given line");
    }
    for (std::size_t j = 0; j < added.size(); ++j) {
        const std::string& text = added[j].text;
        Check(text.find('%') != std::string::npos || withNewLines[given.size() + j] == text,
              "an N text without placeholders is added as it is");
    }

    Check(withAll.size() == withNewLines.size(), "a P directive adds no line");
    std::size_t changed = 0;
    for (std::size_t i = 0; i < withAll.size(); ++i) {
        Check(StartsWith(withAll[i], withNewLines[i]), "a P directive only extends a line");
        Check(i >= given.size() || StartsWith(withAll[i], given[i]),
              "the merge never loses a given line");
        changed += withAll[i] != withNewLines[i];
    }
    Check(changed <= extending, "each P directive extends at most one line");
    return 0;
}
