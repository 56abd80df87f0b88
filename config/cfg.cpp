#include "config/cfg.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {
void Append(sline*& head, sline*& tail, const char* text) {
    sline* node = new sline;
    node->text = new String(text);
    if (tail) {
        tail->next = node;
    } else {
        head = node;
    }
    tail = node;
}

void Release(sline*& head, sline*& tail) {
    while (head) {
        sline* next = head->next;
        delete head->text;
        delete head;
        head = next;
    }
    tail = nullptr;
}

// Reading CONFIG.SYS

// Reads from the descriptor until its end, into bytes from offset on; the
// buffer grows only when the file is larger than fstat said.
bool ReadToEnd(int fd, std::string& bytes, std::size_t offset) {
    for (;;) {
        if (offset == bytes.size()) {
            bytes.resize(bytes.size() * 2 + 4096);
        }
        ssize_t count = read(fd, &bytes[offset], bytes.size() - offset);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            bytes.resize(offset);
            return count == 0;
        }
        offset += static_cast<std::size_t>(count);
    }
}

// The whole file, read in one go into a buffer of the size fstat reports.
bool ReadWhole(const char* name, std::string& bytes) {
    int fd = open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info;
    bool ok = fstat(fd, &info) == 0;
    if (ok) {
        bytes.resize(info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : 0);
        ok = ReadToEnd(fd, bytes, 0);
    }
    close(fd);
    return ok;
}

// Lines end at LF, with a CR right before it belonging to the line end; a
// final 0x1A marks the end of the file. Each line end is overwritten by the
// line's terminator in place, so the lines are copied only into their own
// strings.
void AppendLines(sline*& head, sline*& tail, std::string& bytes) {
    if (!bytes.empty() && bytes.back() == '\x1a') {
        bytes.pop_back();
    }
    char* start = &bytes[0];
    char* const stop = start + bytes.size();
    while (start < stop) {
        char* lf = static_cast<char*>(std::memchr(start, '\n', stop - start));
        char* end = !lf ? stop : lf > start && lf[-1] == '\r' ? lf - 1 : lf;
        *end = '\0';
        Append(head, tail, start);
        start = lf ? lf + 1 : stop;
    }
}

// Writing CONFIG.SYS: a complete new file takes the old one's place, so a
// full disk or a kill half-way never leaves a partial CONFIG.SYS.

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links to the file that is to be replaced, which need
// not exist yet.
bool ResolveLinks(const std::string& name, std::string& target) {
    std::string path = name;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0) {
            target = path;
            return errno == ENOENT;
        }
        if (!S_ISLNK(info.st_mode)) {
            target = path;
            return true;
        }
        std::vector<char> link(info.st_size > 0 ? info.st_size + 1 : 4096);
        ssize_t length = readlink(path.c_str(), link.data(), link.size());
        if (length < 0 || static_cast<std::size_t>(length) >= link.size()) {
            return false;
        }
        std::string next(link.data(), length);
        path = next[0] == '/' ? next : FolderOf(path) + "/" + next;
    }
    return false;
}

// Created with 0664, so a new file gets that mode under the umask.
int CreateTemporary(const std::string& target, std::string& name) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<int> pick(0, sizeof kLetters - 2);
    std::string stem = FolderOf(target) + "/." + BaseOf(target).substr(0, 200) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = stem;
        for (int i = 0; i < 8; ++i) {
            name += kLetters[pick(random)];
        }
        int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0664);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// Setting the owner needs privileges; without them the group may still
// be kept, and otherwise the file belongs to this process.
bool KeepOwner(int fd, const struct stat& old) {
    return fchown(fd, old.st_uid, old.st_gid) == 0 ||
           fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t count = write(fd, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(count);
    }
    return true;
}

// The owner goes before the mode, since a change of owner clears set-id bits.
bool FillTemporary(int fd, const std::string& bytes, const struct stat* old) {
    if (old) {
        KeepOwner(fd, *old);
    }
    bool ok =
        (!old || fchmod(fd, old->st_mode & 07777) == 0) && WriteAll(fd, bytes) && fsync(fd) == 0;
    return close(fd) == 0 && ok;
}

// Some file systems cannot sync a folder at all; that is no failure.
bool SyncFolder(int folder) {
    bool ok = fsync(folder) == 0 || errno == EINVAL;
    close(folder);
    return ok;
}

bool ReplaceFile(const char* name, const std::string& bytes) {
    std::string target;
    if (!ResolveLinks(name, target)) {
        return false;
    }
    struct stat old;
    bool exists = stat(target.c_str(), &old) == 0;
    if ((!exists && errno != ENOENT) || (exists && !S_ISREG(old.st_mode))) {
        return false;
    }
    int folder = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return false;
    }
    std::string temporary;
    int fd = CreateTemporary(target, temporary);
    if (fd < 0 || !FillTemporary(fd, bytes, exists ? &old : nullptr) ||
        rename(temporary.c_str(), target.c_str()) != 0) {
        if (fd >= 0) {
            unlink(temporary.c_str());
        }
        close(folder);
        return false;
    }
    return SyncFolder(folder);
}

// Merging

// %i is the directory, %I the directory with forward slashes, any other
// % pair and a final % vanish. Never cut, however long.
std::string Expand(const char* text, const char* dir) {
    std::string slashed(dir);
    for (char& c : slashed) {
        if (c == '\\') {
            c = '/';
        }
    }
    std::string result;
    for (const char* c = text; *c; ++c) {
        if (*c != '%') {
            result += *c;
            continue;
        }
        if (!c[1]) {
            break;
        }
        ++c;
        if (*c == 'i') {
            result += dir;
        } else if (*c == 'I') {
            result += slashed;
        }
    }
    return result;
}
}  // namespace

sline::sline() : text(nullptr), next(nullptr) {}

ConfigSys::ConfigSys() : first(nullptr), last(nullptr), firstmod(nullptr), lastmod(nullptr) {}

ConfigSys::~ConfigSys() {
    Release(first, last);
    Release(firstmod, lastmod);
}

int ConfigSys::LoadModifyLine(char* line) {
    Append(firstmod, lastmod, line);
    return 0;
}

int ConfigSys::Load(char* name) {
    Release(first, last);
    std::string bytes;
    // A zero byte cannot be held in a line; saving would cut the line there.
    if (!ReadWhole(name, bytes) || bytes.find('\0') != std::string::npos) {
        return 1;
    }
    AppendLines(first, last, bytes);
    return 0;
}

int ConfigSys::Save(char* name) {
    std::string bytes;
    for (sline* line = first; line; line = line->next) {
        bytes += line->text->GetChar();
        bytes += "\r\n";
    }
    return ReplaceFile(name, bytes) ? 0 : 1;
}

int ConfigSys::Modify(char* dir) {
    for (sline* directive = firstmod; directive; directive = directive->next) {
        std::string work = directive->text->GetChar();
        char* rest = nullptr;
        char* kind = strtok_r(&work[0], "=", &rest);
        if (!kind) {
            continue;
        }
        if (kind[0] == 'N') {
            char* text = strtok_r(nullptr, "\n", &rest);
            if (text) {
                AddLine(text, dir);
            }
        } else if (kind[0] == 'P') {
            char* key = strtok_r(nullptr, "=", &rest);
            char* value = key ? strtok_r(nullptr, "\n", &rest) : nullptr;
            if (value) {
                AppendToLine(key, value, dir);
            }
        }
    }
    return 0;
}

void ConfigSys::AddLine(char* text, char* dir) {
    Append(first, last, Expand(text, dir).c_str());
}

void ConfigSys::AppendToLine(char* key, char* value, char* dir) {
    for (sline* line = first; line; line = line->next) {
        if (BeginWith(line->text, key, value, dir)) {
            return;
        }
    }
}

int BeginWith(String* line, char* key, char* value, char* dir) {
    int length = line->Length();
    if (length == 0) {
        return 0;
    }
    String text(*line);
    String prefix(key);
    text.upper();
    prefix.upper();
    if (text.StartsString(prefix)) {
        return 0;
    }
    if ((*line)[length - 1] != ';') {
        *line += ";";
    }
    *line += Expand(value, dir).c_str();
    return 1;
}
