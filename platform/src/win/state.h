// The state record of a window of the platform's own classes (controls,
// frame parts): one object per window, kept in its first window word from
// WM_CREATE to WM_DESTROY.
#pragma once

#include <memory>

#include "pm/win.h"

namespace pm {

// The window's record; null before WM_CREATE and after WM_DESTROY.
template <typename State>
State* StateOf(HWND hwnd) {
    return static_cast<State*>(WinQueryWindowPtr(hwnd, 0));
}

// Hands a new record to the window, which keeps it until DetachState.
template <typename State>
State& AttachState(HWND hwnd, std::unique_ptr<State> state) {
    WinSetWindowPtr(hwnd, 0, state.get());
    return *state.release();
}

// Takes the record from the window, so that nothing sent to the window from
// now on reaches it; it lives as long as the pointer returned.
template <typename State>
std::unique_ptr<State> DetachState(HWND hwnd) {
    std::unique_ptr<State> state(StateOf<State>(hwnd));
    WinSetWindowPtr(hwnd, 0, nullptr);
    return state;
}

// Takes the record from the window and deletes it.
template <typename State>
void DeleteState(HWND hwnd) {
    DetachState<State>(hwnd);
}

}  // namespace pm
