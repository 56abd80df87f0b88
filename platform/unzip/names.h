// Entry names: how their bytes are read, which may be written beneath the
// target folder, and how they are shown in a message.
#pragma once

#include <string>
#include <vector>

namespace unzip {

// The folders and file of a name, without "." and empty components, and
// why it must not be written, if so: empty (or nothing but "."), absolute,
// with a drive, with a ".." component, with a backslash, which other systems
// take for a separator, or with a control character.
struct NameCheck {
    std::vector<std::string> components;
    const char* problem = nullptr;
};
NameCheck CheckName(const std::string& name);

// Code page 437, the one of names without the UTF-8 flag, as UTF-8.
std::string Cp437ToUtf8(const std::string& bytes);
bool IsUtf8(const std::string& bytes);
// The name in a message: control bytes and bytes that are not UTF-8 as \xNN.
std::string Shown(const std::string& bytes);
// How many characters the UTF-8 text holds.
size_t Characters(const std::string& utf8);

}  // namespace unzip
