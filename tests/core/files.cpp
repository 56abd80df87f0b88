/*
 * Reads and writes test files byte for byte, and copies a document's linked lines into vectors for
 * comparison. Binary mode keeps CR, LF and 0x1A as they are, and failures to open or write throw,
 * so a broken setup cannot pass for an empty file.
 */
#include "files.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

void WriteBytes(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Output is buffered, so a failed write may show only here; a failed open is caught here as
    // well.
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + name);
    }
}

std::string CrLfText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

std::string ReadBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + name);
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Lines(const sline* first) {
    std::vector<std::string> lines;
    for (const sline* line = first; line; line = line->next) {
        lines.push_back(line->text->GetChar());
    }
    return lines;
}

std::vector<std::string> FileLines(const ConfigSys& doc) {
    return Lines(doc.GetFirstFileLine());
}

std::vector<std::string> DirectiveLines(const ConfigSys& doc) {
    return Lines(doc.GetFirstModifyLine());
}
