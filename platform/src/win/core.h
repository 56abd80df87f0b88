// The window system's state and the helpers its files share. Everything
// here belongs to the main thread except the posted queue (queue.cpp).
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "a11y/observer.h"
#include "drivers/driver.h"
#include "gfx/surface.h"
#include "pm/automation.h"
#include "pm/win.h"

// A presentation space: where and how a window draws. Its clip is worked out
// afresh for every call, so moving windows never leave it stale.
struct PresentationSpace {
    HWND hwnd = NULLHANDLE;
    bool fromBeginPaint = false;
    bool hasPaintClip = false;
    pm::Rect paintClip;  // window coordinates: the invalid area being painted
    bool hasUserClip = false;
    pm::Rect userClip;    // window coordinates: GpiSetClipRect
    LONG color = -3;      // CLR_DEFAULT
    LONG backColor = -3;  // CLR_DEFAULT
    POINTL pos{0, 0};
};

namespace pm {

constexpr Pixel kDesktopColour = 0x3A6EA5;

struct WindowClass {
    PFNWP proc = nullptr;
    ULONG style = 0;
    ULONG cbWindowData = 0;
};

struct Window {
    HWND hwnd = NULLHANDLE;
    std::string className;
    ULONG classStyle = 0;
    PFNWP proc = nullptr;
    ULONG style = 0;
    ULONG id = 0;
    HWND parent = NULLHANDLE;
    HWND owner = NULLHANDLE;
    std::vector<HWND> children;  // bottom of the z-order first
    int x = 0, y = 0, cx = 0, cy = 0;
    std::string text;
    std::vector<PVOID> words;
    Rect invalid;          // window coordinates
    bool painted = false;  // WinBeginPaint ran during the current WM_PAINT
    bool destroying = false;
    HWND lastFocus = NULLHANDLE;       // top-level windows: focus to restore on activation
    std::unique_ptr<Surface> backing;  // top-level windows; the desktop once drawn on
    POINTL drawnAt{0, 0};              // where a backing that views the screen lies there

    Rect rect() const { return {0, 0, cx, cy}; }
    bool visibleFlag() const { return (style & WS_VISIBLE) != 0; }
    bool enabledFlag() const { return (style & WS_DISABLED) == 0; }
};

// A script line not run yet; some (waitgone) hold once the program ends.
struct ScriptLineLeft {
    int number;
    std::function<bool()> holdsAtTheEnd;
};

struct IdleState {
    std::deque<std::function<bool()>> steps;
    bool waitForMessage = false;  // the front step returned false
    std::chrono::steady_clock::time_point retryAt;
    bool retryAsked = false;  // the running step named its retry time
    std::chrono::steady_clock::time_point retryAskedAt;
    std::vector<ScriptLineLeft> scriptLines;  // queued script lines that have not run yet
};

struct Core {
    std::unique_ptr<Driver> driver;
    bool hostIconShown = false;
    bool running = false;
    std::unordered_map<HWND, std::unique_ptr<Window>> windows;
    std::map<std::string, WindowClass> classes;
    HWND nextHandle = 0x10000;
    HWND focus = NULLHANDLE;
    HWND capture = NULLHANDLE;
    HWND active = NULLHANDLE;
    Surface screen;  // the composed desktop as shown; ComposeAndPresent() keeps it current
    std::vector<Rect> plainScreen;  // desktop colour that the driver shows and screen lacks
    Rect screenDirty;
    std::deque<InputEvent> input;
    IdleState idle;
    bool textLog = false;
    std::vector<TextDraw> texts;
    LONG fontAveCharWidth = 0, fontMaxBaselineExt = 0, fontMaxDescender = 0;
    WindowObserver* observer = nullptr;  // the accessibility bridge, while loaded
};

Core& core();
inline WindowObserver* Observer() {
    return core().observer;
}
Window* FindWindow(HWND hwnd);
Window* Desktop();

// ---- Tree (tree.cpp) --------------------------------------------------------------
bool IsTopLevel(const Window* w);
HWND TopLevelOf(HWND hwnd);  // the desktop child holding hwnd; NULLHANDLE for the desktop
bool IsDescendant(HWND hwnd, HWND ancestor);  // also true when equal
bool IsShowing(HWND hwnd);                    // visible itself and every ancestor
bool IsEnabledTree(HWND hwnd);
POINTL DesktopOrigin(HWND hwnd);        // the window's lower left in desktop coordinates
Rect DesktopRect(HWND hwnd);            // the window's rectangle in desktop coordinates
POINTL SurfaceOrigin(HWND hwnd);        // the window's lower left in its backing surface
Surface* BackingOf(HWND hwnd);          // made for a top-level window when first asked for
std::vector<HWND> TopLevelsTopFirst();  // visible or not
// The window under a desktop point: deepest visible one; stops at a disabled
// window, reported through *blockedBy.
HWND HitTest(int x, int y, HWND* blockedBy);
HWND OwningTopLevel(HWND hwnd);  // the top-level window of the owner chain's start

// ---- Painting (paint.cpp) -----------------------------------------------------
void InvalidateTree(HWND hwnd, const Rect& r, bool children);
// Invalidates what lies under r (parent coordinates) of hwnd's parent: the
// parent and its other children.
void InvalidateUnder(HWND hwnd, const Rect& r);
void MarkScreenDirty(const Rect& desktopRect);
void ComposeAndPresent();
// Makes the screen's pixels those shown, where the driver shows them plain.
void FillPlainScreen();
void Compose();
// A top-level window's surface: a view of the screen where it may draw there
// straight, its own otherwise.
void GiveBacking(Window* w);
// A window drawing on the screen gets its own surface, with its pixels.
void KeepOwnPixels(Window* w);
void KeepOwnPixelsOfAll();
// Waits until the driver no longer reads the screen, before it is drawn on.
void ReadyToDrawOnScreen();
HWND NextWindowToPaint();
void DispatchPaint(HWND hwnd);
void PaintAllNow();  // sends WM_PAINT to every invalid window until none is left
std::vector<Rect> VisibleRegion(HWND hwnd);  // surface coordinates
bool IsLivePS(HPS hps);
void ReleaseAllPS();

// ---- Drawing (gpi.cpp) ------------------------------------------------------------
void FillRgb(HPS hps, const RECTL& r, Pixel p);

// ---- Focus and activation (focus.cpp) ---------------------------------------------
void ActivateTopLevel(HWND top, bool restoreFocus);
void RaiseTopLevel(HWND top);
void MoveFocusAwayFrom(HWND hwnd);  // before hwnd's subtree is hidden or destroyed
// The host window is titled after the active window, and takes the icon
// of the first one that has an icon: the program's main window.
void UpdateDriverTitle();

// ---- Input (input.cpp) ------------------------------------------------------------
// Posted to the desktop when the host window was asked to close.
constexpr ULONG WM_HOSTCLOSE = 0x0E40;
void CloseFromHost();
// Turns the next queued input event into a message; false when none is left.
bool NextInputMessage(QMSG* msg);
void QueueInput(const InputEvent& e);
// A press that the capture window let go of, outside it, goes on to the
// window under the pointer as if there had been no capture.
void PassPressOn(const QMSG& press);

// ---- Queue (queue.cpp) ------------------------------------------------------------
void RegisterLiveHandle(HWND hwnd, bool live);
void ClearPostedQueue();
void ResetRunState();

// ---- Idle steps (automation.cpp) ----------------------------------------------------
bool IdleStepDue();
void RunIdleStep();
int IdleWaitMs();  // timeout for the driver wait: -1 when nothing waits for time
// Called by a running step that is not done and can only become done by a
// message or at that time (a deadline): it sleeps until one of them comes,
// rather than being retried every few milliseconds.
void RetryIdleStepAt(std::chrono::steady_clock::time_point when);
void NoteMessageDelivered();

// ---- Scripts (script.cpp) -----------------------------------------------------------
void QueueScriptFromEnvironment();
// A script that cannot run to its end fails the program with status 3:
// when the display driver does not start, and when the program ends with
// lines of it not run.
void FailScriptThatCannotStart();
void FailScriptLeftUnfinished();

// ---- Windows (window.cpp) -----------------------------------------------------------
void DestroyAllWindows();
MRESULT EXPENTRY DesktopWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace pm
