// Xlib's own error handler ends the program on any X error. The SDL2 driver
// meets one kind it must survive: an error about a window already gone, as
// when a wake-up sent from another connection crosses the window's
// destruction.
#pragma once

namespace pm {

// Installs, in the process's Xlib, a handler that ignores BadWindow and
// passes every other error to the handler it replaces. Loads nothing when
// Xlib is not there; harmless when called again.
void IgnoreGoneWindowErrors();

}  // namespace pm
