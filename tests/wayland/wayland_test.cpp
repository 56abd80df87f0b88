// The program's window on a Wayland compositor, through the SDL2 driver:
// what weston shows must hold, pixel for pixel, the desktop that the
// headless driver draws for the same steps.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "process.h"
#include "tempdir.h"
#include "x11_image.h"
#include "xserver.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

bool ReadPng(const std::string& path, WindowPixels* image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        return false;
    }
    png.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) {
        return false;
    }
    image->width = int(png.width);
    image->height = int(png.height);
    image->rgb.clear();
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        image->rgb.push_back((unsigned long)rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    }
    return true;
}

bool SameAt(const WindowPixels& screen, const WindowPixels& part, int left, int top) {
    for (int y = 0; y < part.height; ++y) {
        const unsigned long* row = &screen.rgb[size_t(top + y) * screen.width + left];
        if (!std::equal(row, row + part.width, &part.rgb[size_t(y) * part.width])) {
            return false;
        }
    }
    return true;
}

// Whether the screen shows the whole part somewhere, unchanged.
bool Shows(const WindowPixels& screen, const WindowPixels& part) {
    for (int top = 0; top + part.height <= screen.height; ++top) {
        for (int left = 0; left + part.width <= screen.width; ++left) {
            if (SameAt(screen, part, left, top)) {
                return true;
            }
        }
    }
    return false;
}

const char kSteps[] =
    "wait \"VOK Installer - Beta 1\"\n"
    "key Alt+F\n"
    "key i\n"
    "wait \"Install Parameters\"\n";

// weston on a display of its own, with its socket in a runtime folder of
// the test's own.
class Weston {
  public:
    explicit Weston(const std::string& display) {
        runtime_ = runtime_folder_ / "run";
        fs::create_directory(runtime_);
        fs::permissions(runtime_, fs::perms::owner_all);
        pid_ = StartProgram(
            {WESTON, "--backend=x11-backend.so", "--use-pixman", "--width=1000", "--height=740",
             "--idle-time=0", "--socket=vok-test", "--log=" + runtime_folder_ / "weston.log"},
            {"DISPLAY=" + display, "XDG_RUNTIME_DIR=" + runtime_, "WAYLAND_DISPLAY"});
    }
    ~Weston() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            WaitForExit(pid_);
        }
    }
    // Whether the compositor's socket is there, waiting for it a while.
    bool Ready() const {
        for (int i = 0; i < 200 && !fs::exists(runtime_ + "/vok-test"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return fs::exists(runtime_ + "/vok-test");
    }
    const std::string& runtime() const { return runtime_; }
    std::string log() const { return runtime_folder_ / "weston.log"; }

  private:
    TempDir runtime_folder_{"vokweston"};
    std::string runtime_;
    pid_t pid_ = -1;
};

// Xvfb with weston in it, and a folder with drive C: for the program.
class OnWeston : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(x_.display().empty()) << "Xvfb did not start";
        // The pointer away from weston's output, so that no cursor covers the window.
        EXPECT_EQ(Xdotool(x_.display(), {"mousemove", "1020", "760"}).status, 0);
        weston_ = std::make_unique<Weston>(x_.display());
        ASSERT_TRUE(weston_->Ready()) << "weston did not start";
        fs::create_directory(dir_ / "c");
    }

    // The program's environment: only WAYLAND_DISPLAY leads to a display.
    std::vector<std::string> Environment(const std::string& script) const {
        return {"PM_DRIVES=c=" + dir_ / "c",
                "PM_SCALE=1",
                "DISPLAY",
                "PM_DRIVER",
                "PM_FONT",
                "PM_FONTSIZE",
                "PM_DESKTOP",
                "PM_SCRIPT=" + script,
                "WAYLAND_DISPLAY=vok-test",
                "XDG_RUNTIME_DIR=" + weston_->runtime()};
    }

    XServer x_;
    std::unique_ptr<Weston> weston_;
    TempDir dir_{"vokwayland"};
};

TEST_F(OnWeston, ShowsTheWindowWithWaylandAlone) {
    std::string headlessShot = dir_ / "headless.png";
    WriteFile(dir_ / "headless.txt",
              std::string(kSteps) + "screenshot " + headlessShot + "\nkey Esc\nkey Alt+F\nkey e\n");
    std::vector<std::string> headless = Environment(dir_ / "headless.txt");
    headless.insert(headless.end(), {"PM_DRIVER=headless", "WAYLAND_DISPLAY"});
    ProgramRun run = RunProgram({VOKINST_PATH}, headless, dir_.path());
    ASSERT_EQ(run.status, 0) << run.output;
    WindowPixels expected;
    ASSERT_TRUE(ReadPng(headlessShot, &expected));

    // Held open until the test has seen it.
    WriteFile(dir_ / "wayland.txt", std::string(kSteps) + "sleep 60000\n");
    pid_t program = StartProgram({VOKINST_PATH}, Environment(dir_ / "wayland.txt"), dir_.path());
    bool shown = false;
    WindowPixels screen;
    for (int tries = 0; tries < 100 && !shown; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        shown = ReadScreen(x_.display(), &screen) && Shows(screen, expected);
    }
    kill(program, SIGTERM);
    WaitForExit(program);
    EXPECT_TRUE(shown) << "weston's output never showed the headless desktop; see "
                       << weston_->log();
}

// SDL2 without its renderer has no surface for a Wayland window: the program
// must say so and stop, not run with nothing to see. The variable overrides
// what the driver chooses, as a user's setting would.
TEST_F(OnWeston, AWindowThatCannotBeDrawnIntoStopsTheStart) {
    WriteFile(dir_ / "session.txt", std::string(kSteps));
    std::vector<std::string> env = Environment(dir_ / "session.txt");
    env.push_back("SDL_FRAMEBUFFER_ACCELERATION=0");
    ProgramRun run = RunProgram({VOKINST_PATH}, env, dir_.path());
    EXPECT_EQ(run.status, 3) << run.output;
    EXPECT_NE(run.output.find("no display: cannot open the X display (no DISPLAY); and SDL2 gives "
                              "no surface to draw into for its window on wayland\n"),
              std::string::npos)
        << run.output;
}
}  // namespace
