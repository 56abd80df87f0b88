// What the program's tests share: a window system per test, steps run in
// modal loops, temporary folders and running the real program.
#pragma once

#include <string>

#include "pm/pm.h"
#include "process.h"
#include "scopedenv.h"
#include "steps.h"
#include "tempdir.h"

// Starts the window system for one test and ends it again.
class WindowSystem {
  public:
    WindowSystem();
    ~WindowSystem();
    HAB hab() const { return hab_; }

  private:
    HAB hab_;
    HMQ hmq_;
};

void WriteFile(const std::string& path, const std::string& text);
