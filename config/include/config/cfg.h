// The in-memory CONFIG.SYS document: the lines of a file, and the
// directive lines of the setup script that the merge applies to them.
#pragma once

#include <memory>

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
    // file lines left, when the file cannot be read: DosOpenHostFile's or
    // DosReadHostFile's error (no such file, no regular file, a link, more
    // than kMaxFileBytes, no permission, a failed read), or
    // ERROR_INVALID_DATA when it holds a zero byte.
    int Load(char* name);
    // Replaces the file with the file lines, each ended by CR LF, as a whole
    // or not at all, and durably; a link of that name is itself replaced. A
    // new file gets the owner, group, mode and ACL of model when one is
    // given. Non-zero on failure (DosReplaceHostFile's error), with the old
    // file untouched; also when this process may not write the old file, or
    // its owner, group or ACL (or the model's) cannot be kept.
    int Save(char* name, const char* model = nullptr);

    // Applies every directive line to the file lines.
    int Modify(char* dir);
    void AddLine(char* text, char* dir);
    void AppendToLine(char* key, char* value, char* dir);

    const sline* GetFirstFileLine() const { return first; }
    const sline* GetFirstModifyLine() const { return firstmod; }

    // A real CONFIG.SYS holds a few KB.
    static constexpr long kMaxFileBytes = 64L << 20;

  private:
    class LinePool;

    void AppendFileLine(sline* node);
    void ReleaseFileLines();

    sline* first;
    sline* last;
    sline* firstmod;
    sline* lastmod;
    // The file as read, its line ends made terminators: the loaded lines
    // are parts of it. The file lines' nodes and strings come from the pool.
    std::unique_ptr<char[]> bytes;
    std::unique_ptr<LinePool> pool;
};

// Extends the line by ";" and the expanded value when it begins with the
// key, ignoring the case of a to z. 1 when it did, 0 when not.
int BeginWith(String* line, char* key, char* value, char* dir);
