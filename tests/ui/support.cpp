#include "support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "installation/percent.h"

WindowSystem::WindowSystem() : hab_(WinInitialize(0)), hmq_(WinCreateMsgQueue(hab_, 0)) {
    RegisterPercentBarClass(hab_);
}

WindowSystem::~WindowSystem() {
    pm::ClearIdleSteps();
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
}

void Then(std::function<void()> step) {
    pm::QueueIdleStep([step] {
        step();
        return true;
    });
}

void WhenShown(const char* title, std::function<void(HWND)> step) {
    std::string wanted = title;
    auto giveUpAt = std::chrono::steady_clock::now() + kGiveUpAfter;
    pm::QueueIdleStep([wanted, step, giveUpAt] {
        if (HWND hwnd = pm::FindWindowByTitle(wanted.c_str())) {
            step(hwnd);
            return true;
        }
        if (std::chrono::steady_clock::now() < giveUpAt) {
            return false;
        }
        ADD_FAILURE() << "no window \"" << wanted << "\" showed";
        return true;
    });
}

void DismissIfOpen(const char* title) {
    Then([wanted = std::string(title)] {
        if (HWND hwnd = pm::FindWindowByTitle(wanted.c_str())) {
            WinDismissDlg(hwnd, DID_ERROR);
            // The modal loop looks at the dismissal after its next message.
            WinPostMsg(hwnd, WM_NULL, MPVOID, MPVOID);
        }
    });
}

std::string MakeTempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vokui.XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    return mkdtemp(buffer.data()) ? std::string(buffer.data()) : std::string();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}
