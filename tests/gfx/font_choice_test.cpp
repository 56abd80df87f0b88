// Which font a fresh process picks, by its environment and by the state of
// fontconfig's caches.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tempdir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The tests need these files installed at these paths. Sans and Serif differ in family name, which
// is how a test tells which file a probe took.
const char kSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kSerif[] = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
const char kSerifBold[] = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";

// A file that cannot be opened gives an empty string.
std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Probe {
    std::string family;
    int emHeight = 0;
};

// Runs the probe with the variables it reads replaced by those given.
Probe RunProbe(const std::map<std::string, std::string>& vars) {
    std::vector<std::string> env;
    // The rest of the environment is passed on; the five variables named here are left out, so
    // that a value from the caller's shell cannot reach the probe unless the test gives it.
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        if (name != "PM_FONT" && name != "PM_FONTSIZE" && name != "FONTCONFIG_FILE" &&
            name != "XDG_CACHE_HOME" && name != "LANG") {
            env.push_back(entry);
        }
    }
    for (const auto& [name, value] : vars) {
        env.push_back(name + "=" + value);
    }
    // These pointers lead into the strings of env, so they are taken only once env is complete;
    // adding to it later could move the strings.
    std::vector<char*> envp;
    for (std::string& entry : env) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The probe's standard output becomes the write end of the pipe, and the read end is closed in
    // the child.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    char* argv[] = {const_cast<char*>(FONT_PROBE), nullptr};
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, FONT_PROBE, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's own write end has to go before reading, or the loop below would not see the end
    // of the output.
    close(fds[1]);
    EXPECT_EQ(spawned, 0);

    std::string out;
    char buffer[256];
    ssize_t n;
    // Everything is read before waitpid, so a probe with more output than the pipe holds cannot
    // block while the parent waits for it.
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) {
        out.append(buffer, size_t(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;

    Probe probe;
    // The probe prints the family, a bar and the size: for "DejaVu Sans|13" the bar is at 11 and
    // the size is read from 12 on. Without a bar the whole output counts as family and emHeight
    // stays 0.
    size_t bar = out.find('|');
    probe.family = out.substr(0, bar);
    if (bar != std::string::npos) {
        probe.emHeight = std::atoi(out.c_str() + bar + 1);
    }
    return probe;
}

struct EnvCase {
    const char* name;
    std::map<std::string, std::string> vars;
    const char* family;
    int emHeight;
};

void PrintTo(const EnvCase& c, std::ostream* os) {
    *os << c.name;
}

class FontEnvironment : public ::testing::TestWithParam<EnvCase> {
  protected:
    TempDir cache_{"gfx-fontenv"};
};

TEST_P(FontEnvironment, ChoosesFaceAndSize) {
    std::map<std::string, std::string> vars = GetParam().vars;
    // A cache folder of its own for each test, so that no answer kept by an earlier run is taken.
    vars["XDG_CACHE_HOME"] = cache_.path();
    Probe probe = RunProbe(vars);
    EXPECT_EQ(probe.family, GetParam().family);
    EXPECT_EQ(probe.emHeight, GetParam().emHeight);
}

// 8 and 200 are accepted as sizes; 7 and "20px" count as not given and lead to 13. A PM_FONT that
// is no font is passed over in the same way.
INSTANTIATE_TEST_SUITE_P(
    Cases, FontEnvironment,
    ::testing::Values(EnvCase{"Default", {}, "DejaVu Sans", 13},
                      EnvCase{"PixelSize", {{"PM_FONTSIZE", "20"}}, "DejaVu Sans", 20},
                      EnvCase{"BadPixelSize", {{"PM_FONTSIZE", "20px"}}, "DejaVu Sans", 13},
                      EnvCase{"SmallestPixelSize", {{"PM_FONTSIZE", "8"}}, "DejaVu Sans", 8},
                      EnvCase{"TooSmallPixelSize", {{"PM_FONTSIZE", "7"}}, "DejaVu Sans", 13},
                      EnvCase{"LargestPixelSize", {{"PM_FONTSIZE", "200"}}, "DejaVu Sans", 200},
                      EnvCase{"FontFile", {{"PM_FONT", kSerif}}, "DejaVu Serif", 13},
                      EnvCase{"NotAFont", {{"PM_FONT", "/etc/hostname"}}, "DejaVu Sans", 13}),
    [](const auto& info) { return std::string(info.param.name); });

// A fontconfig setup whose only font is DejaVu Serif, so that a probe that
// asked fontconfig reports Serif and one that fell back reports Sans.
class FontCache : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(root_ / "fonts");
        fs::create_directories(root_ / "cache");
        fs::copy_file(kSerif, root_ / "fonts" / "serif.ttf");
        conf_ = (root_ / "fonts.conf").string();
        std::ofstream(conf_) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>"
                             << (root_ / "fonts").string() << "</dir><cachedir>"
                             << (root_ / "cache").string() << "</cachedir></fontconfig>\n";
    }

    // Scanning the fonts the way fontconfig does writes their caches.
    void buildCache() {
        // A configuration separate from the process's current one, so that just the folders named
        // in fonts.conf are scanned.
        FcConfig* config = FcConfigCreate();
        ASSERT_TRUE(
            FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(conf_.c_str()), FcTrue));
        ASSERT_TRUE(FcConfigBuildFonts(config));
        FcConfigDestroy(config);
        ASSERT_FALSE(fs::is_empty(root_ / "cache"));
    }

    Probe probe(const std::map<std::string, std::string>& more = {}) {
        std::map<std::string, std::string> vars = {{"FONTCONFIG_FILE", conf_},
                                                   {"XDG_CACHE_HOME", (root_ / "user").string()}};
        // insert does not replace keys that are there, so more can add variables such as LANG but
        // not redirect the two paths above.
        vars.insert(more.begin(), more.end());
        return RunProbe(vars);
    }

    fs::path kept() const { return root_ / "user" / "gfx_font_probe" / "font-match"; }

    // The kept answer made to name another file: a probe that reports that
    // file's family took the kept answer without asking fontconfig.
    void keepAnotherAnswer() {
        std::string record = ReadWhole(kept());
        // The newline in the pattern ties the match to the start of a line. The text up to the
        // next newline is replaced and the rest of the record stays as the probe wrote it.
        size_t line = record.find("\nfile ");
        ASSERT_NE(line, std::string::npos) << record;
        size_t end = record.find('\n', line + 1);
        record.replace(line, end - line, std::string("\nfile ") + kSans);
        std::ofstream(kept(), std::ios::trunc) << record;
    }

    // Has to stay before root_, which is initialised from its path.
    TempDir temp_{"gfx-fontcache"};
    fs::path root_{temp_.path()};
    std::string conf_;
};

TEST_F(FontCache, WithoutACacheTheKnownFileIsUsed) {
    EXPECT_EQ(probe().family, "DejaVu Sans");
    // An empty cache folder afterwards shows that the probe did not have fontconfig scan the fonts
    // and write a cache.
    EXPECT_TRUE(fs::is_empty(root_ / "cache"));
}

TEST_F(FontCache, WithAValidCacheFontconfigChooses) {
    buildCache();
    EXPECT_EQ(probe().family, "DejaVu Serif");
}

TEST_F(FontCache, AStaleCacheCountsAsNone) {
    buildCache();
    fs::path dir = root_ / "fonts";
    // fontconfig compares a folder's time with the one noted in its cache, so a later time is
    // enough to make the cache stale.
    fs::last_write_time(dir, fs::last_write_time(dir) + std::chrono::hours(1));
    EXPECT_EQ(probe().family, "DejaVu Sans");
}

TEST_F(FontCache, TheAnswerIsKeptAndTakenWhileNothingChanged) {
    buildCache();
    EXPECT_EQ(probe().family, "DejaVu Serif");
    ASSERT_TRUE(fs::is_regular_file(kept()));
    keepAnotherAnswer();
    // fontconfig would still answer Serif, so Sans can only come from the altered record.
    EXPECT_EQ(probe().family, "DejaVu Sans");
}

// Whatever fontconfig's answer depended on, changed, makes the kept answer
// stale: fontconfig is asked again and its answer kept anew.
struct Change {
    const char* name;
    std::function<void(const fs::path& root)> make;
    // Given to the probes after the change; for a change of language this is the whole change, and
    // make does nothing.
    std::map<std::string, std::string> vars;
};

void PrintTo(const Change& c, std::ostream* os) {
    *os << c.name;
}

class FontCacheChange : public FontCache, public ::testing::WithParamInterface<Change> {};

TEST_P(FontCacheChange, MakesFontconfigAskedAgain) {
    buildCache();
    ASSERT_EQ(probe().family, "DejaVu Serif");
    keepAnotherAnswer();
    GetParam().make(root_);
    EXPECT_EQ(probe(GetParam().vars).family, "DejaVu Serif");
    // The first probe refuses the altered record; the second shows that it was not left behind to
    // be taken now.
    EXPECT_EQ(probe(GetParam().vars).family, "DejaVu Serif");
}

void Touch(const fs::path& path) {
    // Moved by whole seconds, so that the change shows even where file times are coarse.
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
}

// A font added to the folder, and the folder's cache written again.
void AddFont(const fs::path& root) {
    // Serif Bold has the same family name, so the expected answer stays Serif. The cache is
    // written again because the new file changes the folder, and a stale cache would make the
    // probe fall back to Sans.
    fs::copy_file(kSerifBold, root / "fonts" / "serif-bold.ttf");
    std::string conf = (root / "fonts.conf").string();
    FcConfig* config = FcConfigCreate();
    FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(conf.c_str()), FcTrue);
    FcConfigBuildFonts(config);
    FcConfigDestroy(config);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FontCacheChange,
    ::testing::Values(
        Change{"ConfigurationFileWritten", [](const fs::path& r) { Touch(r / "fonts.conf"); }, {}},
        Change{"FontAddedToAFolder", AddFont, {}},
        Change{"CacheRewritten", [](const fs::path& r) { Touch(r / "cache"); }, {}},
        Change{"OtherLanguage", [](const fs::path&) {}, {{"LANG", "de_DE.UTF-8"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A record cut short anywhere, even between two lines, is no answer.
TEST_F(FontCache, ADamagedRecordIsNoAnswer) {
    buildCache();
    ASSERT_EQ(probe().family, "DejaVu Serif");
    // The record names Sans from here on, so a probe that accepts a cut record with its file line
    // intact gives itself away.
    keepAnotherAnswer();
    std::string record = ReadWhole(kept());
    // The search starts before the last character, so that a newline ending the record is not the
    // one found. For "a\nfile x\nend\n", 13 characters long, it finds the newline at 8 and gives
    // 9, which cuts off exactly the last line.
    size_t lastLine = record.rfind('\n', record.size() - 2) + 1;
    for (size_t cut : {size_t(0), size_t(5), record.size() / 2, lastLine, record.size() - 2}) {
        // Each cut is made from the copy in memory, since the probe before may have written the
        // file anew.
        std::ofstream(kept(), std::ios::trunc) << record.substr(0, cut);
        EXPECT_EQ(probe().family, "DejaVu Serif") << "record cut at " << cut;
    }
}

}  // namespace
