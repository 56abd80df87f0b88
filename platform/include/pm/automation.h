// Driving the window system from tests and scripts: input as a user gives
// it, finding windows, reading them back, and screenshots. Everything here
// runs on the thread that owns the message queue.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "pm/types.h"

namespace pm {

// ---- Input --------------------------------------------------------------------
// Queued like driver input and routed the same way (focus, capture, the
// window under the pointer); it takes effect as the message loop runs.
void InjectKey(USHORT vkey, USHORT kcFlags = 0);  // press and release; KC_ALT etc.
void InjectChar(char ch, USHORT kcFlags = 0);     // a typed character; with KC_ALT a mnemonic
void InjectText(const char* text);
void InjectMouseMove(HWND hwnd, LONG x, LONG y);  // window coordinates
void InjectButton(HWND hwnd, LONG x, LONG y, bool down);
void InjectClick(HWND hwnd, LONG x, LONG y);  // button 1 down and up
void InjectWheel(HWND hwnd, LONG x, LONG y, SHORT notches);
// Clicks the middle of the child with this id of hwnd (or of its client).
bool ClickControl(HWND hwnd, ULONG id);
// Clicks the item with this exact text in a list box, or drops a combo box's
// list down and clicks the item there.
bool PickItem(HWND control, const char* text);

// ---- Finding and reading ------------------------------------------------------------
HWND FindWindowByTitle(const char* title);  // a visible top-level window
std::string WindowText(HWND hwnd);
// The composed colour (0x00RRGGBB) of a pixel of the window, in its own
// coordinates, as the screen would show it.
ULONG WindowPixel(HWND hwnd, LONG x, LONG y);
// Writes a PNG of the whole desktop (hwnd NULLHANDLE) or of one window.
bool Screenshot(const char* path, HWND hwnd = NULLHANDLE);

// The clipboard as the program sees it: what a paste would take, and a
// copy made from outside (to the host's clipboard too, when it has one).
std::string ClipboardText();
void SetClipboardText(const std::string& text);

// Every GpiCharStringAt call is logged while the log is on.
struct TextDraw {
    HWND hwnd;
    std::string text;
    LONG x, y;
};
void EnableTextLog(bool on);
std::vector<TextDraw> TakeTextLog();

// Makes GpiQueryFontMetrics report these values (0 restores the font's own).
void OverrideFontMetrics(LONG aveCharWidth, LONG maxBaselineExt, LONG maxDescender);

// ---- Idle steps ---------------------------------------------------------------
// A step runs on the main thread when no message is waiting. It returns true
// when done; false runs it again after the next message, or after 50 ms at
// the latest. Steps run one after another in the order queued.
void QueueIdleStep(std::function<bool()> step);
void ClearIdleSteps();
size_t PendingIdleSteps();

// ---- Scripts --------------------------------------------------------------------
// Parses a script in the line language of platform/README.md and queues its
// steps. A failing step ends the program with status 3 after printing
// "script:LINE: MESSAGE" to standard error. Returns false, with a message,
// when the text does not parse.
bool QueueScript(const std::string& text, const std::string& name, std::string* error);

}  // namespace pm
