// The characters this window system shows are Latin-1; hosts speak UTF-8.
#pragma once

#include <string>

namespace pm {

// The printable Latin-1 characters of a UTF-8 text; others are dropped.
std::string Latin1FromUtf8(const char* text);
// The same, keeping line feeds and tabs: a text of several lines.
std::string Latin1TextFromUtf8(const char* text);

// A Latin-1 text as UTF-8.
std::string Utf8FromLatin1(const std::string& text);

}  // namespace pm
