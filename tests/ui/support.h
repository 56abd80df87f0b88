// What the program's tests share: a window system per test, steps run in
// modal loops, temporary folders and running the real program.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "pm/pm.h"
#include "process.h"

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

// Queues a step that runs once.
void Then(std::function<void()> step);
// A step that waits for something gives up after this long, so that a
// test whose window never shows fails instead of hanging.
constexpr std::chrono::seconds kGiveUpAfter{20};

// Queues a step that waits until the window with this title shows, and
// hands it over.
void WhenShown(const char* title, std::function<void(HWND)> step);
// Queues a last step that ends the dialog with this title, if it is still
// open, with DID_ERROR: a test whose own way out failed still ends.
void DismissIfOpen(const char* title);

// A fresh folder under the system's temporary folder.
std::string MakeTempDir();
void WriteFile(const std::string& path, const std::string& text);
