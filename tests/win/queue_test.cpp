/*
 * Exercises the message queue and the life of a window: posting, peeking, quitting, creation,
 * destruction, and the messages sent when text, size or enabled state change. Results are read
 * from the QMSG that WinGetMsg or WinPeekMsg fills in, or from gLog, which grows only when a
 * message reaches a logging window procedure; a message fetched but not dispatched stays out of
 * it. Tests that inspect the queue call Pump first, so that paints from creation do not mix with
 * their posts. One test puts a spy in front of the core's driver to time a post from another
 * thread, and the last one runs without the fixture.
 */
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "drivers/driver.h"
#include "scopedenv.h"
#include "support.h"
#include "win/core.h"

namespace {

class QueueTest : public WinTest {};

// Tells another thread when the main thread has run out of messages and
// blocks in the driver's wait.
class WaitSignal : public DriverInFront {
  public:
    using DriverInFront::DriverInFront;

    void awaitWaiting() {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate covers both orders: if the wait began earlier this returns at once, and a
        // wake caused by a mere poll goes back to sleep. The flag is never reset, so one object
        // can announce only the first blocking wait.
        changed_.wait(lock, [this] { return waiting_; });
    }

    // The core also polls with no time to wait; only a wait that blocks counts.
    bool waitEvent(pm::InputEvent* event, int timeoutMs) override {
        if (timeoutMs != 0) {
            // The lock ends with this block, before the driver's wait starts. Held across that
            // wait, it would keep awaitWaiting from returning, and the post that should end the
            // wait would never be made.
            std::lock_guard<std::mutex> lock(mutex_);
            waiting_ = true;
        }
        changed_.notify_all();
        return DriverInFront::waitEvent(event, timeoutMs);
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by mutex_, as the two methods run on different threads.
    bool waiting_ = false;
};

TEST_F(QueueTest, PostFromAnotherThreadWakesBlockedGetMsg) {
    HWND w = Probe(HWND_DESKTOP, 0, 0, 50, 50, CLR_RED);
    Pump();  // nothing left: the next WinGetMsg must block
    // A wake left over from the posts of the set-up would end the wait at once.
    pm::InputEvent none;
    pm::core().driver->waitEvent(&none, 0);
    // Has to be in place before the worker starts, since the worker uses the pointer straight
    // away.
    auto* signal = PutInFront<WaitSignal>();
    std::atomic<bool> posted{false};
    std::thread worker([&] {
        // Returns just before the driver's own wait is entered, so the post may arrive slightly
        // ahead of the actual blocking.
        signal->awaitWaiting();
        posted = WinPostMsg(w, WM_USER + 1, MPFROMLONG(42), MPVOID);
    });
    QMSG qmsg;
    BOOL got = WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0);
    // Joined before TakeAwayFront, which destroys the spy the worker may still be using, and
    // before the ASSERT, whose early return would destroy a joinable thread and end the program.
    worker.join();
    TakeAwayFront();
    ASSERT_TRUE(got);
    EXPECT_TRUE(posted);
    EXPECT_EQ(qmsg.hwnd, w);
    EXPECT_EQ(qmsg.msg, ULONG(WM_USER + 1));
    EXPECT_EQ(LONGFROMMP(qmsg.mp1), 42);
}

TEST_F(QueueTest, PostedMessagesKeepTheirOrder) {
    HWND w = Probe(HWND_DESKTOP, 0, 0, 50, 50, CLR_RED);
    Pump();
    constexpr int kCount = 200;
    // Posts while the main thread is already fetching, so the order is checked under concurrent
    // use.
    std::thread worker([&] {
        for (int i = 0; i < kCount; ++i) {
            WinPostMsg(w, WM_USER, MPFROMLONG(i), MPVOID);
        }
    });
    std::vector<LONG> seen;
    QMSG qmsg;
    // The count is tested first: once 200 have been seen, another WinGetMsg could block for ever.
    while (seen.size() < size_t(kCount) && WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
        if (qmsg.msg == WM_USER) {
            seen.push_back(LONGFROMMP(qmsg.mp1));
        }
    }
    worker.join();
    ASSERT_EQ(seen.size(), size_t(kCount));
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(seen[i], i);
    }
}

TEST_F(QueueTest, QuitEndsTheLoopAndLeavesLaterMessagesQueued) {
    HWND w = Probe(HWND_DESKTOP, 0, 0, 50, 50, CLR_RED);
    Pump();
    ClearLog();
    WinPostMsg(w, WM_USER, MPVOID, MPVOID);
    WinPostMsg(w, WM_QUIT, MPVOID, MPVOID);
    WinPostMsg(w, WM_USER + 1, MPVOID, MPVOID);
    QMSG qmsg;
    // WinGetMsg returns FALSE on WM_QUIT but still fills in qmsg. The first post is dispatched and
    // logged; the one behind the quit stays queued until the peek below.
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
        WinDispatchMsg(hab, &qmsg);
    }
    EXPECT_EQ(qmsg.msg, ULONG(WM_QUIT));
    EXPECT_EQ(Messages(w, WM_USER).size(), 1u);
    EXPECT_TRUE(Messages(w, WM_USER + 1).empty());
    ASSERT_TRUE(WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE));
    EXPECT_EQ(qmsg.msg, ULONG(WM_USER + 1));
}

TEST_F(QueueTest, CloseRequestPostsQuit) {
    HWND w = Probe(HWND_DESKTOP, 0, 0, 50, 50, CLR_RED);
    Pump();
    // The close takes two steps: this sent command leaves a WM_CLOSE in the queue, and dispatching
    // that lets the default handling post WM_QUIT.
    WinSendMsg(w, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPVOID);
    QMSG qmsg;
    ASSERT_TRUE(WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0));
    EXPECT_EQ(qmsg.msg, ULONG(WM_CLOSE));
    WinDispatchMsg(hab, &qmsg);
    EXPECT_FALSE(WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0));
    EXPECT_EQ(qmsg.msg, ULONG(WM_QUIT));
}

TEST_F(QueueTest, PostsToDestroyedWindowsAreRefusedOrDropped) {
    HWND a = Probe(HWND_DESKTOP, 0, 0, 50, 50, CLR_RED);
    HWND b = Probe(HWND_DESKTOP, 0, 0, 50, 50, CLR_BLUE);
    Pump();
    ASSERT_TRUE(WinPostMsg(a, WM_USER, MPVOID, MPVOID));
    WinPostMsg(b, WM_USER + 1, MPVOID, MPVOID);
    // Also discards the message already queued for this window, so the next peek finds the one for
    // b although it was posted later.
    WinDestroyWindow(a);
    EXPECT_FALSE(WinPostMsg(a, WM_USER, MPVOID, MPVOID));
    QMSG qmsg;
    ASSERT_TRUE(WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE));
    EXPECT_EQ(qmsg.hwnd, b);
    EXPECT_EQ(qmsg.msg, ULONG(WM_USER + 1));
}

TEST_F(QueueTest, PeekWithoutRemovingLeavesTheMessage) {
    HWND w = Probe(HWND_DESKTOP, 0, 0, 50, 50, CLR_RED);
    Pump();
    WinPostMsg(w, WM_USER, MPVOID, MPVOID);
    WinPostMsg(w, WM_USER + 5, MPVOID, MPVOID);
    QMSG qmsg;
    // The filter reaches past the earlier WM_USER. As nothing is removed, the unfiltered peeks
    // below still deliver both messages in the order posted.
    ASSERT_TRUE(WinPeekMsg(hab, &qmsg, NULLHANDLE, WM_USER + 5, WM_USER + 5, PM_NOREMOVE));
    EXPECT_EQ(qmsg.msg, ULONG(WM_USER + 5));
    ASSERT_TRUE(WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE));
    EXPECT_EQ(qmsg.msg, ULONG(WM_USER));
    ASSERT_TRUE(WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE));
    EXPECT_EQ(qmsg.msg, ULONG(WM_USER + 5));
}

// Creation: WM_CREATE sees the control data and the creation record before
// the window shows; a refusal gives no window.
MRESULT EXPENTRY RefusingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        // The second parameter carries the creation record, the first the control data passed to
        // WinCreateWindow.
        auto* cs = static_cast<CREATESTRUCT*>(PVOIDFROMMP(mp2));
        // Holds even though both windows are created with WS_VISIBLE.
        EXPECT_FALSE(WinIsWindowVisible(hwnd));
        EXPECT_EQ(cs->cx, 30);
        EXPECT_EQ(cs->id, 7u);
        // A nonzero result refuses the window. Control data of &data gives 1 and no window; a null
        // pointer gives 0 and creation goes on.
        return MRFROMLONG(PVOIDFROMMP(mp1) != nullptr);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(QueueTest, CreateMessageCanRefuseTheWindow) {
    ASSERT_TRUE(WinRegisterClass(hab, "Refusing", RefusingProc, 0, 0));
    int data = 0;
    HWND refused = WinCreateWindow(HWND_DESKTOP, "Refusing", "", WS_VISIBLE, 0, 0, 30, 20,
                                   NULLHANDLE, HWND_TOP, 7, &data, nullptr);
    EXPECT_EQ(refused, NULLHANDLE);
    HWND made = WinCreateWindow(HWND_DESKTOP, "Refusing", "", WS_VISIBLE, 0, 0, 30, 20, NULLHANDLE,
                                HWND_TOP, 7, nullptr, nullptr);
    EXPECT_NE(made, NULLHANDLE);
    EXPECT_TRUE(WinIsWindowVisible(made));
}

TEST_F(QueueTest, DestroySendsDestroyToWindowThenChildrenAndOwnedWindows) {
    HWND top = Probe(HWND_DESKTOP, 0, 0, 100, 100, CLR_RED);
    HWND child = Probe(top, 10, 10, 20, 20, CLR_BLUE);
    HWND grandchild = Probe(child, 1, 1, 5, 5, CLR_GREEN);
    // A child of the desktop that is tied to top only by ownership, so it must be destroyed
    // through that link.
    HWND owned = Probe(HWND_DESKTOP, 200, 0, 50, 50, CLR_YELLOW, 0, top);
    ClearLog();
    ASSERT_TRUE(WinDestroyWindow(top));
    // Read straight from gLog because Messages looks at one window at a time and would lose the
    // order between windows.
    std::vector<HWND> order;
    for (const Received& r : gLog) {
        if (r.msg == WM_DESTROY) {
            order.push_back(r.hwnd);
        }
    }
    EXPECT_EQ(order, (std::vector<HWND>{top, child, grandchild, owned}));
    for (HWND h : {top, child, grandchild, owned}) {
        EXPECT_FALSE(WinIsWindow(hab, h));
    }
}

TEST_F(QueueTest, WindowWordsTextAndRelations) {
    HWND top = Probe(HWND_DESKTOP, 0, 0, 100, 100, CLR_RED, 1);
    HWND a = Probe(top, 0, 0, 10, 10, CLR_BLUE, 11);
    // Each probe goes in at HWND_TOP, so b, made last, is the top child and a comes next.
    HWND b = Probe(top, 0, 0, 10, 10, CLR_BLUE, 12);
    int record = 0;
    EXPECT_TRUE(WinSetWindowPtr(a, 0, &record));
    EXPECT_EQ(WinQueryWindowPtr(a, 0), &record);
    EXPECT_FALSE(WinSetWindowPtr(a, 4, &record));  // the class has one word
    EXPECT_EQ(WinWindowFromID(top, 12), b);
    EXPECT_EQ(WinQueryWindow(top, QW_TOP), b);
    EXPECT_EQ(WinQueryWindow(b, QW_NEXT), a);
    EXPECT_EQ(WinQueryWindowUShort(a, QWS_ID), 11);
    ClearLog();
    ASSERT_TRUE(WinSetWindowText(a, "hello"));
    EXPECT_EQ(Messages(a, WM_SETWINDOWPARAMS).size(), 1u);
    // Room for three characters and the terminator: "hello" is cut to "hel" and the call returns
    // 3, while the length query still reports 5.
    char buf[4];
    EXPECT_EQ(WinQueryWindowText(a, sizeof buf, buf), 3);
    EXPECT_STREQ(buf, "hel");
    EXPECT_EQ(WinQueryWindowTextLength(a), 5);
    char cls[16];
    WinQueryClassName(a, sizeof cls, cls);
    EXPECT_STREQ(cls, "Probe");
}

TEST_F(QueueTest, EnableSendsEnableOnlyOnChange) {
    HWND w = Probe(HWND_DESKTOP, 0, 0, 10, 10, CLR_RED);
    ClearLog();
    WinEnableWindow(w, FALSE);
    WinEnableWindow(w, FALSE);
    WinEnableWindow(w, TRUE);
    auto enables = Messages(w, WM_ENABLE);
    // Three calls but two messages: the second disable changes nothing. The first parameter holds
    // the new state.
    ASSERT_EQ(enables.size(), 2u);
    EXPECT_EQ(SHORT1FROMMP(enables[0].mp1), FALSE);
    EXPECT_EQ(SHORT1FROMMP(enables[1].mp1), TRUE);
    EXPECT_TRUE(WinIsWindowEnabled(w));
}

TEST_F(QueueTest, SetWindowPosSendsOldAndNewSizes) {
    HWND w = Probe(HWND_DESKTOP, 0, 0, 10, 20, CLR_RED);
    ClearLog();
    WinSetWindowPos(w, NULLHANDLE, 5, 6, 30, 40, SWP_MOVE | SWP_SIZE);
    auto sizes = Messages(w, WM_SIZE);
    // A move and a size in one call give a single WM_SIZE, with the old width and height packed in
    // mp1 and the new ones in mp2.
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(SHORT1FROMMP(sizes[0].mp1), 10);
    EXPECT_EQ(SHORT2FROMMP(sizes[0].mp1), 20);
    EXPECT_EQ(SHORT1FROMMP(sizes[0].mp2), 30);
    EXPECT_EQ(SHORT2FROMMP(sizes[0].mp2), 40);
    SWP swp;
    WinQueryWindowPos(w, &swp);
    EXPECT_EQ(swp.x, 5);
    EXPECT_EQ(swp.cy, 40);
    POINTL p{1, 2};
    // The window now stands at (5, 6), so its point (1, 2) maps to (6, 8) on the desktop.
    WinMapWindowPoints(w, HWND_DESKTOP, &p, 1);
    EXPECT_EQ(p.x, 6);
    EXPECT_EQ(p.y, 8);
}

// A plain TEST, because the fixture's SetUp insists that WinInitialize succeeds.
TEST(WinStartup, WithoutDriverNothingCanBeCreated) {
    HAB hab;
    std::string err;
    {
        ScopedEnv driver("PM_DRIVER", "nonesuch");
        testing::internal::CaptureStderr();
        hab = WinInitialize(0);
        err = testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(hab, NULLHANDLE);
    // Needed beside the next check: for an empty string both find and size() - 1 give npos, and
    // they would compare equal.
    EXPECT_FALSE(err.empty());
    EXPECT_EQ(err.find('\n'), err.size() - 1);  // one line
    EXPECT_EQ(WinCreateWindow(HWND_DESKTOP, WC_FRAME, "", WS_VISIBLE, 0, 0, 10, 10, NULLHANDLE,
                              HWND_TOP, 0, nullptr, nullptr),
              NULLHANDLE);
    EXPECT_FALSE(WinPostMsg(NULLHANDLE, WM_USER, MPVOID, MPVOID));
}

}  // namespace
