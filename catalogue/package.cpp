/*
 * Turns the text of a setup script into two arrays of package records and answers queries on them.
 * LoadPackages cuts the text into lines and counts headers; OpenSection sizes an array from its
 * header, and HandleLine has a record parse the line or passes it to cfg. Packages owns both
 * arrays, so the pointers it hands out end with it or with a reload of that section. Each list has
 * one shared cursor, which a First call must set before Next calls.
 */
#include "catalogue/package.h"

#include <cctype>
#include <cstring>

#include "config/config.h"

namespace {
// Leading white space, one sign, then digits up to the first non-digit, as
// a decimal number. Stops growing long before it could overflow.
long long LeadingNumber(const char* text) {
    while (std::isspace(static_cast<unsigned char>(*text))) {
        ++text;
    }
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') {
        ++text;
    }
    long long value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        // From 10^12 on, further digits are skipped without being added, so value stays below
        // 10^13.
        if (value < 1000000000000LL) {
            value = value * 10 + (*text - '0');
        }
    }
    return negative ? -value : value;
}

// More records than this would only exhaust memory: a script cannot hold
// that many package lines.
constexpr long long kMaxRecords = 65535;

// The count after the header's first "="; none, or a negative one, is 0.
std::int32_t HeaderCount(const char* header) {
    const char* equals = std::strchr(header, '=');
    long long count = equals ? LeadingNumber(equals + 1) : 0;
    if (count < 0) {
        return 0;
    }
    return static_cast<std::int32_t>(count > kMaxRecords ? kMaxRecords : count);
}

// The width includes the terminator and must be at least 1: with 14, a 20-character text keeps 13.
void CopyCut(char* field, std::size_t width, const char* text) {
    std::size_t length = std::strlen(text);
    if (length > width - 1) {
        length = width - 1;
    }
    std::memcpy(field, text, length);
    field[length] = '\0';
}

// The cursor stops at count, so calls past the end keep returning null. With two records, a
// restart and two steps give record 0, record 1, then null.
pack* Walk(pack* records, std::int32_t count, std::int32_t& cursor, bool restart) {
    if (restart) {
        cursor = 0;
    } else if (cursor < count) {
        ++cursor;
    }
    return cursor < count ? &records[cursor] : nullptr;
}
}  // namespace

pack::pack() : size(0), filename{}, description{}, selected(0) {}

pack::~pack() {}

void pack::SetFileName(const char* name) {
    CopyCut(filename, sizeof filename, name);
}

void pack::SetDescription(const char* text) {
    CopyCut(description, sizeof description, text);
}

// For "1200=a.zip=Base;y" the size is 1200, the file name a.zip, the description Base and selected
// 1. Since strtok_r skips repeated separators, an empty field gives its place to the next one:
// "5==x" makes x the file name. Missing fields leave their members unchanged.
ulong32 pack::SetValues(const char* line) {
    char work[200];
    CopyCut(work, sizeof work, line);
    // The cast wraps modulo 2^32: 4294967297 becomes 1.
    size = static_cast<ulong32>(LeadingNumber(work));
    char* equals = std::strchr(work, '=');
    if (!equals) {
        return size;
    }
    char* rest = nullptr;
    char* name = strtok_r(equals + 1, "=", &rest);
    char* text = name ? strtok_r(nullptr, ";", &rest) : nullptr;
    char* selection = text ? strtok_r(nullptr, ";", &rest) : nullptr;
    if (name) {
        SetFileName(name);
    }
    if (text) {
        SetDescription(text);
    }
    if (selection && (selection[0] == 'y' || selection[0] == 'Y')) {
        selected = 1;
    }
    return size;
}

ulong32 pack::GetSize() {
    return size;
}

char* pack::GetFileName() {
    return filename;
}

const char* pack::GetDescription() const {
    return description;
}

ulong32 pack::IsSelected() {
    return selected;
}

void pack::SetSelected(ulong32 flag) {
    selected = flag;
}

Packages::Packages()
    : required(nullptr),
      optional(nullptr),
      requiredCount(0),
      requiredCursor(0),
      optionalCount(0),
      optionalCursor(0),
      requiredSize(0) {}

Packages::~Packages() {
    delete[] required;
    delete[] optional;
}

int Packages::LoadPackages(char* text, ulong32 length) {
    // Sections: 0 before the first header, 1 required, 2 optional, 3 any later one.
    int section = 0;
    std::int64_t index = 0;
    char line[256];
    std::size_t used = 0;
    for (std::uint64_t i = 0; i < length; ++i) {
        // Only a CR completes a line; text after the last CR is not handled.
        if (text[i] != '\r') {
            // Characters past the 255th are dropped, which keeps room for the terminator.
            if (used < sizeof line - 1) {
                line[used++] = text[i];
            }
            continue;
        }
        line[used] = '\0';
        used = 0;
        ++i;  // the byte after CR, unseen
        if (line[0] == '[') {
            section = section < 3 ? section + 1 : 3;
            OpenSection(section, line);
            index = 0;
        } else {
            // An empty line counts too, and uses up a record.
            HandleLine(section, index++, line);
        }
    }
    return 0;
}

// A header such as "[x=3]" makes three blank records; those without a line of their own stay
// blank.
void Packages::OpenSection(int section, const char* header) {
    std::int32_t count = HeaderCount(header);
    if (section == 1) {
        delete[] required;
        required = new pack[count];
        requiredCount = count;
        requiredSize = 0;
    } else if (section == 2) {
        delete[] optional;
        optional = new pack[count];
        optionalCount = count;
    }
}

void Packages::HandleLine(int section, std::int64_t index, char* line) {
    if (section == 1) {
        // Lines beyond the announced count are dropped and add nothing to requiredSize.
        if (index < requiredCount) {
            requiredSize += required[index].SetValues(line);
        }
    } else if (section == 2) {
        if (index < optionalCount) {
            optional[index].SetValues(line);
        }
    } else {
        cfg.LoadModifyLine(line);
    }
}

void Packages::SetSelected(ulong32 flag, const char* description) {
    for (std::int32_t i = 0; i < optionalCount; ++i) {
        if (std::strcmp(optional[i].GetDescription(), description) == 0) {
            optional[i].SetSelected(flag);
        }
    }
}

pack* Packages::GetFirstRequired() {
    return Walk(required, requiredCount, requiredCursor, true);
}

pack* Packages::GetNextRequired() {
    return Walk(required, requiredCount, requiredCursor, false);
}

pack* Packages::GetFirstOptional() {
    return Walk(optional, optionalCount, optionalCursor, true);
}

pack* Packages::GetNextOptional() {
    return Walk(optional, optionalCount, optionalCursor, false);
}

ulong32 Packages::GetTotalSize() {
    ulong32 total = requiredSize;
    // This moves the shared cursor to the end, so a caller halfway through its own optional walk
    // then gets null from GetNextOptional.
    for (pack* p = GetFirstOptional(); p; p = GetNextOptional()) {
        if (p->IsSelected()) {
            total += p->GetSize();
        }
    }
    return total;
}
