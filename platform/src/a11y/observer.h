// What the window core tells assistive technology as it happens, and how
// the bridge's own work joins the message loop. The bridge is a module
// loaded at run time; it implements this and the core calls it.
#pragma once

#include <poll.h>

#include "pm/win.h"

namespace pm {

class WindowObserver {
  public:
    virtual ~WindowObserver() = default;
    virtual void created(HWND hwnd) = 0;     // WM_CREATE succeeded
    virtual void destroying(HWND hwnd) = 0;  // before WM_DESTROY: the window answers still
    virtual void destroyed(HWND hwnd) = 0;   // WM_DESTROY was sent; children went before
    virtual void shown(HWND hwnd, bool visible) = 0;
    virtual void focusChanged(HWND from, HWND to) = 0;
    virtual void activeChanged(HWND from, HWND to) = 0;
    virtual void enabledChanged(HWND hwnd) = 0;
    virtual void textChanged(HWND hwnd) = 0;  // the window text
    // After WM_PAINT: what the window shows may have changed, and so may
    // what it answers.
    virtual void painted(HWND hwnd) = 0;
    virtual void textDrawn(HWND hwnd, const char* text, LONG length) = 0;
    // Before the loop blocks: the descriptors to wait on as well (at most
    // capacity) and how long the bridge lets the wait last (-1: no limit).
    virtual int prepareWait(pollfd* fds, int capacity, int* count) = 0;
    // After the wait, with what it found on those descriptors.
    virtual void afterWait(const pollfd* fds, int count) = 0;
    virtual void stop() = 0;
};

}  // namespace pm
