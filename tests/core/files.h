// Small file helpers, and the lines of a document.
#pragma once

#include <string>
#include <vector>

#include "config/cfg.h"
#include "tempdir.h"

void WriteBytes(const std::string& name, const std::string& bytes);
// The lines, each ended by CR LF, as a file holds them.
std::string CrLfText(const std::vector<std::string>& lines);
std::string ReadBytes(const std::string& name);
std::vector<std::string> Lines(const sline* first);
std::vector<std::string> FileLines(const ConfigSys& doc);
std::vector<std::string> DirectiveLines(const ConfigSys& doc);
