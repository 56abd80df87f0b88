#include "drivers/headless.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

namespace pm {

HeadlessDriver::HeadlessDriver(Shown shown)
    : keepShown_(shown == Shown::Kept), wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

HeadlessDriver::~HeadlessDriver() {
    if (wakeFd_ >= 0) {
        close(wakeFd_);
    }
}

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
    if (watchedCount() > 0 && wakeFd_ >= 0) {
        return waitAlsoWatched(timeoutMs);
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

// Descriptors cannot join a condition variable's wait: the wake comes
// through the event descriptor as well.
bool HeadlessDriver::waitAlsoWatched(int timeoutMs) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (wakePending_) {
            timeoutMs = 0;
        }
    }
    pollfd own{wakeFd_, POLLIN, 0};
    pollAlsoWatched(&own, 1, timeoutMs);
    uint64_t count;
    while (read(wakeFd_, &count, sizeof count) < 0 && errno == EINTR) {
    }
    std::lock_guard<std::mutex> lock(mutex_);
    wakePending_ = false;
    return false;
}

void HeadlessDriver::wake() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        wakePending_ = true;
    }
    woken_.notify_all();
    uint64_t one = 1;
    while (wakeFd_ >= 0 && write(wakeFd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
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
