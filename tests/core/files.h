// A fresh folder per test, and small file helpers.
#pragma once

#include <string>
#include <vector>

#include "config/cfg.h"

class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string Path(const std::string& name) const { return path + "/" + name; }
    const std::string& Path() const { return path; }
    // The names in the folder, sorted; "." and ".." left out.
    std::vector<std::string> Names() const;

  private:
    std::string path;
};

void WriteBytes(const std::string& name, const std::string& bytes);
// The lines, each ended by CR LF, as a file holds them.
std::string CrLfText(const std::vector<std::string>& lines);
std::string ReadBytes(const std::string& name);
std::vector<std::string> Lines(const sline* first);
std::vector<std::string> FileLines(const ConfigSys& doc);
std::vector<std::string> DirectiveLines(const ConfigSys& doc);
