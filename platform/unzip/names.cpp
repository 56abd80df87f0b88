/*
 * Checks and converts entry names byte by byte, with no state kept between calls. CheckName turns
 * a name into path components or a reason to refuse it, and hands back components only when there
 * is no reason. Cp437ToUtf8 builds UTF-8 through AppendUtf8, while IsUtf8 and Shown both walk a
 * string with SequenceAt, so what one rejects is what the other escapes.
 */
#include "names.h"

#include <cctype>
#include <cstdint>
#include <cstdio>

namespace unzip {
namespace {

// Indexed by byte - 0x80: byte 0x82 takes index 2, which is 0x00e9. Every value is below 0x10000,
// which AppendUtf8 relies on.
constexpr uint16_t kCp437High[128] = {
    0x00c7, 0x00fc, 0x00e9, 0x00e2, 0x00e4, 0x00e0, 0x00e5, 0x00e7, 0x00ea, 0x00eb, 0x00e8, 0x00ef,
    0x00ee, 0x00ec, 0x00c4, 0x00c5, 0x00c9, 0x00e6, 0x00c6, 0x00f4, 0x00f6, 0x00f2, 0x00fb, 0x00f9,
    0x00ff, 0x00d6, 0x00dc, 0x00a2, 0x00a3, 0x00a5, 0x20a7, 0x0192, 0x00e1, 0x00ed, 0x00f3, 0x00fa,
    0x00f1, 0x00d1, 0x00aa, 0x00ba, 0x00bf, 0x2310, 0x00ac, 0x00bd, 0x00bc, 0x00a1, 0x00ab, 0x00bb,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255d, 0x255c, 0x255b, 0x2510, 0x2514, 0x2534, 0x252c, 0x251c, 0x2500, 0x253c, 0x255e, 0x255f,
    0x255a, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256c, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256b, 0x256a, 0x2518, 0x250c, 0x2588, 0x2584, 0x258c, 0x2590, 0x2580,
    0x03b1, 0x00df, 0x0393, 0x03c0, 0x03a3, 0x03c3, 0x00b5, 0x03c4, 0x03a6, 0x0398, 0x03a9, 0x03b4,
    0x221e, 0x03c6, 0x03b5, 0x2229, 0x2261, 0x00b1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00f7, 0x2248,
    0x00b0, 0x2219, 0x00b7, 0x221a, 0x207f, 0x00b2, 0x25a0, 0x00a0,
};

// Handles code points up to 0xffff, in one to three bytes. For 0xe9 the two-byte branch gives 0xc0
// | 3 and 0x80 | 0x29, that is c3 a9.
void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xc0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else {
        out += static_cast<char>(0xe0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    }
}

// The length of the UTF-8 sequence at i, or 0 when there is none: no
// overlong forms, no surrogates, nothing past U+10FFFF.
size_t SequenceAt(const std::string& s, size_t i) {
    // Past the end this reads 0, which is no continuation byte, so a sequence cut off by the end
    // of the string fails without a separate length check.
    auto byte = [&](size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
    unsigned lead = byte(i);
    auto follows = [&](size_t k) { return (byte(k) & 0xc0) == 0x80; };
    if (lead < 0x80) {
        return 1;
    }
    // 0xc0 and 0xc1 are left out because they could only start overlong forms of ASCII.
    if (lead >= 0xc2 && lead <= 0xdf) {
        return follows(i + 1) ? 2 : 0;
    }
    if (lead >= 0xe0 && lead <= 0xef) {
        unsigned second = byte(i + 1);
        // After e0 a second byte below a0 would be overlong; after ed one from a0 up would be a
        // surrogate.
        bool fits = (lead != 0xe0 || second >= 0xa0) && (lead != 0xed || second < 0xa0);
        return fits && follows(i + 1) && follows(i + 2) ? 3 : 0;
    }
    if (lead >= 0xf0 && lead <= 0xf4) {
        unsigned second = byte(i + 1);
        // After f0 a second byte below 90 would be overlong; after f4 one from 90 up would pass
        // U+10FFFF.
        bool fits = (lead != 0xf0 || second >= 0x90) && (lead != 0xf4 || second < 0x90);
        return fits && follows(i + 1) && follows(i + 2) && follows(i + 3) ? 4 : 0;
    }
    return 0;
}

bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

bool HasDrive(const std::string& name) {
    return name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

// Keeps empty parts, which CheckName drops: "a//b/" gives "a", "", "b" and "".
std::vector<std::string> Split(const std::string& name) {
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

NameCheck CheckName(const std::string& name) {
    NameCheck check;
    for (char c : name) {
        if (IsControl(static_cast<unsigned char>(c))) {
            check.problem = "holds a control character";
            return check;
        }
    }
    if (name.find('\\') != std::string::npos) {
        check.problem = "holds a backslash";
    } else if (!name.empty() && name[0] == '/') {
        check.problem = "has an absolute name";
    } else if (HasDrive(name)) {
        check.problem = "names a drive";
    }
    if (check.problem) {
        return check;
    }
    // Only a component that is exactly ".." is refused; "..a" is an ordinary name. The components
    // gathered before it are cleared, so a refused name never carries a partial path.
    for (std::string& part : Split(name)) {
        if (part == "..") {
            check.problem = "has a \"..\" component";
            check.components.clear();
            return check;
        }
        if (!part.empty() && part != ".") {
            check.components.push_back(std::move(part));
        }
    }
    if (check.components.empty()) {
        check.problem = "has an empty name";
    }
    return check;
}

std::string Cp437ToUtf8(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        // ASCII bytes, control characters included, pass through unchanged.
        AppendUtf8(out, b < 0x80 ? b : kCp437High[b - 0x80]);
    }
    return out;
}

bool IsUtf8(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
        size_t length = SequenceAt(bytes, i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string Shown(const std::string& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size();) {
        size_t length = SequenceAt(bytes, i);
        auto b = static_cast<unsigned char>(bytes[i]);
        // A bad byte is escaped alone and the scan resumes at the next one, so c3 followed by "("
        // shows as \xc3( and the bracket survives.
        if (length == 0 || IsControl(b)) {
            // Four characters, such as \x0a, and the terminating null.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", b);
            out += escaped;
            ++i;
        } else {
            out.append(bytes, i, length);
            i += length;
        }
    }
    return out;
}

size_t Characters(const std::string& utf8) {
    size_t count = 0;
    for (char c : utf8) {
        // Counts the bytes that are not continuation bytes, so c3 a9 adds one. This needs valid
        // UTF-8 to be a count of characters.
        count += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    }
    return count;
}

}  // namespace unzip
