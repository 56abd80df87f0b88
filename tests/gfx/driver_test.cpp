/*
 * Checks the headless driver by calling it directly, then the choice of a driver by environment
 * variables. The wait tests block in waitEvent on a second thread and end the wait from the test's
 * thread, by wake() or by a watched descriptor; a wait that ends without input returns false. The
 * picture tests present a surface and read it back through shown(). The choice tests clear the
 * variables first, set those of the case and then call CreateDriver, which gives a driver or an
 * error text.
 */
#include "drivers/driver.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <map>
#include <ostream>
#include <string>

#include "drivers/headless.h"
#include "scopedenv.h"

namespace {

using pm::HeadlessDriver;
using pm::InputEvent;

// A hang here is the fault under test; the limit only turns it into a failure.
const auto kHangLimit = std::chrono::seconds(20);

TEST(HeadlessDriver, WakeFromAnotherThreadEndsAWait) {
    HeadlessDriver driver;
    std::promise<void> started;
    auto waiting = std::async(std::launch::async, [&] {
        InputEvent event;
        // Tells the test that the thread runs, not that it is already inside waitEvent. The wake
        // may thus come just before the wait or during it, and has to end it either way.
        started.set_value();
        return driver.waitEvent(&event, -1);
    });
    started.get_future().wait();
    driver.wake();
    ASSERT_EQ(waiting.wait_for(kHangLimit), std::future_status::ready) << "waitEvent never woke";
    EXPECT_FALSE(waiting.get());
}

TEST(HeadlessDriver, WakeBeforeTheWaitIsNotLost) {
    HeadlessDriver driver;
    // Nobody waits yet, so the driver has to remember the wake until the wait without time limit
    // begins.
    driver.wake();
    auto waiting = std::async(std::launch::async, [&] {
        InputEvent event;
        return driver.waitEvent(&event, -1);
    });
    ASSERT_EQ(waiting.wait_for(kHangLimit), std::future_status::ready) << "the wake was lost";
    EXPECT_FALSE(waiting.get());
}

TEST(HeadlessDriver, OneWakeEndsOneWait) {
    HeadlessDriver driver;
    InputEvent event;
    driver.wake();
    EXPECT_FALSE(driver.waitEvent(&event, -1));
    // Set to something else first, so that None afterwards can only have been written by the
    // second waitEvent, which has nothing to deliver.
    event.type = InputEvent::Type::Key;
    EXPECT_FALSE(driver.waitEvent(&event, 0));
    EXPECT_EQ(event.type, InputEvent::Type::None);
}

// The accessibility bridge's descriptors join the wait: one that becomes
// readable ends it with its revents set, and a wake still ends it.
TEST(HeadlessDriver, WatchedDescriptorsJoinTheWait) {
    for (bool byDescriptor : {true, false}) {
        SCOPED_TRACE(byDescriptor ? "descriptor" : "wake");
        HeadlessDriver driver;
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        // The driver reports through this array's revents, so the array has to live until the wait
        // is over.
        pollfd watched[] = {{ends[0], POLLIN, 0}};
        driver.watch(watched, 1);
        auto waiting = std::async(std::launch::async, [&] {
            InputEvent event;
            return driver.waitEvent(&event, -1);
        });
        if (byDescriptor) {
            // The byte is not read by anyone, so the read end stays readable however late the wait
            // begins.
            ASSERT_EQ(write(ends[1], "x", 1), 1);
        } else {
            driver.wake();
        }
        ASSERT_EQ(waiting.wait_for(kHangLimit), std::future_status::ready)
            << "the wait never ended";
        EXPECT_FALSE(waiting.get());
        // Read after get(), when the other thread is done with the array. A wait ended by wake()
        // must leave POLLIN unset.
        EXPECT_EQ((watched[0].revents & POLLIN) != 0, byDescriptor);
        close(ends[0]);
        close(ends[1]);
    }
}

TEST(HeadlessDriver, PresentKeepsTheDirtyPart) {
    HeadlessDriver driver(HeadlessDriver::Shown::Kept);
    pm::Surface desktop(40, 30, 0x111111);
    driver.present(desktop, desktop.bounds());
    // The whole desktop changes but only the dirty part is presented, so old pixels outside it
    // show that nothing more was copied.
    desktop.fill(desktop.bounds(), 0x222222, desktop.bounds());
    const pm::Rect dirty{5, 5, 15, 10};
    driver.present(desktop, dirty);

    for (auto [x, y] : {std::pair{5, 5}, {14, 9}, {4, 5}, {15, 9}, {5, 10}, {30, 20}}) {
        // (5, 5) lies in the dirty part and has to show 0x222222; (4, 5) is just left of it and
        // keeps 0x111111 from the first present.
        pm::Pixel expected = dirty.contains(x, y) ? 0x222222 : 0x111111;
        EXPECT_EQ(driver.shown().pixel(x, y), expected) << x << "," << y;
    }
}

TEST(HeadlessDriver, KeepsNoCopyUnlessAsked) {
    HeadlessDriver driver;
    pm::Surface desktop(40, 30, 0x111111);
    // Without Shown::Kept, presenting leaves the shown surface empty.
    driver.present(desktop, desktop.bounds());
    EXPECT_TRUE(driver.shown().bounds().empty());
}

TEST(HeadlessDriver, KeepsTheTitle) {
    HeadlessDriver driver;
    driver.setTitle("Install");
    EXPECT_EQ(driver.title(), "Install");
}

// Sets the variables the driver choice reads for one test, restoring them after.
class DriverChoice : public ::testing::Test {
  protected:
    void SetUp() override {
        // The variables of whoever runs the tests, such as a real DISPLAY, would otherwise decide
        // the outcome; each case starts with none of them set.
        for (const char* name : kNames) {
            env_.Set(name, std::nullopt);
        }
    }

    static constexpr const char* kNames[] = {"PM_DRIVER", "PM_SCRIPT", "DISPLAY", "WAYLAND_DISPLAY",
                                             "SDL_VIDEODRIVER"};
    ScopedEnv env_;
};

struct ChoiceCase {
    const char* name;
    std::map<std::string, std::string> vars;
    const char* driver;  // null: no driver
    const char* error;   // part of the message when there is none
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

class DriverChoiceCases : public DriverChoice, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(DriverChoiceCases, PicksByEnvironment) {
    for (const auto& [name, value] : GetParam().vars) {
        env_.Set(name, value);
    }
    std::string error;
    int width = 320, height = 200;
    auto driver = pm::CreateDriver(&width, &height, 0, &error);
    if (GetParam().driver) {
        ASSERT_TRUE(driver) << error;
        EXPECT_STREQ(driver->name(), GetParam().driver);
    } else {
        EXPECT_FALSE(driver);
        EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
        // The message has to be a single line.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// PM_DRIVER decides even when DISPLAY is set, and PM_SCRIPT alone is enough for the headless
// driver. With neither of them and no display there is no driver, just a message that names the
// cause.
INSTANTIATE_TEST_SUITE_P(
    Cases, DriverChoiceCases,
    ::testing::Values(ChoiceCase{"Headless", {{"PM_DRIVER", "headless"}}, "headless", nullptr},
                      ChoiceCase{"HeadlessEvenWithADisplay",
                                 {{"PM_DRIVER", "headless"}, {"DISPLAY", ":9999"}},
                                 "headless",
                                 nullptr},
                      ChoiceCase{
                          "ScriptWithoutDisplay", {{"PM_SCRIPT", "/tmp/s"}}, "headless", nullptr},
                      ChoiceCase{"Nothing", {}, nullptr, "no display"},
                      ChoiceCase{"UnknownDriver", {{"PM_DRIVER", "vga"}}, nullptr, "PM_DRIVER=vga"},
                      ChoiceCase{"DisplayThatIsNotThere",
                                 {{"DISPLAY", ":9999"}},
                                 nullptr,
                                 "cannot open the X display (DISPLAY=:9999)"},
                      ChoiceCase{"X11WithoutDisplay", {{"PM_DRIVER", "x11"}}, nullptr, "X display"},
                      ChoiceCase{"SdlWithoutDisplay", {{"PM_DRIVER", "sdl"}}, nullptr, "SDL2"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
