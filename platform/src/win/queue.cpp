// Anchor block, the message queue and the message loop calls. The posted
// queue is the one part any thread may touch; it has its own lock.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_set>

#include "a11y/loader.h"
#include "dialogs/dialog.h"
#include "drivers/scale.h"
#include "win/classes.h"
#include "win/core.h"

namespace pm {

namespace {

// One anchor block and one queue serve the whole process, so both handles are fixed non-zero
// numbers: a second WinInitialize during a run hands out the same value again.
constexpr HAB kAnchorBlock = 0x100;
constexpr HMQ kMessageQueue = 0x200;

// The live set lets WinPostMsg check a handle without reading the core's window table, which this
// lock does not cover.
struct PostedQueue {
    std::mutex lock;
    std::deque<QMSG> messages;
    std::unordered_set<HWND> live;  // windows a post may address
    Driver* driver = nullptr;       // woken by posts; null while not running
};

PostedQueue& Posted() {
    static PostedQueue queue;
    return queue;
}

ULONG Now() {
    using namespace std::chrono;
    return ULONG(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool Matches(const QMSG& m, HWND filter, ULONG first, ULONG last) {
    if (filter && m.hwnd != filter && !IsDescendant(m.hwnd, filter)) {
        return false;
    }
    // Both bounds zero mean no range at all. Otherwise both ends are included, so first and last
    // set to the same message admit just that one.
    if (first == 0 && last == 0) {
        return true;
    }
    return m.msg >= first && m.msg <= last;
}

bool TakePosted(QMSG* out, HWND filter, ULONG first, ULONG last, bool remove) {
    PostedQueue& q = Posted();
    std::lock_guard<std::mutex> guard(q.lock);
    // The oldest match is taken; messages the filter refuses keep their place and order.
    for (auto it = q.messages.begin(); it != q.messages.end(); ++it) {
        if (Matches(*it, filter, first, last)) {
            *out = *it;
            if (remove) {
                q.messages.erase(it);
            }
            return true;
        }
    }
    return false;
}

// Posted messages to windows destroyed since are dropped here.
bool NextPosted(QMSG* out, HWND filter, ULONG first, ULONG last, bool remove) {
    while (TakePosted(out, filter, first, last, remove)) {
        if (out->hwnd == NULLHANDLE || FindWindow(out->hwnd)) {
            return true;
        }
        // A peek leaves the dead message where it is, and the next round would find it again
        // without end. Posts are only added at the back, so the same filter takes out this very
        // message.
        if (!remove) {
            TakePosted(out, filter, first, last, true);
        }
    }
    return false;
}

// Input already turned into a message by WinPeekMsg without removing it.
std::deque<QMSG>& Peeked() {
    static std::deque<QMSG> messages;
    return messages;
}

bool NextInput(QMSG* out, bool remove) {
    auto& peeked = Peeked();
    // Filled only when empty, the deque holds at most one message, and a peek followed by a get
    // returns the same one.
    if (peeked.empty()) {
        QMSG m;
        if (!NextInputMessage(&m)) {
            return false;
        }
        peeked.push_back(m);
    }
    *out = peeked.front();
    if (remove) {
        peeked.pop_front();
    }
    return true;
}

void PollDriver() {
    Core& c = core();
    InputEvent e;
    // A timeout of 0 takes in whatever has already arrived and never blocks.
    while (c.driver && c.driver->waitEvent(&e, 0)) {
        QueueInput(e);
    }
}

// WM_PAINT is made up from the invalid areas and never stored, so there is nothing to remove: it
// comes back until the window's invalid area is emptied.
bool NextPaint(QMSG* out, HWND filter, ULONG first, ULONG last) {
    HWND h = NextWindowToPaint();
    if (!h) {
        return false;
    }
    *out = QMSG{h, WM_PAINT, MPVOID, MPVOID, Now(), POINTL{0, 0}};
    return Matches(*out, filter, first, last);
}

// StepRan means that out holds a made-up WM_NULL which came from none of the sources.
enum class Got { Nothing, Message, StepRan };

// One pass over the sources, in their order of priority.
Got NextMessage(QMSG* out, HWND filter, ULONG first, ULONG last, bool remove, bool idle) {
    if (NextPosted(out, filter, first, last, remove)) {
        return Got::Message;
    }
    PollDriver();
    QMSG m;
    // Looks first without removing, so that input the filter refuses stays in front for a later
    // call. The second call then returns the same message and removes it only if asked to.
    if (NextInput(&m, false) && Matches(m, filter, first, last)) {
        NextInput(out, remove);
        return Got::Message;
    }
    // Input such as the host window closing turns into posted messages.
    if (NextPosted(out, filter, first, last, remove)) {
        return Got::Message;
    }
    if (idle && IdleStepDue()) {
        // A step acts as a user would, on what the screen shows.
        PaintAllNow();
        ComposeAndPresent();
        RunIdleStep();
        // Passing false for idle keeps this to one step per pass, however many are due.
        if (NextMessage(out, filter, first, last, remove, false) == Got::Message) {
            return Got::Message;
        }
        // A step may have changed what a modal loop waits for (a dialog
        // dismissed): the loop gets to look before anything blocks. This
        // WM_NULL is no message for a waiting step to wake up for.
        *out = QMSG{NULLHANDLE, WM_NULL, MPVOID, MPVOID, Now(), POINTL{0, 0}};
        return Got::StepRan;
    }
    // Painting comes last, so that several invalidations made while messages were waiting are
    // answered by one WM_PAINT.
    return NextPaint(out, filter, first, last) ? Got::Message : Got::Nothing;
}

// A negative time means no limit: -1 and 5 give 5, 3 and -1 give 3, and two negatives stay
// negative.
int Sooner(int a, int b) {
    return a < 0 ? b : b < 0 ? a : std::min(a, b);
}

// The bridge's descriptors join the driver's wait, so that its bus is
// served on this thread without polling. A bridge that is asked for is
// loaded after a wait, once the frame is out to the display.
void WaitForSomething() {
    Core& c = core();
    // The frame goes out before the thread blocks; otherwise finished painting would stay unseen
    // until the next event.
    ComposeAndPresent();
    // While the bridge is asked for, the wait is cut to 1 ms at most, so that StartWhenAsked below
    // is reached soon even if nothing happens.
    int timeout = a11y::Asked() ? Sooner(IdleWaitMs(), 1) : IdleWaitMs();
    WindowObserver* o = c.observer;
    pollfd fds[64];
    int count = 0;
    if (o && c.driver) {
        timeout = Sooner(timeout, o->prepareWait(fds, 64, &count));
        c.driver->watch(fds, count);
    }
    InputEvent e;
    if (c.driver && c.driver->waitEvent(&e, timeout)) {
        QueueInput(e);
    }
    if (o && c.driver) {
        // The descriptor array belongs to this call alone, so the driver stops watching it before
        // the function returns.
        c.driver->watch(nullptr, 0);
        o->afterWait(fds, count);
    }
    a11y::StartWhenAsked();
}

void StartDesktop(int width, int height) {
    Core& c = core();
    auto desktop = std::make_unique<Window>();
    desktop->hwnd = HWND_DESKTOP;
    desktop->className = "#Desktop";
    desktop->proc = DesktopWndProc;
    desktop->style = WS_VISIBLE;
    desktop->cx = width;
    desktop->cy = height;
    desktop->invalid = desktop->rect();
    // Has to be read before the window is moved into the table below, which leaves this pointer
    // null.
    c.screenDirty = desktop->rect();
    c.windows[HWND_DESKTOP] = std::move(desktop);
}

// Digits only, so that nothing wraps around or is read past.
bool ParseSide(const char*& text, int* side) {
    long value = 0;
    const char* start = text;
    // The test of value stops the loop after the first digit that passes 8192, so value never
    // exceeds 81929. With "99999" it stops at 9999, and the range check below refuses it.
    for (; *text >= '0' && *text <= '9' && value <= 8192; ++text) {
        value = value * 10 + (*text - '0');
    }
    *side = static_cast<int>(value);
    return text != start && value >= 64 && value <= 8192;
}

bool ParseDesktopSize(const char* env, int* width, int* height) {
    *width = 800;
    *height = 600;
    // Unset and empty both count as valid and leave 800 by 600.
    if (!env || !*env) {
        return true;
    }
    const char* text = env;
    int w = 0, h = 0;
    // The order of the tests keeps the reading inside the string: "800" ends where the x should be
    // and is refused before anything behind it is read. The last test refuses trailing characters,
    // as in "800x600a".
    if (!ParseSide(text, &w) || *text++ != 'x' || !ParseSide(text, &h) || *text) {
        return false;
    }
    *width = w;
    *height = h;
    return true;
}

}  // namespace

void RegisterLiveHandle(HWND hwnd, bool live) {
    PostedQueue& q = Posted();
    std::lock_guard<std::mutex> guard(q.lock);
    if (live) {
        q.live.insert(hwnd);
    } else {
        // Messages already queued for this handle stay; NextPosted drops them when it meets them.
        q.live.erase(hwnd);
    }
}

void ClearPostedQueue() {
    PostedQueue& q = Posted();
    std::lock_guard<std::mutex> guard(q.lock);
    q.messages.clear();
    q.live.clear();
    q.driver = nullptr;
    Peeked().clear();
}

void ResetRunState() {
    // Goes first because it makes the queue forget the driver, which is destroyed further down; a
    // post from another thread must not wake it after that.
    ClearPostedQueue();
    ReleaseAllPS();
    Core& c = core();
    c.windows.clear();
    c.classes.clear();
    c.input.clear();
    c.idle = IdleState{};
    c.texts.clear();
    c.textLog = false;
    c.focus = c.capture = c.active = NULLHANDLE;
    c.fontAveCharWidth = c.fontMaxBaselineExt = c.fontMaxDescender = 0;
    // The screen may be a view of the driver's frame buffer, so it is let go before the driver.
    c.screen = Surface();
    c.plainScreen.clear();
    c.screenDirty = Rect{};
    c.nextHandle = 0x10000;
    c.observer = nullptr;
    c.driver.reset();
    c.hostIconShown = false;
    c.running = false;
}

}  // namespace pm

using namespace pm;

HAB WinInitialize(ULONG) {
    Core& c = core();
    if (c.running) {
        return kAnchorBlock;
    }
    int width, height;
    const char* desktop = std::getenv("PM_DESKTOP");
    if (!ParseDesktopSize(desktop, &width, &height)) {
        std::fprintf(stderr, "PM_DESKTOP=\"%s\" is not WIDTHxHEIGHT, each 64 to 8192\n", desktop);
        return NULLHANDLE;
    }
    int scale = 0;
    std::string error;
    if (!ScaleFromEnvironment(&scale, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return NULLHANDLE;
    }
    // Only the default size may grow; a size given in PM_DESKTOP is left as asked.
    if (!desktop || !*desktop) {
        GrowDesktopForDialogs(&width, &height);
    }
    // The driver gets the size by pointer and may change it, so the desktop window is made only
    // afterwards, from the result.
    c.driver = CreateDriver(&width, &height, scale, &error);
    if (!c.driver) {
        std::fprintf(stderr, "%s\n", error.empty() ? "no display driver" : error.c_str());
        // Does not return when PM_SCRIPT is set: it ends the process with status 3.
        FailScriptThatCannotStart();
        return NULLHANDLE;
    }
    c.running = true;
    StartDesktop(width, height);
    {
        // Posts are accepted from here on. The desktop did not pass through RegisterLiveHandle, so
        // its handle is entered by hand.
        PostedQueue& q = Posted();
        std::lock_guard<std::mutex> guard(q.lock);
        q.live.insert(HWND_DESKTOP);
        q.driver = c.driver.get();
    }
    RegisterBuiltinClasses(kAnchorBlock);
    QueueScriptFromEnvironment();
    a11y::NoteStart();
    return kAnchorBlock;
}

BOOL WinTerminate(HAB) {
    Core& c = core();
    if (!c.running) {
        return FALSE;
    }
    {
        PostedQueue& q = Posted();
        std::lock_guard<std::mutex> guard(q.lock);
        q.driver = nullptr;
    }
    // Runs while the windows still exist: after DestroyAllWindows, a waitgone for a window the
    // program left open would hold too. ResetRunState then clears the list of lines it reads.
    FailScriptLeftUnfinished();
    a11y::Stop();
    DestroyAllWindows();
    ResetRunState();
    return TRUE;
}

HMQ WinCreateMsgQueue(HAB hab, LONG) {
    return core().running && hab == kAnchorBlock ? kMessageQueue : NULLHANDLE;
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
    return hmq == kMessageQueue;
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    PostedQueue& q = Posted();
    std::lock_guard<std::mutex> guard(q.lock);
    // A null window addresses the queue itself. With no driver set, before WinInitialize or once
    // WinTerminate has begun, every post is refused.
    if (!q.driver || (hwnd != NULLHANDLE && !q.live.count(hwnd))) {
        return FALSE;
    }
    q.messages.push_back(QMSG{hwnd, msg, mp1, mp2, Now(), POINTL{0, 0}});
    // Called under the lock, so that WinTerminate on another thread cannot take the driver away
    // between the test above and this call.
    q.driver->wake();
    return TRUE;
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = FindWindow(hwnd);
    if (!w || !w->proc) {
        return 0;
    }
    // The procedure runs at once on the caller's stack and may destroy the window, so w must not
    // be used after this call.
    return w->proc(hwnd, msg, mp1, mp2);
}

BOOL WinGetMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG msgFirst, ULONG msgLast) {
    if (!pqmsg || !core().running) {
        return FALSE;
    }
    Got got;
    while ((got = NextMessage(pqmsg, hwndFilter, msgFirst, msgLast, true, true)) == Got::Nothing) {
        WaitForSomething();
        if (!core().running) {
            return FALSE;
        }
    }
    // The WM_NULL that follows a step is not reported as delivered, since waiting steps would take
    // it for news.
    if (got == Got::Message) {
        NoteMessageDelivered();
    }
    return pqmsg->msg != WM_QUIT;
}

BOOL WinPeekMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG msgFirst, ULONG msgLast, ULONG fl) {
    if (!pqmsg || !core().running) {
        return FALSE;
    }
    bool remove = (fl & PM_REMOVE) != 0;
    // With idle false no step runs from a peek, so StepRan cannot come back here.
    if (NextMessage(pqmsg, hwndFilter, msgFirst, msgLast, remove, false) == Got::Nothing) {
        return FALSE;
    }
    if (remove) {
        NoteMessageDelivered();
    }
    return TRUE;
}

MRESULT WinDispatchMsg(HAB, PQMSG pqmsg) {
    if (!pqmsg || !FindWindow(pqmsg->hwnd)) {
        return 0;
    }
    // Goes through DispatchPaint because that clears the invalid area of a window which ignores
    // the message; a plain send would leave it to be asked again and again.
    if (pqmsg->msg == WM_PAINT) {
        DispatchPaint(pqmsg->hwnd);
        return 0;
    }
    // Worked out before the message is sent, as the window procedure may release the capture and
    // core().capture would then no longer tell who held it.
    bool pressToCapture = (pqmsg->msg == WM_BUTTON1DOWN || pqmsg->msg == WM_BUTTON2DOWN) &&
                          pqmsg->hwnd == core().capture &&
                          !DesktopRect(pqmsg->hwnd).contains(pqmsg->ptl.x, pqmsg->ptl.y);
    MRESULT result = WinSendMsg(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
    // The capture window answered FALSE and let go: the press was not its.
    if (pressToCapture && !result && !core().capture) {
        PassPressOn(*pqmsg);
    }
    return result;
}
