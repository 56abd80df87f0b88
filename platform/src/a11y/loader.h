// When the accessibility bridge is loaded: only when assistive technology
// is asked for, and never before the first frame is shown.
#pragma once

namespace pm::a11y {

// At start-up: reads PM_ACCESSIBILITY and, when it does not decide, asks the
// session bus on a thread of its own, so that nothing waits for the answer;
// the thread stays to hear the switch turned on later.
void NoteStart();
// Whether the bridge is asked for and not started yet.
bool Asked();
// After a wait of the message loop, the first frame shown: loads and starts
// the bridge once it is asked for.
void StartWhenAsked();
// At the end of the window system.
void Stop();

}  // namespace pm::a11y
