// The setup-script loader on arbitrary bytes: it stays inside its input,
// its line buffer and its records, sizes the package lists by the headers'
// clamped counts, and passes every other line on as a directive, in order.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "catalogue/package.h"
#include "check.h"
#include "config/config.h"

namespace {

// The loader's line buffer holds 255 characters and a terminator.
constexpr std::size_t kLineCapacity = 255;
constexpr std::int32_t kMaxRecords = 65535;

// What the loader must make of a script, worked out apart from it.
struct Expected {
    int headers = 0;
    std::int32_t required = 0;
    std::int32_t optional = 0;
    std::vector<std::string> directives;
};

// The decimal count after the first "=": white space and one sign allowed,
// no digits or a negative number giving 0, and at most kMaxRecords.
std::int32_t ClampedCount(const std::string& header) {
    std::size_t at = header.find('=');
    if (at == std::string::npos) {
        return 0;
    }
    const char* c = header.c_str() + at + 1;
    while (std::isspace(static_cast<unsigned char>(*c))) {
        ++c;
    }
    bool negative = *c == '-';
    if (*c == '-' || *c == '+') {
        ++c;
    }
    std::int64_t value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*c)); ++c) {
        value = std::min<std::int64_t>(value * 10 + (*c - '0'), kMaxRecords + 1);
    }
    if (negative) {
        return 0;
    }
    return static_cast<std::int32_t>(std::min<std::int64_t>(value, kMaxRecords));
}

void TakeLine(Expected& expected, const std::string& line) {
    if (!line.empty() && line[0] == '[') {
        ++expected.headers;
        if (expected.headers == 1) {
            expected.required = ClampedCount(line);
        } else if (expected.headers == 2) {
            expected.optional = ClampedCount(line);
        }
    } else if (expected.headers == 0 || expected.headers >= 3) {
        expected.directives.push_back(line);
    }
}

// A CR ends a line and hides the byte after it; a line keeps what fits in
// the buffer, and as a C string it ends at its first zero byte.
Expected Reference(const std::uint8_t* data, std::size_t size) {
    Expected expected;
    std::string line;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] != '\r') {
            line += static_cast<char>(data[i]);
            continue;
        }
        ++i;
        TakeLine(expected, std::string(line.substr(0, kLineCapacity).c_str()));
        line.clear();
    }
    return expected;
}

// The global document collects the directives; a fresh one per input keeps
// memory flat over a long run.
void ResetDocument() {
    cfg.~ConfigSys();
    new (&cfg) ConfigSys();
}

std::int32_t CheckRecords(pack* first, Packages& what, bool required) {
    std::int32_t count = 0;
    for (pack* p = first; p; p = required ? what.GetNextRequired() : what.GetNextOptional()) {
        Check(std::strlen(p->GetFileName()) <= 13, "a file name holds at most 13 characters");
        Check(std::strlen(p->GetDescription()) <= 79, "a description holds at most 79 characters");
        ++count;
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    ResetDocument();
    // Exactly the input's bytes, so that any read past them is caught.
    std::unique_ptr<char[]> text(new char[size]);
    std::memcpy(text.get(), data, size);

    Packages what;
    Check(what.LoadPackages(text.get(), static_cast<ulong32>(size)) == 0, "the loader returns 0");
    Check(std::memcmp(text.get(), data, size) == 0, "the loader leaves its input unchanged");

    Expected expected = Reference(data, size);
    Check(CheckRecords(what.GetFirstRequired(), what, true) == expected.required,
          "the required records number the first header's clamped count");
    Check(CheckRecords(what.GetFirstOptional(), what, false) == expected.optional,
          "the optional records number the second header's clamped count");
    Check(Lines(cfg.GetFirstModifyLine()) == expected.directives,
          "the directive lines are the script's, in order");
    return 0;
}
