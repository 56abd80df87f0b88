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
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tempdir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const char kSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kSerif[] = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

struct Probe {
    std::string family;
    int emHeight = 0;
};

// Runs the probe with the variables it reads replaced by those given.
Probe RunProbe(const std::map<std::string, std::string>& vars) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        if (name != "PM_FONT" && name != "PM_FONTSIZE" && name != "FONTCONFIG_FILE") {
            env.push_back(entry);
        }
    }
    for (const auto& [name, value] : vars) {
        env.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    for (std::string& entry : env) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    char* argv[] = {const_cast<char*>(FONT_PROBE), nullptr};
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, FONT_PROBE, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    EXPECT_EQ(spawned, 0);

    std::string out;
    char buffer[256];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) {
        out.append(buffer, size_t(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;

    Probe probe;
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

class FontEnvironment : public ::testing::TestWithParam<EnvCase> {};

TEST_P(FontEnvironment, ChoosesFaceAndSize) {
    Probe probe = RunProbe(GetParam().vars);
    EXPECT_EQ(probe.family, GetParam().family);
    EXPECT_EQ(probe.emHeight, GetParam().emHeight);
}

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
        FcConfig* config = FcConfigCreate();
        ASSERT_TRUE(
            FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(conf_.c_str()), FcTrue));
        ASSERT_TRUE(FcConfigBuildFonts(config));
        FcConfigDestroy(config);
        ASSERT_FALSE(fs::is_empty(root_ / "cache"));
    }

    Probe probe() { return RunProbe({{"FONTCONFIG_FILE", conf_}}); }

    TempDir temp_{"gfx-fontcache"};
    fs::path root_{temp_.path()};
    std::string conf_;
};

TEST_F(FontCache, WithoutACacheTheKnownFileIsUsed) {
    EXPECT_EQ(probe().family, "DejaVu Sans");
    EXPECT_TRUE(fs::is_empty(root_ / "cache"));
}

TEST_F(FontCache, WithAValidCacheFontconfigChooses) {
    buildCache();
    EXPECT_EQ(probe().family, "DejaVu Serif");
}

TEST_F(FontCache, AStaleCacheCountsAsNone) {
    buildCache();
    fs::path dir = root_ / "fonts";
    fs::last_write_time(dir, fs::last_write_time(dir) + std::chrono::hours(1));
    EXPECT_EQ(probe().family, "DejaVu Sans");
}

}  // namespace
