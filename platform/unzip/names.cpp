/*
 * Turns an entry name into path components by refusing bad whole names first, then splitting at
 * slashes and filtering the parts, so that a caller gets a complete path or nothing.
 */
#include "names.h"

#include <cctype>

namespace unzip {
namespace {

bool HasDrive(const std::string& name) {
    return name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

std::vector<std::string> Split(const std::string& name) {
    // One empty part to begin with keeps back() valid; "a//b/" gives "a", "", "b", "".
    std::vector<std::string> parts(1);
    for (char c : name) {
        if (c == '/') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

}  // namespace

std::optional<std::vector<std::string>> SafeComponents(const std::string& name) {
    // The length 2 keeps the NUL in the searched set; it would cut the name short in a C string.
    if (name.empty() || name[0] == '/' || HasDrive(name) ||
        name.find_first_of(std::string("\\\0", 2)) != std::string::npos) {
        return std::nullopt;
    }
    std::vector<std::string> kept;
    for (std::string& part : Split(name)) {
        if (part == "..") {
            return std::nullopt;
        }
        if (!part.empty() && part != ".") {
            kept.push_back(std::move(part));
        }
    }
    if (kept.empty()) {
        return std::nullopt;
    }
    return kept;
}

}  // namespace unzip
