// The in-memory CONFIG.SYS document: the lines of a file, and the
// directive lines of the setup script that the merge applies to them.
#pragma once

#include "config/string.h"

class sline {
  public:
    sline();

    String* text;
    sline* next;
};

class ConfigSys {
  public:
    ConfigSys();
    ~ConfigSys();
    ConfigSys(const ConfigSys&) = delete;
    ConfigSys& operator=(const ConfigSys&) = delete;

    // Appends a copy of the line to the directive lines.
    int LoadModifyLine(char* line);
    // Makes the file lines exactly the lines of the file. Non-zero, with no
    // file lines left, when the file cannot be opened or read.
    int Load(char* name);
    // Replaces the file with the file lines, each ended by CR LF. Non-zero
    // on failure, with the old file untouched.
    int Save(char* name);

    // Applies every directive line to the file lines.
    int Modify(char* dir);
    void AddLine(char* text, char* dir);
    void AppendToLine(char* key, char* value, char* dir);

    const sline* GetFirstFileLine() const { return first; }
    const sline* GetFirstModifyLine() const { return firstmod; }

  private:
    sline* first;
    sline* last;
    sline* firstmod;
    sline* lastmod;
};

// Extends the line by ";" and the expanded value when it begins with the
// key, ignoring the case of a to z. 1 when it did, 0 when not.
int BeginWith(String* line, char* key, char* value, char* dir);
