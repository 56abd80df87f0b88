/*
 * Converts between UTF-8 and one-byte Latin-1; both decoders share one loop and differ only in the
 * filter they pass it.
 */
#include "drivers/latin1.h"

namespace pm {

namespace {

// Decodes UTF-8 and keeps the Latin-1 characters that keep() accepts.
template <typename Keep>
std::string Decode(const char* text, Keep keep) {
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (p && *p) {
        unsigned code = *p;
        int extra = code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : code >= 0xC0 ? 1 : 0;
        // The shift leaves the lead byte's payload bits: for C3 A9 the mask 0x1F gives 3, and the
        // loop below makes 0xE9.
        code &= extra ? (0x3F >> extra) : 0x7F;
        ++p;
        // The terminating zero fails the continuation test, so a sequence cut short ends here
        // without reading past the text.
        for (int i = 0; i < extra && (*p & 0xC0) == 0x80; ++i, ++p) {
            code = (code << 6) | (*p & 0x3F);
        }
        if (code <= 0xFF && keep(code)) {
            out.push_back(char(code));
        }
    }
    return out;
}

bool Printable(unsigned code) {
    return code >= 0x20 && code != 0x7F;
}

}  // namespace

std::string Latin1FromUtf8(const char* text) {
    return Decode(text, Printable);
}

std::string Latin1TextFromUtf8(const char* text) {
    return Decode(text,
                  [](unsigned code) { return Printable(code) || code == '\n' || code == '\t'; });
}

std::string Utf8FromLatin1(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else {
            // Two bytes are enough up to 0xFF: 0xE9 becomes C3 A9.
            out.push_back(char(0xC0 | c >> 6));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace pm
