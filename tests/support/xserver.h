// An X server of the test's own, and xdotool working on it as a person
// would.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "process.h"

// Xvfb on a free display, for as long as the object lives; options are
// added to its command line (such as "-extension MIT-SHM" to go without).
class XServer {
  public:
    explicit XServer(const std::vector<std::string>& options = {});
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    // Like ":1"; empty when Xvfb did not start.
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

// Runs xdotool on the display with a limit, so that a window that never
// shows fails the step instead of hanging the test.
ProgramRun Xdotool(const std::string& display, const std::vector<std::string>& args);
// Waits for a window with exactly this title (a regular expression) and
// returns xdotool's status. The host window takes the title of the active
// window.
int WaitForTitle(const std::string& display, const std::string& title);
