// Steps a test queues to run inside whatever modal loop is running, one
// after the other: the test drives dialogs as a person would.
#pragma once

#include <chrono>
#include <functional>

#include "pm/pm.h"

// A step that waits for something gives up after this long, so that a
// test whose window never shows fails instead of hanging.
constexpr std::chrono::seconds kGiveUpAfter{20};

// Queues a step that runs once.
void Then(std::function<void()> step);
// Queues a step that waits until the window with this title shows, and
// hands it over.
void WhenShown(const char* title, std::function<void(HWND)> step);
// Queues a step that waits until no window with this title shows.
void WhenGone(const char* title, std::function<void()> step);
// Queues a last step that ends the dialog with this title, if it is still
// open, with DID_ERROR: a test whose own way out failed still ends.
void DismissIfOpen(const char* title);
