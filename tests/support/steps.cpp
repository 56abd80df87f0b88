/*
 * Turns each wait or action into an idle step, a callback that returns true when it is done and
 * false to be asked again. A wait that runs out of time records a test failure and still returns
 * true, so the steps behind it get their turn.
 */
#include "steps.h"

#include <gtest/gtest.h>

#include <string>

void Then(std::function<void()> step) {
    pm::QueueIdleStep([step] {
        step();
        return true;
    });
}

void WhenShown(const char* title, std::function<void(HWND)> step) {
    std::string wanted = title;
    // The time counts from queueing, not from the step's turn: behind steps that took 15 of the 20
    // seconds, 5 are left.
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

void WhenGone(const char* title, std::function<void()> step) {
    std::string wanted = title;
    auto giveUpAt = std::chrono::steady_clock::now() + kGiveUpAfter;
    pm::QueueIdleStep([wanted, step, giveUpAt] {
        if (!pm::FindWindowByTitle(wanted.c_str())) {
            step();
            return true;
        }
        if (std::chrono::steady_clock::now() < giveUpAt) {
            return false;
        }
        ADD_FAILURE() << "window \"" << wanted << "\" did not go";
        return true;
    });
}

void DismissIfOpen(const char* title) {
    // Looks only once, so it belongs behind the steps that close the dialog.
    Then([wanted = std::string(title)] {
        if (HWND hwnd = pm::FindWindowByTitle(wanted.c_str())) {
            WinDismissDlg(hwnd, DID_ERROR);
            // The modal loop looks at the dismissal after its next message.
            WinPostMsg(hwnd, WM_NULL, MPVOID, MPVOID);
        }
    });
}
