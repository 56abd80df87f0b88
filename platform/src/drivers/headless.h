// The desktop kept in memory only; input comes from tests and scripts
// through the window core, never from the driver.
#pragma once

#include <condition_variable>
#include <mutex>

#include "drivers/driver.h"

namespace pm {

class HeadlessDriver : public Driver {
  public:
    // A copy of what is presented costs a desktop's worth of memory; only
    // tests of the driver itself look at it.
    enum class Shown { Dropped, Kept };
    explicit HeadlessDriver(Shown shown = Shown::Dropped);
    ~HeadlessDriver() override;

    const char* name() const override { return "headless"; }
    void present(const Surface& desktop, const Rect& dirty) override;
    bool waitEvent(InputEvent* event, int timeoutMs) override;
    void wake() override;
    void setTitle(const std::string& title) override;

    // What was last shown (when kept) and the title last set, for tests.
    const Surface& shown() const { return shown_; }
    std::string title() const;

  private:
    bool waitAlsoWatched(int timeoutMs);

    bool keepShown_;
    Surface shown_;
    mutable std::mutex mutex_;
    std::condition_variable woken_;
    bool wakePending_ = false;
    int wakeFd_;  // also ends a wait on watched descriptors
    std::string title_;
};

}  // namespace pm
