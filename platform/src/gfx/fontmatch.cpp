/*
 * Finds the font file fontconfig would pick for a family, and keeps the answer on disk with the
 * state of what it depended on. KeptFontMatch reads that record and returns its file only if the
 * variables and paths noted in it are unchanged, which needs no fontconfig at all. AskFontconfig
 * loads the library, matches, and writes the record for a later run. Trouble with the record is
 * silent, since its only cost is asking again.
 */
#include "gfx/fontmatch.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

namespace pm {

namespace {

// ---- fontconfig, loaded when it is asked ----------------------------------------

#define PM_FC_FUNCTIONS(F)    \
    F(FcCacheNumSubdir)       \
    F(FcCacheSubdir)          \
    F(FcConfigBuildFonts)     \
    F(FcConfigDestroy)        \
    F(FcConfigGetCacheDirs)   \
    F(FcConfigGetConfigDirs)  \
    F(FcConfigGetConfigFiles) \
    F(FcConfigGetFontDirs)    \
    F(FcConfigSubstitute)     \
    F(FcDefaultSubstitute)    \
    F(FcDirCacheLoad)         \
    F(FcDirCacheUnload)       \
    F(FcFontMatch)            \
    F(FcInitLoadConfig)       \
    F(FcNameParse)            \
    F(FcPatternDestroy)       \
    F(FcPatternGetString)     \
    F(FcStrListDone)          \
    F(FcStrListNext)

// Holds one pointer for each function listed above, typed by decltype from the header's
// declaration. Since decltype does not call or refer to the function, the program needs no linking
// against fontconfig. A function must be in the list before it can be used through this struct.
struct Fontconfig {
#define PM_FC_MEMBER(name) decltype(&::name) name = nullptr;
    PM_FC_FUNCTIONS(PM_FC_MEMBER)
#undef PM_FC_MEMBER
    std::string file;  // the library's own file, whose change makes every answer stale
};

// Succeeds only when every listed function is found, so users of the pointers need not test them.
// The library stays open, as the pointers lead into it.
bool LoadFontconfig(Fontconfig* fc) {
    void* handle = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        return false;
    }
#define PM_FC_LOAD(name)                                                   \
    fc->name = reinterpret_cast<decltype(fc->name)>(dlsym(handle, #name)); \
    if (!fc->name) {                                                       \
        return false;                                                      \
    }
    PM_FC_FUNCTIONS(PM_FC_LOAD)
#undef PM_FC_LOAD
    Dl_info info;
    char path[PATH_MAX];
    // Asks which file the loaded function came from and resolves its links, so that the path names
    // the real library file. If that fails, file stays empty and KeepAnswer leaves it out.
    if (dladdr(reinterpret_cast<void*>(fc->FcInitLoadConfig), &info) && info.dli_fname &&
        realpath(info.dli_fname, path)) {
        fc->file = path;
    }
    return true;
}

// Loaded once and kept: fontconfig keeps state of its own.
const Fontconfig* TheFontconfig() {
    // Must stand before loaded, whose initialiser fills it. A failed load is remembered as well
    // and not tried again.
    static Fontconfig fc;
    static bool loaded = LoadFontconfig(&fc);
    return loaded ? &fc : nullptr;
}

// Takes over the list and frees it, so the caller must not use it afterwards. A null list gives no
// strings.
std::vector<std::string> Strings(const Fontconfig& fc, FcStrList* list) {
    std::vector<std::string> strings;
    if (!list) {
        return strings;
    }
    while (const FcChar8* s = fc.FcStrListNext(list)) {
        strings.push_back(reinterpret_cast<const char*>(s));
    }
    fc.FcStrListDone(list);
    return strings;
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder's cache is usable when fontconfig loads it (it refuses a stale
// one) and so are those of the subfolders it lists.
bool DirCacheUsable(const Fontconfig& fc, const FcChar8* dir, FcConfig* config, int depth) {
    // Ends the descent if folders lead back into each other. The font folder itself is depth 0, so
    // caches are checked down to depth 8 and anything deeper passes.
    if (depth > 8) {
        return true;
    }
    FcCache* cache = fc.FcDirCacheLoad(dir, config, nullptr);
    if (!cache) {
        return false;
    }
    bool usable = true;
    for (int i = 0; usable && i < fc.FcCacheNumSubdir(cache); ++i) {
        const FcChar8* sub = fc.FcCacheSubdir(cache, i);
        // A listed subfolder that is gone from the disk does not count against its parent.
        usable = !IsDirectory(reinterpret_cast<const char*>(sub)) ||
                 DirCacheUsable(fc, sub, config, depth + 1);
    }
    // Comes after the loop because sub points into the cache.
    fc.FcDirCacheUnload(cache);
    return usable;
}

// Asked before the font set is built, because fontconfig would scan the folders itself where a
// cache is missing or stale, which can take long. Configured folders that do not exist are passed
// over; if none exists the answer is false.
bool CachesUsable(const Fontconfig& fc, FcConfig* config) {
    bool any = false;
    for (const std::string& dir : Strings(fc, fc.FcConfigGetFontDirs(config))) {
        if (!IsDirectory(dir)) {
            continue;
        }
        any = true;
        if (!DirCacheUsable(fc, reinterpret_cast<const FcChar8*>(dir.c_str()), config, 0)) {
            return false;
        }
    }
    return any;
}

std::string Match(const Fontconfig& fc, FcConfig* config, const char* family) {
    std::string file;
    FcPattern* pattern = fc.FcNameParse(reinterpret_cast<const FcChar8*>(family));
    // Fontconfig expects both substitutions, the configuration's and then the defaults, before a
    // match. The match is the closest font it has, so the file may belong to another family.
    fc.FcConfigSubstitute(config, pattern, FcMatchPattern);
    fc.FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = fc.FcFontMatch(config, pattern, &result);
    FcChar8* path = nullptr;
    if (match && fc.FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        // Copied here because path belongs to match, which is destroyed next.
        file = reinterpret_cast<const char*>(path);
    }
    if (match) {
        fc.FcPatternDestroy(match);
    }
    fc.FcPatternDestroy(pattern);
    return file;
}

// ---- What an answer depends on ----------------------------------------------------

// The variables fontconfig reads to find its configuration, its caches and
// the language it matches for.
const char* const kVariables[] = {"FONTCONFIG_FILE",
                                  "FONTCONFIG_PATH",
                                  "FONTCONFIG_SYSROOT",
                                  "FC_LANG",
                                  "LC_ALL",
                                  "LC_CTYPE",
                                  "LANG",
                                  "HOME",
                                  "XDG_CONFIG_HOME",
                                  "XDG_DATA_HOME",
                                  "XDG_CACHE_HOME"};

// The leading sign keeps unset and empty apart: unset gives "-", empty gives "=", and C gives
// "=C".
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string("=") + value : std::string("-");
}

std::string EnvOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

// A file or folder as it is now: it changes with any write, rename or
// replacement of it, and a folder with any name made or removed in it.
std::string StatOf(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        // A missing path has a state of its own, so a record also goes stale when the path appears
        // later.
        return "-";
    }
    char text[128];
    std::snprintf(text, sizeof text, "%llu:%llu:%lld:%lld.%09ld",
                  static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino), static_cast<long long>(st.st_size),
                  static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec);
    return text;
}

// Where a user's own configuration and fonts appear when first made.
std::vector<std::string> UserPlaces() {
    std::string home = EnvOr("HOME", "");
    if (home.empty()) {
        return {};
    }
    return {EnvOr("XDG_CONFIG_HOME", home + "/.config") + "/fontconfig",
            EnvOr("XDG_DATA_HOME", home + "/.local/share") + "/fonts", home + "/.fonts.conf",
            home + "/.fonts.conf.d", home + "/.fonts"};
}

// Gives for example /home/u/.cache/prog/font-match, so programs of different names keep separate
// records. A relative cache folder is refused, as it would depend on the current directory. An
// empty result means that nothing is read or kept.
std::string KeptFile() {
    std::string home = EnvOr("HOME", "");
    std::string cache = EnvOr("XDG_CACHE_HOME", home.empty() ? "" : home + "/.cache");
    if (cache.empty() || cache[0] != '/') {
        return {};
    }
    return cache + "/" + program_invocation_short_name + "/font-match";
}

// StillHolds compares this whole line, so changing the number when the layout changes makes older
// records be refused.
const char kHeader[] = "font-match 1";
// RecordLines stops reading about here; a file well beyond it loses its "end" line and is refused.
const size_t kLargestRecord = 1 << 20;

// "family F", "file F", then the variables and the paths with their state,
// one a line, and "end", without which a record cut short would hold.
std::string Record(const std::string& family, const std::string& file,
                   const std::set<std::string>& paths) {
    std::string text = std::string(kHeader) + "\nfamily " + family + "\nfile " + file + "\n";
    for (const char* name : kVariables) {
        text += std::string("env ") + name + Env(name) + "\n";
    }
    for (const std::string& path : paths) {
        // The state comes before the path because it contains no space, while a path may.
        text += "path " + StatOf(path) + " " + path + "\n";
    }
    return text + "end\n";
}

// Makes the folders above the file, outermost first, and not the file itself: the search starts
// past the root's slash and the last name has no slash after it. Folders already there are fine.
bool MakeFolders(const std::string& file) {
    for (size_t slash = file.find('/', 1); slash != std::string::npos;
         slash = file.find('/', slash + 1)) {
        std::string folder = file.substr(0, slash);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return true;
}

// Written whole under another name and renamed, so that a reader finds the
// old record or the new one.
void Keep(const std::string& text) {
    std::string file = KeptFile();
    if (file.empty() || !MakeFolders(file)) {
        return;
    }
    // In the same folder as the record, so that the rename stays within one file system and
    // replaces the old file in one step. mkstemp writes the final name into temp.
    std::string temp = file + ".XXXXXX";
    int fd = mkstemp(&temp[0]);
    if (fd < 0) {
        return;
    }
    // A short write counts as a failure; the temporary file is then removed and the old record
    // stays.
    bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
    close(fd);
    if (!written || rename(temp.c_str(), file.c_str()) != 0) {
        unlink(temp.c_str());
    }
}

// Has to run while config is still alive, since the lists are taken from it. The set drops paths
// that several lists share.
void KeepAnswer(const Fontconfig& fc, FcConfig* config, const char* family,
                const std::string& file) {
    std::set<std::string> paths;
    for (FcStrList* list : {fc.FcConfigGetConfigFiles(config), fc.FcConfigGetConfigDirs(config),
                            fc.FcConfigGetFontDirs(config), fc.FcConfigGetCacheDirs(config)}) {
        for (std::string& path : Strings(fc, list)) {
            paths.insert(std::move(path));
        }
    }
    for (std::string& path : UserPlaces()) {
        paths.insert(std::move(path));
    }
    if (!fc.file.empty()) {
        paths.insert(fc.file);
    }
    // The record is split at line breaks, so a path containing one could not be read back; in that
    // case nothing is kept.
    bool oneLineEach = std::none_of(paths.begin(), paths.end(), [](const std::string& p) {
        return p.find('\n') != std::string::npos;
    });
    if (oneLineEach && file.find('\n') == std::string::npos) {
        Keep(Record(family, file, paths));
    }
}

// The record's lines; the file is small, and read without the stream
// library, whose set-up alone costs more than the read.
std::vector<std::string> RecordLines(const std::string& path) {
    std::vector<std::string> lines;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // No lines at all, which StillHolds refuses, so a missing record leads to asking
        // fontconfig.
        return lines;
    }
    std::string text;
    char buffer[8192];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0 && text.size() < kLargestRecord) {
        text.append(buffer, size_t(n));
    }
    close(fd);
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// The search starts after "env " and stops at the first sign, as no name in kVariables contains
// "=" or "-". In "env LANG=en-GB" the name is LANG and "=en-GB" is compared with Env's present
// answer.
bool VariableHolds(const std::string& line) {
    size_t end = line.find_first_of("=-", 4);
    return end != std::string::npos && line.substr(end) == Env(line.substr(4, end - 4).c_str());
}

// The first space after "path " ends the state; the rest is the path, spaces included.
bool PathHolds(const std::string& line) {
    size_t space = line.find(' ', 5);
    return space != std::string::npos &&
           line.substr(5, space - 5) == StatOf(line.substr(space + 1));
}

// A record holds when it is one for this family, every variable and path in
// it is as it was, and it ends where it should.
bool StillHolds(const std::vector<std::string>& lines, const char* family, std::string* file) {
    // Header, family, file and "end" make the least possible record.
    if (lines.size() < 4 || lines[0] != kHeader || lines[1] != std::string("family ") + family ||
        lines[2].compare(0, 5, "file ") != 0 || lines.back() != "end") {
        return false;
    }
    *file = lines[2].substr(5);
    size_t variables = 0;
    // Starts after the three fixed lines and stops short of "end". A variable line that no longer
    // holds falls through to the path test and fails there.
    for (size_t i = 3; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.compare(0, 4, "env ") == 0 && VariableHolds(line)) {
            ++variables;
        } else if (line.compare(0, 5, "path ") != 0 || !PathHolds(line)) {
            return false;
        }
    }
    // Refuses a record that lacks one of the variables, as one written with a shorter list would.
    return variables == std::size(kVariables);
}

}  // namespace

// No value means the caller has to ask. An empty string is a real answer: fontconfig was asked and
// named no file, and nothing it depended on has changed.
std::optional<std::string> KeptFontMatch(const char* family) {
    std::string kept = KeptFile();
    if (kept.empty()) {
        return std::nullopt;
    }
    std::string file;
    if (!StillHolds(RecordLines(kept), family, &file)) {
        return std::nullopt;
    }
    return file;
}

std::string AskFontconfig(const char* family) {
    const Fontconfig* fc = TheFontconfig();
    if (!fc) {
        // Nothing is kept when the library or its configuration cannot be loaded, so the next run
        // tries again.
        return {};
    }
    FcConfig* config = fc->FcInitLoadConfig();
    if (!config) {
        return {};
    }
    std::string file;
    if (CachesUsable(*fc, config) && fc->FcConfigBuildFonts(config)) {
        file = Match(*fc, config, family);
    }
    // An empty answer is kept too. Where unusable caches caused it, a cache file made later
    // changes its folder's state, which is in the record, and the question is asked afresh.
    KeepAnswer(*fc, config, family, file);
    fc->FcConfigDestroy(config);
    return file;
}

}  // namespace pm
