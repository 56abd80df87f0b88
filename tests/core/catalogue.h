// Reading the catalogue back for comparison, and loading scripts into it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "catalogue/package.h"

struct Record {
    ulong32 size;
    std::string file;
    std::string description;
    ulong32 selected;

    bool operator==(const Record& other) const {
        return size == other.size && file == other.file && description == other.description &&
               selected == other.selected;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Record& r) {
    return out << "{" << r.size << ", \"" << r.file << "\", \"" << r.description << "\", "
               << r.selected << "}";
}

std::vector<Record> Required(Packages& what);
std::vector<Record> Optional(Packages& what);
// Loads the script and returns the directive lines that it added to cfg.
std::vector<std::string> Load(Packages& what, const std::string& script);
