// The bridge is loaded only when assistive technology is asked for: a start
// without it maps nothing of the bridge, GLib or ATK into the program.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "pm/automation.h"
#include "pm/pm.h"
#include "scopedenv.h"

namespace {

std::string Maps() {
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str();
}

// Starts the window system, shows a window and lets the loop wait once, the
// point where the bridge would be loaded.
void RunOnce() {
    HAB hab = WinInitialize(0);
    ASSERT_NE(hab, NULLHANDLE);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    ULONG flags = FCF_TITLEBAR;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, nullptr, "Probe", 0,
                                    NULLHANDLE, 0, nullptr);
    ASSERT_NE(frame, NULLHANDLE);
    int waits = 0;
    pm::QueueIdleStep([&] { return ++waits > 2; });
    QMSG qmsg;
    while (pm::PendingIdleSteps() && WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
        WinDispatchMsg(hab, &qmsg);
    }
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

TEST(BridgeLoading, NothingWithoutAssistiveTechnology) {
    struct Case {
        const char* accessibility;
        const char* bus;
    };
    const Case cases[] = {
        {nullptr, nullptr},                   // no session bus to ask
        {"0", "unix:path=/nonexistent/bus"},  // refused whatever the bus says
        {nullptr, "unix:path=/nonexistent/bus"},
    };
    for (const Case& c : cases) {
        ScopedEnv env;
        env.Set("PM_DRIVER", "headless");
        env.Set("PM_ACCESSIBILITY",
                c.accessibility ? std::optional<std::string>(c.accessibility) : std::nullopt);
        env.Set("DBUS_SESSION_BUS_ADDRESS",
                c.bus ? std::optional<std::string>(c.bus) : std::nullopt);
        RunOnce();
        std::string maps = Maps();
        for (const char* library : {"pm-a11y.so", "libatk", "libglib", "libdbus"}) {
            EXPECT_EQ(maps.find(library), std::string::npos) << library;
        }
    }
}

TEST(BridgeLoading, AskedForItIsLoadedFromBesideTheProgram) {
    ScopedEnv env;
    env.Set("PM_DRIVER", "headless");
    env.Set("PM_ACCESSIBILITY", "1");
    env.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    env.Set("AT_SPI_BUS_ADDRESS", "unix:path=/nonexistent/a11y-bus");
    RunOnce();
    EXPECT_NE(Maps().find("/pm-a11y.so"), std::string::npos);
}

}  // namespace
