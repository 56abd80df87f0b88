// A window system started fresh for every test, with a probe window class
// that logs what it receives and paints itself in one colour.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "drivers/driver.h"
#include "pm/pm.h"
#include "win/core.h"

struct Received {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
};

class WinTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A visible probe window painting itself in colour (a CLR_* index).
    HWND Probe(HWND parent, LONG x, LONG y, LONG cx, LONG cy, LONG colour, ULONG id = 0,
               HWND owner = NULLHANDLE, ULONG style = WS_VISIBLE);
    // Dispatches messages until none is waiting (posted, input or paint).
    void Pump();
    std::vector<Received> Messages(HWND hwnd, ULONG msg) const;
    void ClearLog();

    HAB hab = NULLHANDLE;
    HMQ hmq = NULLHANDLE;
};

// Every message a probe window received, in order.
extern std::vector<Received> gLog;
// WM_CHAR messages a probe keeps instead of passing them to its owner.
extern bool gProbesEatKeys;

// Stands in front of the core's driver and passes everything on, so that a
// test can watch, in what it overrides, what the core asks of its driver.
class DriverInFront : public pm::Driver {
  public:
    explicit DriverInFront(std::unique_ptr<pm::Driver> driver) : driver_(std::move(driver)) {}
    std::unique_ptr<pm::Driver> release() { return std::move(driver_); }

    const char* name() const override { return driver_->name(); }
    void present(const pm::Surface& desktop, const pm::Rect& dirty) override {
        driver_->present(desktop, dirty);
    }
    pm::Surface frameBuffer(int width, int height) override {
        return driver_->frameBuffer(width, height);
    }
    bool waitEvent(pm::InputEvent* event, int timeoutMs) override {
        return driver_->waitEvent(event, timeoutMs);
    }
    void wake() override { driver_->wake(); }
    void setTitle(const std::string& title) override { driver_->setTitle(title); }

  private:
    std::unique_ptr<pm::Driver> driver_;
};

// Puts a Spy, a DriverInFront, in front of the core's driver; TakeAwayFront
// puts the driver back.
template <class Spy>
Spy* PutInFront() {
    std::unique_ptr<pm::Driver>& driver = pm::core().driver;
    auto* spy = new Spy(std::move(driver));
    driver.reset(spy);
    return spy;
}

inline void TakeAwayFront() {
    std::unique_ptr<pm::Driver>& driver = pm::core().driver;
    driver = static_cast<DriverInFront*>(driver.get())->release();
}
