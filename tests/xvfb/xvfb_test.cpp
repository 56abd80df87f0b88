// The platform on a real X display: Xvfb started here, the probe program on
// each display driver, input typed and clicked with xdotool.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pm/win.h"
#include "tempdir.h"
#include "x11_close.h"
#include "x11_image.h"
#include "x11_keys.h"
#include "xserver.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Limits only turn a hang into a failure; nothing here measures speed.
const auto kLimit = std::chrono::seconds(20);

// The current environment without anything that picks a display or driver.
std::vector<std::string> CleanEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        // rfind with position 0 matches only at the start of the name, so PM_SCALE is dropped
        // while a name that merely contains PM_ stays.
        if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "SDL_VIDEODRIVER" &&
            name.rfind("PM_", 0) != 0) {
            env.push_back(entry);
        }
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// A child process whose standard output is read line by line.
class Child {
  public:
    // The child is stopped before the join because readLines returns only at the end of the pipe,
    // which comes once the child no longer holds it open. Joining first could wait forever.
    ~Child() {
        stop();
        if (reader_.joinable()) {
            reader_.join();
        }
    }

    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
        int out[2];
        if (pipe(out) != 0) {
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // posix_spawnp takes arrays of non-const char pointers. Pointers() points into these
        // copies, so they have to live until the call is over.
        std::vector<std::string> args = argv, vars = env;
        std::vector<char*> argp = Pointers(args), envp = Pointers(vars);
        int failed = posix_spawnp(&pid_, argp[0], &actions, nullptr, argp.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // While the parent kept its own write end open, the reader would never see the end of the
        // output, even after the child had exited.
        close(out[1]);
        if (failed) {
            close(out[0]);
            // A failed spawn leaves pid_ unspecified; -1 keeps stop() and waitExit() from acting
            // on it.
            pid_ = -1;
            return false;
        }
        // The descriptor is captured by value because out is gone once start returns.
        reader_ = std::thread([this, fd = out[0]] { readLines(fd); });
        return true;
    }

    // Waits for a line starting with prefix after the last one matched.
    bool waitLine(const std::string& prefix, std::string* line = nullptr) {
        // The search moves next_ forward and never back, so lines passed over are lost to later
        // calls. After "command 101" and "screenshot ok", waiting for "screenshot" skips the
        // first, and a later wait for "command" no longer finds it. Callers therefore have to ask
        // in the order the child prints.
        std::unique_lock<std::mutex> lock(mutex_);
        bool found = changed_.wait_until(lock, Clock::now() + kLimit, [&] {
            for (; next_ < lines_.size(); ++next_) {
                if (lines_[next_].rfind(prefix, 0) == 0) {
                    return true;
                }
            }
            // Once the output has ended no further line can come, so the wait stops at once
            // instead of running to the limit. It then counts as found with next_ at the end of
            // lines_, which the check below tells apart from a match.
            return closed_;
        });
        if (!found || next_ >= lines_.size()) {
            return false;
        }
        if (line) {
            *line = lines_[next_];
        }
        // Steps past the match, so that the next call with the same prefix finds the next such
        // line.
        ++next_;
        return true;
    }

    // Everything read so far, including lines waitLine has already passed; the tests print it when
    // they fail.
    std::string output() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string all;
        for (const std::string& l : lines_) {
            all += l + "\n";
        }
        return all;
    }

    pid_t pid() const { return pid_; }

    // The exit status once the process ended by itself, -1 otherwise.
    int waitExit() {
        // Polls with WNOHANG, since a blocking waitpid would hang along with a child that does not
        // end. Death by a signal gives -1, just as running out of time does.
        auto until = Clock::now() + kLimit;
        int status = 0;
        while (pid_ > 0 && Clock::now() < until) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                // The child is reaped and the system may reuse its number, so stop() must not
                // signal it any more.
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

  private:
    // Builds the null-terminated array that argv and envp need. The pointers hold only while the
    // strings are neither changed nor destroyed.
    static std::vector<char*> Pointers(std::vector<std::string>& strings) {
        std::vector<char*> p;
        for (std::string& s : strings) {
            p.push_back(s.data());
        }
        p.push_back(nullptr);
        return p;
    }

    // Runs on reader_. fgets blocks without the lock, which is taken only to append, so waitLine
    // and output can get in between lines. A line of more than 511 characters is stored in pieces,
    // each as an entry of its own.
    void readLines(int fd) {
        FILE* in = fdopen(fd, "r");
        char buffer[512];
        while (in && std::fgets(buffer, sizeof buffer, in)) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.emplace_back(buffer, strcspn(buffer, "\n"));
            changed_.notify_all();
        }
        if (in) {
            std::fclose(in);
        }
        // Set under the lock and announced like a line, so that a waitLine still waiting wakes and
        // gives up.
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }

    // -1 whenever there is no child left to signal or reap.
    pid_t pid_ = -1;
    std::thread reader_;
    // Guards lines_, next_ and closed_, which the reader thread and the test share.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    size_t next_ = 0;
    bool closed_ = false;
};

struct Image {
    int width = 0, height = 0;
    std::vector<png_byte> rgb;
    // Rows count from the top, unlike desktop coordinates, at three bytes a pixel: in an image 800
    // wide, (300, 349) starts at byte (349 * 800 + 300) * 3 = 838500. The result is packed as
    // 0xRRGGBB, like WindowPixels, so the two compare directly. The position must lie inside the
    // image.
    unsigned long at(int x, int topRow) const {
        const png_byte* p = &rgb[(size_t(topRow) * width + x) * 3];
        return (unsigned long)p[0] << 16 | p[1] << 8 | p[2];
    }
};

bool ReadPng(const std::string& path, Image* image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        return false;
    }
    // The format has to be set before PNG_IMAGE_SIZE, which works out the buffer size from it; the
    // size of the picture is known from the read begun above.
    png.format = PNG_FORMAT_RGB;
    image->rgb.resize(PNG_IMAGE_SIZE(png));
    image->width = int(png.width);
    image->height = int(png.height);
    return png_image_finish_read(&png, nullptr, image->rgb.data(), 0, nullptr) != 0;
}

// A display driver and the X server it runs on.
struct Setup {
    const char* name;
    const char* driver;
    std::vector<std::string> xvfbOptions;
    std::vector<std::string> environment;  // more of the probe's
    // Has to agree with PM_SCALE in environment: the probe sees only the variable, the tests only
    // this number.
    int scale = 1;
};

void PrintTo(const Setup& s, std::ostream* os) {
    *os << s.name;
}

std::string SetupName(const ::testing::TestParamInfo<Setup>& info) {
    return info.param.name;
}

// Gives each test an X server, a probe process and a directory for the screenshot of its own.
// Tests act on the probe through xdotool and learn what happened from the lines it prints.
class OnXvfb : public ::testing::TestWithParam<Setup> {
  protected:
    void SetUp() override {
        shot_ = (dir_ / "shot.png").string();
        ASSERT_FALSE(xvfb_.display().empty())
            << "Xvfb gave no display: is the xvfb package installed?";
        // A key the default keymap lacks, as on layouts that have it.
        ASSERT_TRUE(BindSpareKey(xvfb_.display(), "dead_acute"));
        // An ASSERT inside startProbe only leaves startProbe; this wrapper makes SetUp stop as
        // well.
        ASSERT_NO_FATAL_FAILURE(startProbe());
    }

    void TearDown() override { probe_.stop(); }

    void startProbe() {
        // No session bus: the bus library would otherwise try to start one.
        std::vector<std::string> env = {"DISPLAY=" + xvfb_.display(),
                                        std::string("PM_DRIVER=") + GetParam().driver,
                                        "DBUS_SESSION_BUS_ADDRESS=disabled:"};
        env.insert(env.end(), GetParam().environment.begin(), GetParam().environment.end());
        ASSERT_TRUE(probe_.start({PROBE, shot_}, CleanEnvironment(env)));
        // The probe prints its button line before it enters its message loop, so this line is
        // asked for first; waitLine would drop it while looking for a later one.
        ASSERT_TRUE(probe_.waitLine("button", &button_)) << "no button:\n" << probe_.output();
        ASSERT_TRUE(probe_.waitLine("painted")) << "the probe never painted:\n" << probe_.output();
        auto until = Clock::now() + kLimit;
        // The search may run before the server has a window with this title, so it is repeated
        // until one turns up. Only the first id found is kept.
        while (window_.empty() && Clock::now() < until) {
            ProgramRun found = Xdotool(xvfb_.display(), {"search", "--name", "^Xvfb Probe$"});
            if (found.status == 0) {
                std::istringstream(found.output) >> window_;
            }
            if (window_.empty()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        ASSERT_FALSE(window_.empty()) << "no host window titled \"Xvfb Probe\"";
        // key() names no window, so what xdotool types goes to whichever window has the focus.
        xdotool({"windowfocus", "--sync", window_});
    }

    void xdotool(const std::vector<std::string>& args) { Xdotool(xvfb_.display(), args); }

    void key(const std::string& name) { xdotool({"key", name}); }

    // Alt+F opens the File menu; the letter picks the item.
    void menu(const std::string& letter) {
        key("alt+f");
        key(letter);
    }

    bool takeScreenshot(Image* image) {
        // The probe prints its verdict only after the screenshot call has returned, so the file is
        // read after it was written. The "command 101" line that comes before it is skipped by the
        // prefix.
        menu("s");
        std::string line;
        if (!probe_.waitLine("screenshot", &line) || line != "screenshot ok") {
            ADD_FAILURE() << "no screenshot:\n" << probe_.output();
            return false;
        }
        return ReadPng(shot_, image);
    }

    // The host window shows exactly what a screenshot of the desktop holds,
    // each pixel as a square of the scale's size.
    void expectWindowShowsScreenshot() {
        const int scale = GetParam().scale;
        Image shot;
        ASSERT_TRUE(takeScreenshot(&shot));
        WindowPixels shown;
        ASSERT_TRUE(ReadWindow(xvfb_.display(), std::stoul(window_), &shown));
        // Equal sizes also keep the reads below inside the screenshot: x / scale stays below
        // shot.width.
        ASSERT_EQ(shown.width, shot.width * scale);
        ASSERT_EQ(shown.height, shot.height * scale);
        // Counted and checked once at the end, as a check for each pixel could report hundreds of
        // thousands of failures. At scale 2, window pixels (6, 4) and (7, 5) both compare with
        // desktop pixel (3, 2).
        int differing = 0;
        for (int y = 0; y < shown.height; ++y) {
            for (int x = 0; x < shown.width; ++x) {
                differing +=
                    shown.rgb[size_t(y) * shown.width + x] != shot.at(x / scale, y / scale);
            }
        }
        EXPECT_EQ(differing, 0);
    }

    // Whether the probe process has the library mapped.
    bool probeHasLoaded(const std::string& library) {
        // Linux lists each mapped file with its path here. Searching for a part of the line finds
        // a library whatever version its file name carries.
        std::ifstream maps("/proc/" + std::to_string(probe_.pid()) + "/maps");
        for (std::string line; std::getline(maps, line);) {
            if (line.find(library) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    TempDir temp_{"xvfb-test"};
    fs::path dir_{temp_.path()};
    std::string shot_;
    // The host window's id as xdotool printed it; empty until startProbe has found the window.
    std::string window_;
    std::string button_;  // "button LEFT BOTTOM RIGHT TOP", desktop coordinates
    // Members go in reverse order, so the probe ends before its server and its directory do.
    XServer xvfb_{GetParam().xvfbOptions};
    Child probe_;
};

struct KeyCase {
    const char* xdotoolName;
    unsigned flags;  // KC_* of the WM_CHAR
    int ch;
    int vk;
};

// Has to match, character for character, what the probe's window procedure prints for WM_CHAR. The
// character is given as a number, so 'B' reads "ch=66".
std::string CharLine(const KeyCase& c) {
    return "char flags=" + std::to_string(c.flags) + " ch=" + std::to_string(c.ch) +
           " vk=" + std::to_string(c.vk);
}

// Keys that the window itself handles nothing for and the frame leaves alone.
const KeyCase kKeys[] = {
    {"a", KC_CHAR, 'a', 0},
    {"shift+b", KC_CHAR | KC_SHIFT, 'B', 0},
    {"space", KC_CHAR | KC_VIRTUALKEY, ' ', VK_SPACE},
    {"Tab", KC_VIRTUALKEY, 0, VK_TAB},
    {"shift+Tab", KC_VIRTUALKEY | KC_SHIFT, 0, VK_BACKTAB},
    {"Return", KC_VIRTUALKEY, 0, VK_NEWLINE},
    {"KP_Enter", KC_VIRTUALKEY, 0, VK_ENTER},
    {"BackSpace", KC_VIRTUALKEY, 0, VK_BACKSPACE},
    {"Delete", KC_VIRTUALKEY, 0, VK_DELETE},
    {"Left", KC_VIRTUALKEY, 0, VK_LEFT},
    {"Up", KC_VIRTUALKEY, 0, VK_UP},
    {"Home", KC_VIRTUALKEY, 0, VK_HOME},
    {"Next", KC_VIRTUALKEY, 0, VK_PAGEDOWN},
    {"F1", KC_VIRTUALKEY, 0, VK_F1},
    {"F11", KC_VIRTUALKEY, 0, VK_F11},
    {"F12", KC_VIRTUALKEY, 0, VK_F12},
    {"ctrl+End", KC_VIRTUALKEY | KC_CTRL, 0, VK_END},
    {"ctrl+a", KC_CHAR | KC_CTRL, 'a', 0},
    {"ctrl+shift+k", KC_CHAR | KC_CTRL | KC_SHIFT, 'k', 0},
    {"alt+1", KC_CHAR | KC_ALT, '1', 0},
    {"alt+9", KC_CHAR | KC_ALT, '9', 0},
};

// Each key is sent only after the line of the one before was read. If a key printed a second line,
// such as one for Shift alone, the next key would be compared with it and fail.
TEST_P(OnXvfb, TypedKeysReachTheWindowProcedure) {
    for (const KeyCase& c : kKeys) {
        SCOPED_TRACE(c.xdotoolName);
        key(c.xdotoolName);
        std::string line;
        ASSERT_TRUE(probe_.waitLine("char", &line)) << probe_.output();
        EXPECT_EQ(line, CharLine(c));
    }
}

TEST_P(OnXvfb, DeadKeysComposeWithTheNextKey) {
    // The accent alone must print nothing, since the first line read is already the composed
    // letter: 0xE9 is e with an acute accent in Latin-1 and 0xC9 its capital.
    xdotool({"key", "dead_acute", "e", "dead_acute", "shift+e"});
    std::string line;
    ASSERT_TRUE(probe_.waitLine("char", &line)) << probe_.output();
    EXPECT_EQ(line, CharLine({"e", KC_CHAR, 0xE9, 0}));
    ASSERT_TRUE(probe_.waitLine("char", &line)) << probe_.output();
    EXPECT_EQ(line, CharLine({"E", KC_CHAR | KC_SHIFT, 0xC9, 0}));
}

// The main thread sleeps in the driver until a post from the other thread
// wakes it; nothing else happens meanwhile.
TEST_P(OnXvfb, PostsFromAnotherThreadWakeTheMessageLoop) {
    key("F2");
    std::string line;
    ASSERT_TRUE(probe_.waitLine("posted", &line)) << probe_.output();
    // The prefix also matches "posted out of order", so comparing the whole line catches a wrong
    // order too.
    EXPECT_EQ(line, "posted 200");
}

TEST_P(OnXvfb, MenuWritesAScreenshotOfTheDesktop) {
    Image image;
    ASSERT_TRUE(takeScreenshot(&image));
    EXPECT_EQ(image.width, 800);
    EXPECT_EQ(image.height, 600);
    // The frame spans desktop x 100..500, y 100..400; its client is painted
    // in the highlight colour and lies around the frame's middle.
    EXPECT_EQ(image.at(300, 600 - 1 - 250), 0x000080ul);
    // Column 50 lies left of the frame, which starts at 100, so the bare desktop shows here.
    EXPECT_NE(image.at(50, 50), 0x000080ul);
}

TEST_P(OnXvfb, TheHostWindowShowsTheDesktop) {
    expectWindowShowsScreenshot();
}

// The window stays wholly on the 1024 x 768 screen, where X can read it back.
TEST_P(OnXvfb, TheHostWindowShowsTheDesktopAfterAResize) {
    xdotool({"windowsize", "--sync", window_, "640", "480"});
    expectWindowShowsScreenshot();
}

// The server keeps nothing of a window that is not shown: mapped again, the
// host window must draw the desktop anew.
TEST_P(OnXvfb, TheHostWindowShowsTheDesktopAgainOnceShownAgain) {
    xdotool({"windowunmap", "--sync", window_});
    xdotool({"windowmap", "--sync", window_});
    // The screenshot is asked for by typing, and the window lost the focus when it was unmapped.
    xdotool({"windowfocus", "--sync", window_});
    expectWindowShowsScreenshot();
}

TEST_P(OnXvfb, AltLetterReachesTheWindowAsAMnemonic) {
    key("alt+f");
    std::string line;
    ASSERT_TRUE(probe_.waitLine("char", &line)) << probe_.output();
    EXPECT_EQ(line, CharLine({"alt+f", KC_CHAR | KC_ALT, 'f', 0}));
    // Goes to the menu that Alt+F has opened, where x picks Exit, command 102 in the probe.
    key("x");
    EXPECT_TRUE(probe_.waitLine("command " + std::to_string(102))) << probe_.output();
}

TEST_P(OnXvfb, ClicksArriveInWindowCoordinates) {
    struct Point {
        long x, y;
    };
    // Only the difference between the two clicks is checked, so the frame's place and the width of
    // its borders do not matter: 340 - 300 = 40 across and 300 - 280 = 20 up.
    const Point host[] = {{300, 300}, {340, 280}};  // host window pixels, y down
    Point seen[2];
    for (int i = 0; i < 2; ++i) {
        xdotool({"mousemove", "--window", window_, std::to_string(host[i].x),
                 std::to_string(host[i].y), "click", "1"});
        std::string line;
        ASSERT_TRUE(probe_.waitLine("button1down", &line)) << probe_.output();
        ASSERT_EQ(std::sscanf(line.c_str(), "button1down %ld %ld", &seen[i].x, &seen[i].y), 2);
    }
    EXPECT_EQ(seen[1].x - seen[0].x, 40);
    EXPECT_EQ(seen[1].y - seen[0].y, 20);  // up in the window is down on the host
}

TEST_P(OnXvfb, WheelTurnsArriveAsNotches) {
    const struct {
        const char* button;  // X buttons 4 and 5 are the wheel
        const char* line;
    } turns[] = {{"4", "wheel 1"}, {"5", "wheel -1"}};
    // A wheel turn goes to the window under the pointer, so the pointer is first put over the
    // probe's client.
    xdotool({"mousemove", "--window", window_, "300", "300"});
    for (const auto& turn : turns) {
        xdotool({"click", turn.button});
        std::string line;
        ASSERT_TRUE(probe_.waitLine("wheel", &line)) << probe_.output();
        EXPECT_EQ(line, turn.line);
    }
}

TEST_P(OnXvfb, ResizingTheHostWindowResizesTheDesktop) {
    xdotool({"windowsize", "--sync", window_, "640", "480"});
    Image image;
    ASSERT_TRUE(takeScreenshot(&image));
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 480);
}

TEST_P(OnXvfb, ExitFromTheMenuEndsTheProgramCleanly) {
    menu("x");
    EXPECT_TRUE(probe_.waitLine("command 102")) << probe_.output();
    EXPECT_TRUE(probe_.waitLine("bye")) << probe_.output();
    // "bye" is printed after the message loop and the clean-up, but only the exit status shows
    // that main returned 0 and no signal ended the process.
    EXPECT_EQ(probe_.waitExit(), 0);
}

TEST_P(OnXvfb, ClosingTheHostWindowEndsTheProgramCleanly) {
    ASSERT_TRUE(RequestClose(xvfb_.display(), std::stoul(window_)));
    EXPECT_TRUE(probe_.waitLine("bye")) << probe_.output();
    EXPECT_EQ(probe_.waitExit(), 0);
}

// SDL2 and everything it pulls in stay out of a program on the X11 driver.
TEST_P(OnXvfb, OnlyTheSdlDriverLoadsSdl) {
    // Works both ways: the library must be mapped with the sdl driver and must not be with the
    // others.
    EXPECT_EQ(probeHasLoaded("libSDL2"), std::string(GetParam().driver) == "sdl");
}

// The server option -extension MIT-SHM turns shared memory images off, so the X11 driver has to
// pass every test without them too.
INSTANTIATE_TEST_SUITE_P(
    Drivers, OnXvfb,
    ::testing::Values(Setup{"X11", "x11", {}, {}},
                      Setup{"X11WithoutSharedMemory", "x11", {"-extension", "MIT-SHM"}, {}},
                      Setup{"Sdl", "sdl", {}, {}}),
    SetupName);

// The desktop enlarged twice in the host window.
class Scaled : public OnXvfb {};

TEST_P(Scaled, TheHostWindowShowsEachDesktopPixelAsASquare) {
    expectWindowShowsScreenshot();
}

TEST_P(Scaled, ScreenshotsStayAtTheDesktopsSize) {
    Image image;
    ASSERT_TRUE(takeScreenshot(&image));
    // The host window is 960 x 720 here; the screenshot keeps the size from PM_DESKTOP.
    EXPECT_EQ(image.width, 480);
    EXPECT_EQ(image.height, 360);
}

TEST_P(Scaled, AClickOnTheButtonsScaledPlacePressesIt) {
    long left, bottom, right, top;
    ASSERT_EQ(std::sscanf(button_.c_str(), "button %ld %ld %ld %ld", &left, &bottom, &right, &top),
              4);
    // The height is the one in PM_DESKTOP, needed to turn y over.
    const int scale = GetParam().scale, height = 360;
    long x = (left + right) / 2 * scale;
    // A button line of 124 124 224 154 has its middle at (174, 139), which is host pixel (348,
    // (360 - 1 - 139) * 2) = (348, 440).
    long y = (height - 1 - (bottom + top) / 2) * scale;
    xdotool({"mousemove", "--window", window_, std::to_string(x), std::to_string(y), "click", "1"});
    EXPECT_TRUE(probe_.waitLine("command 103")) << probe_.output();
}

// Twice 480 x 360 is 960 x 720, which still fits the 1024 x 768 screen; a larger desktop would be
// made smaller and miss the sizes expected above.
INSTANTIATE_TEST_SUITE_P(
    Drivers, Scaled,
    ::testing::Values(Setup{"X11", "x11", {}, {"PM_SCALE=2", "PM_DESKTOP=480x360"}, 2},
                      Setup{"X11WithoutSharedMemory",
                            "x11",
                            {"-extension", "MIT-SHM"},
                            {"PM_SCALE=2", "PM_DESKTOP=480x360"},
                            2},
                      Setup{"Sdl", "sdl", {}, {"PM_SCALE=2", "PM_DESKTOP=480x360"}, 2}),
    SetupName);

}  // namespace
