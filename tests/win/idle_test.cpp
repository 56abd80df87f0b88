#include <chrono>
#include <string>
#include <thread>

#include "pm/automation.h"
#include "support.h"
#include "win/core.h"

namespace {

class IdleTest : public WinTest {
  protected:
    // A modal loop as a dialog runs it: until WM_QUIT.
    void RunLoop() {
        QMSG qmsg;
        while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
            WinDispatchMsg(hab, &qmsg);
        }
    }
};

TEST_F(IdleTest, StepsRunInOrderInsideTheLoopAndDriveIt) {
    HWND w = Probe(HWND_DESKTOP, 0, 0, 50, 50, CLR_RED);
    gProbesEatKeys = true;
    WinSetFocus(HWND_DESKTOP, w);
    std::vector<std::string> trace;
    pm::QueueIdleStep([&] {
        trace.push_back("type");
        pm::InjectChar('z');
        return true;
    });
    pm::QueueIdleStep([&] {
        trace.push_back(Messages(w, WM_CHAR).size() == 1 ? "typed" : "not typed");
        WinPostMsg(w, WM_QUIT, MPVOID, MPVOID);
        return true;
    });
    RunLoop();
    EXPECT_EQ(trace, (std::vector<std::string>{"type", "typed"}));
    EXPECT_EQ(pm::PendingIdleSteps(), 0u);
}

TEST_F(IdleTest, AStepThatIsNotDoneRunsAgainAfterTheNextMessage) {
    HWND w = Probe(HWND_DESKTOP, 0, 0, 50, 50, CLR_RED);
    Pump();
    bool posted = false;
    pm::QueueIdleStep([&] {
        if (!posted) {
            posted = true;
            WinPostMsg(w, WM_USER, MPVOID, MPVOID);
            return false;
        }
        return !Messages(w, WM_USER).empty();
    });
    pm::QueueIdleStep([&] {
        WinPostMsg(w, WM_QUIT, MPVOID, MPVOID);
        return true;
    });
    RunLoop();
    EXPECT_EQ(Messages(w, WM_USER).size(), 1u);
}

// Counts the polls that may not wait.
class PollCounter : public DriverInFront {
  public:
    using DriverInFront::DriverInFront;
    bool waitEvent(pm::InputEvent* event, int timeoutMs) override {
        polls += timeoutMs == 0;
        waits += timeoutMs != 0;
        return DriverInFront::waitEvent(event, timeoutMs);
    }
    int polls = 0;
    int waits = 0;
};

// Between two tries the loop waits in the driver until the retry time; a
// wait cut short of it would be followed by polls of no time, one after
// another, until the time comes.
TEST_F(IdleTest, AWaitingStepIsRetriedEvenWhenNoMessageComes) {
    Pump();
    auto* counter = PutInFront<PollCounter>();
    int tries = 0;
    pm::QueueIdleStep([&] { return ++tries == 3; });
    pm::QueueIdleStep([&] {
        WinPostMsg(NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
        return true;
    });
    RunLoop();
    int polls = counter->polls;
    TakeAwayFront();
    EXPECT_EQ(tries, 3);
    EXPECT_LE(polls, 8 * tries);
}

// A step that is not done sleeps until its retry time: it must not be run
// again and again in between, and what was drawn meanwhile is on screen.
TEST_F(IdleTest, AWaitingStepSleepsAndTheScreenIsShownMeanwhile) {
    Probe(HWND_DESKTOP, 0, 0, 50, 50, CLR_RED);
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    int tries = 0;
    bool shownWhileWaiting = true;
    pm::QueueIdleStep([&] {
        if (++tries > 1) {
            shownWhileWaiting = shownWhileWaiting && pm::core().screenDirty.empty();
        }
        return std::chrono::steady_clock::now() >= until;
    });
    pm::QueueIdleStep([&] {
        WinPostMsg(NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
        return true;
    });
    RunLoop();
    // About one try per 50 ms; a loop that spins tries thousands of times.
    EXPECT_GE(tries, 2);
    EXPECT_LE(tries, 20);
    EXPECT_TRUE(shownWhileWaiting);
}

// A step that named its retry time sleeps until a message or that time,
// with no tries in between: here a message from another thread wakes it
// long before its deadline.
TEST_F(IdleTest, AStepWithARetryTimeSleepsUntilAMessageWakesIt) {
    HWND w = Probe(HWND_DESKTOP, 0, 0, 50, 50, CLR_RED);
    Pump();
    auto* counter = PutInFront<PollCounter>();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::thread poster([w] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        WinPostMsg(w, WM_USER, MPVOID, MPVOID);
    });
    int tries = 0;
    bool beforeDeadline = false;
    pm::QueueIdleStep([&] {
        ++tries;
        if (!Messages(w, WM_USER).empty()) {
            beforeDeadline = std::chrono::steady_clock::now() < deadline;
            return true;
        }
        pm::RetryIdleStepAt(deadline);
        return false;
    });
    pm::QueueIdleStep([&] {
        WinPostMsg(NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
        return true;
    });
    RunLoop();
    poster.join();
    int waits = counter->waits;
    TakeAwayFront();
    EXPECT_EQ(tries, 2);
    EXPECT_TRUE(beforeDeadline);
    EXPECT_LE(waits, 2);
}

// A script's sleep is one wait in the driver, not a try every few
// milliseconds.
TEST_F(IdleTest, AScriptSleepIsOneWait) {
    Pump();
    auto* counter = PutInFront<PollCounter>();
    std::string error;
    ASSERT_TRUE(pm::QueueScript("sleep 400\n", "test", &error)) << error;
    pm::QueueIdleStep([&] {
        WinPostMsg(NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
        return true;
    });
    auto start = std::chrono::steady_clock::now();
    RunLoop();
    auto slept = std::chrono::steady_clock::now() - start;
    int waits = counter->waits;
    TakeAwayFront();
    EXPECT_GE(slept, std::chrono::milliseconds(400));
    EXPECT_LE(waits, 2);
}

TEST_F(IdleTest, StepsQueuedBeforeANestedLoopRunInsideIt) {
    HWND w = Probe(HWND_DESKTOP, 0, 0, 50, 50, CLR_RED);
    int depth = 0, innerDepthSeen = 0;
    pm::QueueIdleStep([&] {
        // Opens a "dialog": a nested loop inside this step.
        ++depth;
        RunLoop();
        --depth;
        WinPostMsg(w, WM_QUIT, MPVOID, MPVOID);
        return true;
    });
    pm::QueueIdleStep([&] {
        innerDepthSeen = depth;
        WinPostMsg(w, WM_QUIT, MPVOID, MPVOID);  // closes the inner loop
        return true;
    });
    RunLoop();
    EXPECT_EQ(innerDepthSeen, 1);
    EXPECT_EQ(depth, 0);
}

TEST_F(IdleTest, ALoopWaitingOnAFlagSeesAStepSetIt) {
    Pump();
    bool dismissed = false;
    pm::QueueIdleStep([&] {
        dismissed = true;  // as WinDismissDlg does: nothing is posted
        return true;
    });
    QMSG qmsg;
    while (!dismissed && WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
        WinDispatchMsg(hab, &qmsg);
    }
    EXPECT_TRUE(dismissed);
}

TEST_F(IdleTest, ClearingDropsPendingSteps) {
    pm::QueueIdleStep([] { return true; });
    pm::QueueIdleStep([] { return true; });
    EXPECT_EQ(pm::PendingIdleSteps(), 2u);
    pm::ClearIdleSteps();
    EXPECT_EQ(pm::PendingIdleSteps(), 0u);
}

}  // namespace
