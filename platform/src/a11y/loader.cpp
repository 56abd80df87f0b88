// Loading the bridge module: found beside the program or in its libexec
// folder, opened with dlopen only when it is wanted, so that a start without
// assistive technology loads nothing of GLib, ATK or D-Bus.
#include "a11y/loader.h"

#include <dlfcn.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "a11y/bus.h"
#include "a11y/host.h"
#include "kernel/findprogram.h"
#include "pm/automation.h"
#include "win/core.h"

namespace pm::a11y {

namespace {

constexpr const char* kModuleName = "pm-a11y.so";
constexpr int kBusTimeoutMs = 2000;

const A11yHost kHost = {
#define PM_A11Y_HOST_ENTRY(result, name, params, args) &name,
    PM_A11Y_HOST_CALLS(PM_A11Y_HOST_ENTRY)
#undef PM_A11Y_HOST_ENTRY
};

struct Loader {
    bool asked = false;  // PM_ACCESSIBILITY=1
    std::atomic<bool> busSaysOn{false};
    std::thread busQuestion;  // until the switch is on, or the window system ends
    int stopAsking = -1;
    bool tried = false;  // the module is opened once per process
    PmAccessibilityStartFn start = nullptr;
};

Loader& State() {
    static Loader loader;
    return loader;
}

PmAccessibilityStartFn OpenModule() {
    for (const std::string& folder : kernel::InstalledFolders()) {
        std::string path = folder + "/" + kModuleName;
        if (access(path.c_str(), F_OK) != 0) {
            continue;
        }
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            std::fprintf(stderr, "accessibility: %s\n", dlerror());
            return nullptr;
        }
        auto start =
            reinterpret_cast<PmAccessibilityStartFn>(dlsym(module, "PmAccessibilityStart"));
        if (!start) {
            std::fprintf(stderr, "accessibility: %s is no bridge module\n", path.c_str());
        }
        return start;
    }
    std::fprintf(stderr, "accessibility: %s not found beside the program\n", kModuleName);
    return nullptr;
}

}  // namespace

void NoteStart() {
    Loader& l = State();
    const char* setting = std::getenv("PM_ACCESSIBILITY");
    l.asked = setting && std::strcmp(setting, "1") == 0;
    l.busSaysOn = false;
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    bool decided = setting && (std::strcmp(setting, "1") == 0 || std::strcmp(setting, "0") == 0);
    if (decided || !bus || !*bus || l.busQuestion.joinable()) {
        return;
    }
    l.stopAsking = eventfd(0, EFD_CLOEXEC);
    l.busQuestion = std::thread([address = std::string(bus), stop = l.stopAsking] {
        if (WaitForAccessibility(address, kBusTimeoutMs, stop) == BusAnswer::Enabled) {
            State().busSaysOn = true;
            WinPostMsg(NULLHANDLE, WM_NULL, MPVOID, MPVOID);
        }
    });
}

bool Asked() {
    Loader& l = State();
    return !core().observer && (l.asked || l.busSaysOn);
}

void StartWhenAsked() {
    Loader& l = State();
    Core& c = core();
    if (!Asked()) {
        return;
    }
    if (!l.tried) {
        l.tried = true;
        l.start = OpenModule();
    }
    // Asked once per run of the window system, whatever the answer.
    l.asked = false;
    l.busSaysOn = false;
    if (l.start) {
        c.observer = l.start(&kHost);
    }
}

void Stop() {
    Loader& l = State();
    if (l.busQuestion.joinable()) {
        uint64_t one = 1;
        while (write(l.stopAsking, &one, sizeof one) < 0 && errno == EINTR) {
        }
        l.busQuestion.join();
        close(l.stopAsking);
    }
    if (WindowObserver* observer = core().observer) {
        core().observer = nullptr;
        observer->stop();
    }
}

}  // namespace pm::a11y
