// Driving the window system as a user would: injected input, finding and
// reading windows, screenshots and the idle steps of tests and scripts.
#include <algorithm>
#include <cstring>

#include "gfx/png.h"
#include "win/core.h"

namespace pm {

namespace {

constexpr int kStepRetryMs = 50;

// Raised by ClearIdleSteps, so that RunIdleStep can tell whether the queue was cleared while its
// step was running.
size_t& IdleGeneration() {
    static size_t generation = 0;
    return generation;
}

// Takes window coordinates and queues desktop ones. For an unknown window nothing is queued and
// the caller is not told.
void QueueMouse(InputEvent::Type type, HWND hwnd, LONG x, LONG y) {
    if (!FindWindow(hwnd)) {
        return;
    }
    POINTL o = DesktopOrigin(hwnd);
    InputEvent e;
    e.type = type;
    e.x = o.x + x;
    e.y = o.y + y;
    QueueInput(e);
}

std::string ItemText(HWND list, LONG index) {
    // A negative length is taken as 0, and one byte is added for the terminating zero; the text is
    // cut at that zero afterwards.
    LONG length = LONGFROMMR(WinSendMsg(list, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(index), MPVOID));
    std::string text(size_t(std::max<LONG>(length, 0)) + 1, '\0');
    WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(index, text.size()), MPFROMP(&text[0]));
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Compares the whole text exactly; among items with equal text the first one wins.
LONG FindItem(HWND list, const char* text) {
    LONG count = LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
    for (LONG i = 0; i < count; ++i) {
        if (ItemText(list, i) == text) {
            return i;
        }
    }
    return LIT_NONE;
}

// Where items are clicked: near the left, since a narrow list's scroll bar
// may cover its middle.
LONG ItemColumn(HWND list) {
    RECTL r;
    WinQueryWindowRect(list, &r);
    // A list 100 wide is clicked at 6, one 8 wide at 4.
    return std::min<LONG>(r.xRight / 2, 6);
}

// The middle row of the band the list draws the item in; -1 when the item
// is not in view.
LONG RowOfItem(HWND list, LONG index) {
    RECTL r;
    WinQueryWindowRect(list, &r);
    LONG x = ItemColumn(list), first = -1, last = -1;
    // Scans downwards from the top row, as y grows upwards. The first hit is the band's top and
    // the last its bottom: rows 40 down to 31 give (40 + 31) / 2 = 35.
    for (LONG y = r.yTop - 1; y >= 0; --y) {
        LONG at = LONGFROMMR(WinSendMsg(list, LM_ITEMFROMPOINT, MPFROM2SHORT(x, y), MPVOID));
        if (at == index) {
            last = y;
            first = first < 0 ? y : first;
        } else if (first >= 0) {
            // The band is contiguous, so the first row past it ends the scan and spares the
            // remaining messages.
            break;
        }
    }
    return first < 0 ? -1 : (first + last) / 2;
}

bool ClickListItem(HWND list, const char* text) {
    LONG index = FindItem(list, text);
    if (index == LIT_NONE) {
        return false;
    }
    LONG y = RowOfItem(list, index);
    // Scrolls only when the item is out of view, then asks for the row again, as scrolling has
    // moved the items.
    if (y < 0) {
        WinSendMsg(list, LM_SETTOPINDEX, MPFROMSHORT(index), MPVOID);
        y = RowOfItem(list, index);
    }
    if (y < 0) {
        return false;
    }
    // The click is only queued; the selection changes when the input is handled, after this has
    // returned true.
    InjectClick(list, ItemColumn(list), y);
    return true;
}

bool IsClass(HWND hwnd, PCSZ name) {
    Window* w = FindWindow(hwnd);
    return w && w->className == name;
}

// A combo box's list drops down as a top-level window it owns.
HWND DroppedListOf(HWND combo) {
    for (HWND h : TopLevelsTopFirst()) {
        Window* w = FindWindow(h);
        if (w->owner == combo && w->className == WC_LISTBOX && IsShowing(h)) {
            return h;
        }
    }
    return NULLHANDLE;
}

}  // namespace

// ---- Idle steps ---------------------------------------------------------------

bool IdleStepDue() {
    const IdleState& idle = core().idle;
    if (idle.steps.empty()) {
        return false;
    }
    // A step that has not yet returned false is due at once; one that has waits for a delivered
    // message or its retry time.
    return !idle.waitForMessage || std::chrono::steady_clock::now() >= idle.retryAt;
}

// The step leaves the queue while it runs, so that a modal loop it starts
// runs the steps after it.
void RunIdleStep() {
    IdleState& idle = core().idle;
    std::function<bool()> step = std::move(idle.steps.front());
    idle.steps.pop_front();
    idle.waitForMessage = false;
    idle.retryAsked = false;
    // Remembered before the call, since the step itself may clear the queue.
    size_t generation = IdleGeneration();
    bool done = step();
    // A step that cleared the queue is dropped even if it returned false; putting it back would
    // revive it in the emptied queue.
    if (done || generation != IdleGeneration()) {
        return;
    }
    IdleState& after = core().idle;
    // Back to the front, so that later steps do not overtake one that is not done.
    after.steps.push_front(std::move(step));
    after.waitForMessage = true;
    after.retryAt = after.retryAsked ? after.retryAskedAt
                                     : std::chrono::steady_clock::now() +
                                           std::chrono::milliseconds(kStepRetryMs);
}

// Only notes the time; it takes effect if the running step then returns false, in place of the
// usual 50 ms.
void RetryIdleStepAt(std::chrono::steady_clock::time_point when) {
    IdleState& idle = core().idle;
    idle.retryAsked = true;
    idle.retryAskedAt = when;
}

// Gives -1 with no steps, 0 when the front step may run now, and otherwise the milliseconds left:
// 12.3 ms gives 13, and a time already past gives 0.
int IdleWaitMs() {
    const IdleState& idle = core().idle;
    if (idle.steps.empty()) {
        return -1;
    }
    if (!idle.waitForMessage) {
        return 0;
    }
    // Rounded up: a wait cut short of the retry time would only be followed
    // by waits of no time until it comes.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(idle.retryAt -
                                                             std::chrono::steady_clock::now());
    return int(std::max<long long>(left.count(), 0));
}

void NoteMessageDelivered() {
    // Makes the waiting front step due at once, as the message may have brought about what it
    // waits for.
    core().idle.waitForMessage = false;
}

void QueueIdleStep(std::function<bool()> step) {
    // An empty function is ignored here, because calling it later would throw.
    if (step) {
        core().idle.steps.push_back(std::move(step));
    }
}

void ClearIdleSteps() {
    // Tells a step running at this moment not to put itself back. The reset below also drops the
    // list of script lines left.
    ++IdleGeneration();
    core().idle = IdleState{};
}

size_t PendingIdleSteps() {
    // A running step is not counted, as it has left the queue.
    return core().idle.steps.size();
}

// ---- Input --------------------------------------------------------------------

void InjectKey(USHORT vkey, USHORT kcFlags) {
    InputEvent e;
    e.type = InputEvent::Type::Key;
    e.vkey = vkey;
    e.flags = kcFlags;
    QueueInput(e);
}

void InjectChar(char ch, USHORT kcFlags) {
    InputEvent e;
    e.type = InputEvent::Type::Char;
    e.ch = ch;
    e.flags = kcFlags;
    QueueInput(e);
}

void InjectText(const char* text) {
    // A null text queues nothing. Newline and tab go as virtual keys, other bytes as characters
    // one by one.
    for (const char* p = text; p && *p; ++p) {
        if (*p == '\n') {
            InjectKey(VK_NEWLINE);
        } else if (*p == '\t') {
            InjectKey(VK_TAB);
        } else {
            InjectChar(*p);
        }
    }
}

void InjectMouseMove(HWND hwnd, LONG x, LONG y) {
    QueueMouse(InputEvent::Type::MouseMove, hwnd, x, y);
}

void InjectButton(HWND hwnd, LONG x, LONG y, bool down) {
    QueueMouse(down ? InputEvent::Type::ButtonDown : InputEvent::Type::ButtonUp, hwnd, x, y);
}

// Press and release are queued in this order at the same point.
void InjectClick(HWND hwnd, LONG x, LONG y) {
    InjectButton(hwnd, x, y, true);
    InjectButton(hwnd, x, y, false);
}

void InjectWheel(HWND hwnd, LONG x, LONG y, SHORT notches) {
    if (!FindWindow(hwnd)) {
        return;
    }
    POINTL o = DesktopOrigin(hwnd);
    InputEvent e;
    e.type = InputEvent::Type::Wheel;
    e.x = o.x + x;
    e.y = o.y + y;
    e.wheel = notches;
    QueueInput(e);
}

bool ClickControl(HWND hwnd, ULONG id) {
    HWND control = WinWindowFromID(hwnd, id);
    if (!control) {
        // Not a direct child, so it is looked for within the frame's client window.
        control = WinWindowFromID(WinWindowFromID(hwnd, FID_CLIENT), id);
    }
    Window* w = FindWindow(control);
    if (!w || !IsShowing(control)) {
        return false;
    }
    // Clicks the control's middle; true means that the click was queued, not that it had an
    // effect.
    InjectClick(control, w->cx / 2, w->cy / 2);
    return true;
}

bool PickItem(HWND control, const char* text) {
    if (!text || !IsShowing(control)) {
        return false;
    }
    if (IsClass(control, WC_LISTBOX)) {
        return ClickListItem(control, text);
    }
    if (IsClass(control, WC_COMBOBOX)) {
        // The list has to be dropped first, since DroppedListOf accepts only a list that is
        // showing.
        WinSendMsg(control, CBM_SHOWLIST, MPFROMSHORT(TRUE), MPVOID);
        HWND list = DroppedListOf(control);
        return list && ClickListItem(list, text);
    }
    return false;
}

// ---- Finding and reading ------------------------------------------------------------

HWND FindWindowByTitle(const char* title) {
    for (HWND h : TopLevelsTopFirst()) {
        Window* w = FindWindow(h);
        // The title must match exactly, and the topmost such window wins. Hidden windows and those
        // being destroyed are passed over.
        if (title && w && !w->destroying && IsShowing(h) && w->text == title) {
            return h;
        }
    }
    return NULLHANDLE;
}

std::string WindowText(HWND hwnd) {
    Window* w = FindWindow(hwnd);
    return w ? w->text : std::string();
}

// An unknown window gives 0, which cannot be told from a black pixel.
ULONG WindowPixel(HWND hwnd, LONG x, LONG y) {
    if (!FindWindow(hwnd)) {
        return 0;
    }
    // The order matters: windows paint first, then the desktop is composed from them, then the
    // areas shown plain are filled in, so that the pixel read is the one shown.
    PaintAllNow();
    ComposeAndPresent();
    FillPlainScreen();
    POINTL o = DesktopOrigin(hwnd);
    return core().screen.pixel(o.x + x, o.y + y);
}

bool Screenshot(const char* path, HWND hwnd) {
    if (!path || !core().running || (hwnd && !FindWindow(hwnd))) {
        return false;
    }
    PaintAllNow();
    ComposeAndPresent();
    FillPlainScreen();
    const Surface& screen = core().screen;
    // A window partly off the screen is cut to what is on it; one wholly outside leaves an empty
    // area, and no file is written. Without a window the whole screen is taken.
    Rect area = hwnd ? DesktopRect(hwnd).intersect(screen.bounds()) : screen.bounds();
    return !area.empty() && WritePng(path, screen, area);
}

void EnableTextLog(bool on) {
    core().textLog = on;
}

std::vector<TextDraw> TakeTextLog() {
    std::vector<TextDraw> log;
    // Swapping hands over the entries and leaves the log empty, so each draw is returned once.
    log.swap(core().texts);
    return log;
}

void OverrideFontMetrics(LONG aveCharWidth, LONG maxBaselineExt, LONG maxDescender) {
    Core& c = core();
    c.fontAveCharWidth = aveCharWidth;
    c.fontMaxBaselineExt = maxBaselineExt;
    c.fontMaxDescender = maxDescender;
}

}  // namespace pm
