#include "config/cfg.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "pm/dos.h"

// The file lines' nodes and strings, made in chunks: a loaded file takes
// one chunk for all its lines, and the merge's few lines share small ones.
class ConfigSys::LinePool {
  public:
    explicit LinePool(std::size_t expected) { AddChunk(expected); }
    ~LinePool() {
        for (Chunk& chunk : chunks) {
            for (std::size_t i = 0; i < chunk.used; ++i) {
                chunk.slots[i].String()->~String();
            }
        }
    }
    LinePool(const LinePool&) = delete;
    LinePool& operator=(const LinePool&) = delete;

    // A node whose text is a String made of the arguments.
    template <typename... Args>
    sline* Make(Args&&... args) {
        if (chunks.back().used == chunks.back().size) {
            AddChunk(kSmallChunk);
        }
        Slot& slot = chunks.back().slots[chunks.back().used];
        slot.node.text = new (slot.text)::String(std::forward<Args>(args)...);
        ++chunks.back().used;
        return &slot.node;
    }

  private:
    static constexpr std::size_t kSmallChunk = 64;

    struct Slot {
        sline node;
        alignas(::String) unsigned char text[sizeof(::String)];
        ::String* String() { return std::launder(reinterpret_cast<::String*>(text)); }
    };
    struct Chunk {
        std::unique_ptr<Slot[]> slots;
        std::size_t size;
        std::size_t used;
    };

    void AddChunk(std::size_t size) {
        size = size > 0 ? size : kSmallChunk;
        chunks.push_back({std::unique_ptr<Slot[]>(new Slot[size]), size, 0});
    }

    std::vector<Chunk> chunks;
};

namespace {

void Append(sline*& head, sline*& tail, sline* node) {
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

// Closes the file when it goes out of scope.
class OpenFile {
  public:
    OpenFile() = default;
    ~OpenFile() {
        if (hf != NULLHANDLE) {
            DosCloseHostFile(hf);
        }
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    HHOSTFILE hf = NULLHANDLE;
};

// The whole file in one buffer of the size fstat reports, with room for a
// terminator after the last line; it grows only when the file grew, and
// never past the bound.
struct FileBytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    std::size_t room = 0;
};

// Makes room for more bytes than fstat reported, as long as the whole
// stays within the bound.
bool Grow(FileBytes& file, std::size_t more) {
    if (file.size + more > static_cast<std::size_t>(ConfigSys::kMaxFileBytes)) {
        return false;
    }
    std::size_t room = std::max(file.room * 2, file.size + more + 1);
    std::unique_ptr<char[]> data(new char[room]);
    std::memcpy(data.get(), file.data.get(), file.size);
    file.data = std::move(data);
    file.room = room;
    return true;
}

// One byte of room is always left, for the terminator of the last line. Once
// the buffer is full, a read into a small probe tells whether that was all.
APIRET ReadToEnd(HHOSTFILE hf, FileBytes& file) {
    char probe[4096];
    for (;;) {
        bool full = file.size + 1 >= file.room;
        ULONG count = 0;
        APIRET rc = full ? DosReadHostFile(hf, probe, sizeof probe, &count)
                         : DosReadHostFile(hf, file.data.get() + file.size,
                                           static_cast<ULONG>(file.room - file.size - 1), &count);
        if (rc != NO_ERROR || count == 0) {
            return rc;
        }
        if (full) {
            if (!Grow(file, count)) {
                return ERROR_FILE_TOO_LARGE;
            }
            std::memcpy(file.data.get() + file.size, probe, count);
        }
        file.size += count;
    }
}

// Only a regular file of a sensible size is read, never through a link, and
// the open never waits on a FIFO or a device.
APIRET ReadWhole(const char* name, FileBytes& file) {
    OpenFile open;
    ULONG size = 0;
    if (APIRET rc = DosOpenHostFile(name, ConfigSys::kMaxFileBytes, &open.hf, &size)) {
        return rc;
    }
    file.room = static_cast<std::size_t>(size) + 1;
    file.data.reset(new char[file.room]);
    return ReadToEnd(open.hf, file);
}

std::size_t CountLines(const char* start, const char* stop) {
    std::size_t lines = 0;
    while (start < stop) {
        const char* lf = static_cast<const char*>(std::memchr(start, '\n', stop - start));
        ++lines;
        start = lf ? lf + 1 : stop;
    }
    return lines;
}

// Writing CONFIG.SYS: each line and its CR LF, straight from the lines.
struct LinePieces {
    const sline* line;
};

ULONG PiecesOfLines(PVOID pvState, PFILEPIECE aPieces, ULONG cMax) {
    LinePieces& state = *static_cast<LinePieces*>(pvState);
    ULONG count = 0;
    for (; state.line && count + 2 <= cMax; state.line = state.line->next) {
        aPieces[count++] = {state.line->text->GetChar(),
                            static_cast<ULONG>(state.line->text->Length())};
        aPieces[count++] = {"\r\n", 2};
    }
    return count;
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

char UpperAZ(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether the text begins with the key, ignoring the case of a to z; the
// text's terminator takes part, so a shorter text never matches.
bool StartsWithKey(const char* text, const char* key) {
    for (; *key; ++key, ++text) {
        if (UpperAZ(*text) != UpperAZ(*key)) {
            return false;
        }
    }
    return true;
}

}  // namespace

sline::sline() : text(nullptr), next(nullptr) {}

ConfigSys::ConfigSys() : first(nullptr), last(nullptr), firstmod(nullptr), lastmod(nullptr) {}

ConfigSys::~ConfigSys() {
    ReleaseFileLines();
    Release(firstmod, lastmod);
}

void ConfigSys::AppendFileLine(sline* node) {
    Append(first, last, node);
}

void ConfigSys::ReleaseFileLines() {
    pool.reset();
    bytes.reset();
    first = last = nullptr;
}

int ConfigSys::LoadModifyLine(char* line) {
    sline* node = new sline;
    node->text = new String(line);
    Append(firstmod, lastmod, node);
    return 0;
}

// Lines end at LF, with a CR right before it belonging to the line end; a
// final 0x1A marks the end of the file. Each line end becomes the line's
// terminator in place, and the line's string keeps to its part of the buffer.
int ConfigSys::Load(char* name) {
    ReleaseFileLines();
    FileBytes file;
    if (APIRET rc = ReadWhole(name, file)) {
        return static_cast<int>(rc);
    }
    // A zero byte cannot be held in a line; saving would cut the line there.
    if (std::memchr(file.data.get(), '\0', file.size)) {
        return ERROR_INVALID_DATA;
    }
    if (file.size > 0 && file.data[file.size - 1] == '\x1a') {
        --file.size;
    }
    char* start = file.data.get();
    char* const stop = start + file.size;
    pool = std::make_unique<LinePool>(CountLines(start, stop));
    while (start < stop) {
        char* lf = static_cast<char*>(std::memchr(start, '\n', stop - start));
        char* end = !lf ? stop : lf > start && lf[-1] == '\r' ? lf - 1 : lf;
        *end = '\0';
        AppendFileLine(pool->Make(start, static_cast<int>(end - start), String::InPlace{}));
        start = lf ? lf + 1 : stop;
    }
    bytes = std::move(file.data);
    return 0;
}

int ConfigSys::Save(char* name, const char* model) {
    LinePieces pieces{first};
    return static_cast<int>(DosReplaceHostFile(name, model, PiecesOfLines, &pieces));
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
    if (!pool) {
        pool = std::make_unique<LinePool>(0);
    }
    AppendFileLine(pool->Make(Expand(text, dir).c_str()));
}

void ConfigSys::AppendToLine(char* key, char* value, char* dir) {
    for (sline* line = first; line; line = line->next) {
        if (BeginWith(line->text, key, value, dir)) {
            return;
        }
    }
}

int BeginWith(String* line, char* key, char* value, char* dir) {
    const char* text = line->GetChar();
    if (!text[0] || !StartsWithKey(text, key)) {
        return 0;
    }
    if ((*line)[line->Length() - 1] != ';') {
        *line += ";";
    }
    *line += Expand(value, dir).c_str();
    return 1;
}
