/*
 * Copies the catalogue's required and optional packages into plain records that tests can compare,
 * and loads scripts while reporting the directive lines they add to the shared cfg.
 */
#include "catalogue.h"

#include <gtest/gtest.h>

#include "config/config.h"
#include "files.h"

namespace {
Record Read(pack* p) {
    return Record{p->GetSize(), p->GetFileName(), p->GetDescription(), p->IsSelected()};
}
}  // namespace

std::vector<Record> Required(Packages& what) {
    std::vector<Record> records;
    for (pack* p = what.GetFirstRequired(); p; p = what.GetNextRequired()) {
        records.push_back(Read(p));
    }
    return records;
}

std::vector<Record> Optional(Packages& what) {
    std::vector<Record> records;
    for (pack* p = what.GetFirstOptional(); p; p = what.GetNextOptional()) {
        records.push_back(Read(p));
    }
    return records;
}

std::vector<std::string> Load(Packages& what, const std::string& script) {
    // Lines already in cfg are counted first and skipped at the end: with 2 before and 5 after,
    // the last 3 are returned.
    std::size_t before = DirectiveLines(cfg).size();
    std::string text = script;
    EXPECT_EQ(what.LoadPackages(&text[0], static_cast<ulong32>(text.size())), 0);
    EXPECT_EQ(text, script) << "the loader changed its input";
    std::vector<std::string> all = DirectiveLines(cfg);
    return std::vector<std::string>(all.begin() + before, all.end());
}
