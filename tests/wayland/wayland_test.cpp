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

TEST(Weston, ShowsTheWindowWithWaylandAlone) {
    XServer x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    // The pointer away from weston's output, so that no cursor covers the window.
    EXPECT_EQ(Xdotool(x.display(), {"mousemove", "1020", "760"}).status, 0);
    Weston weston(x.display());
    ASSERT_TRUE(weston.Ready()) << "weston did not start";

    TempDir dir("vokwayland");
    fs::create_directory(dir / "c");
    std::string headlessShot = dir / "headless.png";
    WriteFile(dir / "headless.txt",
              std::string(kSteps) + "screenshot " + headlessShot + "\nkey Esc\nkey Alt+F\nkey e\n");
    std::vector<std::string> common = {"PM_DRIVES=c=" + dir / "c",
                                       "PM_SCALE=1",
                                       "DISPLAY",
                                       "PM_FONT",
                                       "PM_FONTSIZE",
                                       "PM_DESKTOP"};
    std::vector<std::string> headless = common;
    headless.insert(headless.end(),
                    {"PM_DRIVER=headless", "PM_SCRIPT=" + dir / "headless.txt", "WAYLAND_DISPLAY"});
    ProgramRun run = RunProgram({VOKINST_PATH}, headless, dir.path());
    ASSERT_EQ(run.status, 0) << run.output;
    WindowPixels expected;
    ASSERT_TRUE(ReadPng(headlessShot, &expected));

    // Held open until the test has seen it.
    WriteFile(dir / "wayland.txt", std::string(kSteps) + "sleep 60000\n");
    std::vector<std::string> wayland = common;
    wayland.insert(wayland.end(),
                   {"PM_DRIVER", "PM_SCRIPT=" + dir / "wayland.txt", "WAYLAND_DISPLAY=vok-test",
                    "XDG_RUNTIME_DIR=" + weston.runtime()});
    pid_t program = StartProgram({VOKINST_PATH}, wayland, dir.path());
    bool shown = false;
    WindowPixels screen;
    for (int tries = 0; tries < 100 && !shown; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        shown = ReadScreen(x.display(), &screen) && Shows(screen, expected);
    }
    kill(program, SIGTERM);
    WaitForExit(program);
    EXPECT_TRUE(shown) << "weston's output never showed the headless desktop; see " << weston.log();
}

}  // namespace
