// What a window shows, for tests that compare looks.
#pragma once

#include <vector>

#include "pm/pm.h"

// Every pixel of the window as the screen shows it, row by row.
std::vector<ULONG> PixelsOf(HWND hwnd);
