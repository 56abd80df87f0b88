#include "drivers/headless.h"

#include <chrono>

namespace pm {

void HeadlessDriver::present(const Surface& desktop, const Rect& dirty) {
    if (!keepShown_) {
        return;
    }
    if (shown_.width() != desktop.width() || shown_.height() != desktop.height()) {
        shown_ = desktop;
        return;
    }
    shown_.blit(desktop, dirty, dirty.left, dirty.bottom, shown_.bounds());
}

// A wake() that comes before the wait still ends it, so a post made just
// before the main thread blocks is not lost. A poll with no time to wait
// only takes the wake: a wait on a time already past is a system call.
bool HeadlessDriver::waitEvent(InputEvent* event, int timeoutMs) {
    if (event) {
        *event = InputEvent{};
    }
    std::unique_lock<std::mutex> lock(mutex_);
    auto woken = [this] { return wakePending_; };
    if (timeoutMs < 0) {
        woken_.wait(lock, woken);
    } else if (timeoutMs > 0) {
        woken_.wait_for(lock, std::chrono::milliseconds(timeoutMs), woken);
    }
    wakePending_ = false;
    return false;
}

void HeadlessDriver::wake() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        wakePending_ = true;
    }
    woken_.notify_all();
}

void HeadlessDriver::setTitle(const std::string& title) {
    std::lock_guard<std::mutex> lock(mutex_);
    title_ = title;
}

std::string HeadlessDriver::title() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return title_;
}

}  // namespace pm
