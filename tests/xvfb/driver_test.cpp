// What every display driver promises the window core, on an X server of
// the test's own: a wait ends when another thread wakes it, a wake that
// comes first is not lost, a wait with a limit ends when the time is up,
// and the window never outgrows the screen.
#include "drivers/driver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>

#include "drivers/sdl.h"
#include "drivers/x11.h"
#include "scopedenv.h"
#include "x11_close.h"
#include "x11_resources.h"
#include "xlib_errors.h"
#include "xserver.h"

namespace {

using pm::Driver;
using pm::InputEvent;

// A hang here is the fault under test; the limit only turns it into a failure.
const auto kHangLimit = std::chrono::seconds(20);

struct Maker {
    const char* name;
    std::unique_ptr<Driver> (*make)(int* width, int* height, int scale, std::string* error);
};

void PrintTo(const Maker& m, std::ostream* os) {
    *os << m.name;
}

class DisplayDriver : public ::testing::TestWithParam<Maker> {
  protected:
    void SetUp() override {
        ASSERT_FALSE(xvfb_.display().empty()) << "Xvfb did not start";
        env_.Set("DISPLAY", xvfb_.display());
        env_.Set("WAYLAND_DISPLAY", std::nullopt);
        env_.Set("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    }

    std::unique_ptr<Driver> make(int width = 320, int height = 200, int scale = 1) {
        std::string error;
        auto driver = GetParam().make(&width, &height, scale, &error);
        EXPECT_TRUE(driver) << error;
        width_ = width;
        height_ = height;
        return driver;
    }

    XServer xvfb_;
    ScopedEnv env_;
    int width_ = 0, height_ = 0;
};

TEST_P(DisplayDriver, WakeFromAnotherThreadEndsAWait) {
    auto driver = make();
    ASSERT_TRUE(driver);
    std::promise<void> started;
    auto waiting = std::async(std::launch::async, [&] {
        InputEvent event;
        started.set_value();
        while (driver->waitEvent(&event, -1)) {
        }
        return true;
    });
    started.get_future().wait();
    driver->wake();
    EXPECT_EQ(waiting.wait_for(kHangLimit), std::future_status::ready) << "waitEvent never woke";
}

TEST_P(DisplayDriver, WakeBeforeTheWaitIsNotLost) {
    auto driver = make();
    ASSERT_TRUE(driver);
    driver->wake();
    auto waiting = std::async(std::launch::async, [&] {
        InputEvent event;
        while (driver->waitEvent(&event, -1)) {
        }
        return true;
    });
    EXPECT_EQ(waiting.wait_for(kHangLimit), std::future_status::ready) << "the wake was lost";
}

TEST_P(DisplayDriver, AWaitWithALimitEndsWhenTheTimeIsUp) {
    auto driver = make();
    ASSERT_TRUE(driver);
    const auto limit = std::chrono::milliseconds(150);
    auto started = std::chrono::steady_clock::now();
    InputEvent event;
    while (driver->waitEvent(&event, int(limit.count()))) {
    }
    // SDL2 counts whole milliseconds and may end a wait just short of one.
    EXPECT_GE(std::chrono::steady_clock::now() - started, limit - std::chrono::milliseconds(1));
}

// A poll that may not wait, however often it comes, still hands out what the
// display sent: here what the host window's close button sends.
TEST_P(DisplayDriver, PollsThatMayNotWaitStillTakeInput) {
    auto driver = make();
    ASSERT_TRUE(driver);
    driver->setTitle("Polled Driver");
    pm::Surface desktop(width_, height_, 0x336699);
    driver->present(desktop, desktop.bounds());
    ProgramRun found = Xdotool(xvfb_.display(), {"search", "--sync", "--name", "^Polled Driver$"});
    unsigned long window = 0;
    std::istringstream(found.output) >> window;
    ASSERT_NE(window, 0ul) << "no host window titled \"Polled Driver\"";
    ASSERT_TRUE(RequestClose(xvfb_.display(), window));
    bool quit = false;
    for (auto until = std::chrono::steady_clock::now() + kHangLimit;
         !quit && std::chrono::steady_clock::now() < until;) {
        InputEvent event;
        while (!quit && driver->waitEvent(&event, 0)) {
            quit = event.type == InputEvent::Type::Quit;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_TRUE(quit) << "the close request never came out of a poll";
}

// The screen is 1024 x 768 and no window manager takes room from it.
TEST_P(DisplayDriver, MakesTheDesktopSmallerToFitTheScreen) {
    const struct {
        int width, height, scale;
        int expectedWidth, expectedHeight;
    } cases[] = {{800, 600, 1, 800, 600}, {2000, 500, 1, 1024, 500}, {800, 600, 2, 512, 384}};
    for (const auto& c : cases) {
        auto driver = make(c.width, c.height, c.scale);
        EXPECT_EQ(width_, c.expectedWidth) << c.width << "x" << c.height << " at " << c.scale;
        EXPECT_EQ(height_, c.expectedHeight) << c.width << "x" << c.height << " at " << c.scale;
    }
}

// Without PM_SCALE the density decides: the screen's size in millimetres
// (Xvfb's -dpi), or Xft.dpi where the desktop sets it. The 800 x 600
// desktop then no longer fits the 1024 x 768 screen and is made smaller.
TEST_P(DisplayDriver, ScalesByTheDisplaysDensity) {
    const struct {
        const char* dpi;
        const char* resources;
        int expectedWidth, expectedHeight;
    } cases[] = {{"96", "", 800, 600},
                 {"200", "", 512, 384},
                 {"96", "Xft.antialias:\t1\nXft.dpi:\t300\n", 341, 256}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dpi) + " dpi, resources \"" + c.resources + "\"");
        XServer dense({"-dpi", c.dpi});
        ASSERT_FALSE(dense.display().empty()) << "Xvfb did not start";
        ASSERT_TRUE(SetResources(dense.display(), c.resources));
        env_.Set("DISPLAY", dense.display());
        auto driver = make(800, 600, 0);
        EXPECT_EQ(width_, c.expectedWidth);
        EXPECT_EQ(height_, c.expectedHeight);
    }
}

// What another program (xclip) finds in the host's clipboard and primary
// selection after a copy here, and what a copy there gives here; the
// driver answers requests while it reads its events.
TEST_P(DisplayDriver, SelectionsCarryTextBothWaysWithOtherPrograms) {
    auto driver = make();
    ASSERT_TRUE(driver);
    const struct {
        pm::Selection which;
        const char* name;
    } selections[] = {{pm::Selection::Clipboard, "clipboard"}, {pm::Selection::Primary, "primary"}};
    // xclip -o, with the driver reading its events meanwhile.
    auto paste = [&](const char* selection) {
        auto read = std::async(std::launch::async, [&] {
            return RunProgram({"xclip", "-o", "-selection", selection},
                              {"DISPLAY=" + xvfb_.display()});
        });
        while (read.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
            InputEvent event;
            driver->waitEvent(&event, 20);
        }
        return read.get();
    };
    for (const auto& s : selections) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(driver->setSelectionText(s.which, "c:\\vok \xE9t\xE9\nline two"));
        ProgramRun out = paste(s.name);
        EXPECT_EQ(out.status, 0) << out.output;
        EXPECT_EQ(out.output, "c:\\vok \xC3\xA9t\xC3\xA9\nline two");

        // xclip stays to serve its selection: its output must not hold the
        // pipe. It takes the selection only once it has gone to the
        // background, so the test waits until it has.
        std::string command = std::string("printf 'from xclip \\303\\251' | xclip -i -selection ") +
                              s.name + " >/dev/null 2>&1";
        ProgramRun copied = RunProgram({"sh", "-c", command}, {"DISPLAY=" + xvfb_.display()});
        ASSERT_EQ(copied.status, 0) << copied.output;
        for (int i = 0; i < 100 && paste(s.name).output != "from xclip \xC3\xA9"; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(driver->selectionText(s.which), std::optional<std::string>("from xclip \xE9"));
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, DisplayDriver,
                         ::testing::Values(Maker{"X11", pm::CreateX11Driver},
                                           Maker{"Sdl", pm::CreateSdlDriver}),
                         [](const auto& info) { return std::string(info.param.name); });

// The SDL2 driver keeps Xlib from ending the program over an error about a
// window already gone; every other error still goes where it went before.
TEST(XlibErrors, OnlyBadWindowIsIgnored) {
    XServer xvfb;
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
    EXPECT_EQ(ErrorsPassedOn(xvfb.display()), std::vector<int>{kBadValue});
}

}  // namespace
