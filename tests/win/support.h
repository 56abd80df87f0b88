// A window system started fresh for every test, with a probe window class
// that logs what it receives and paints itself in one colour.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "pm/pm.h"

struct Received {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
};

class WinTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A visible probe window painting itself in colour (a CLR_* index).
    HWND Probe(HWND parent, LONG x, LONG y, LONG cx, LONG cy, LONG colour, ULONG id = 0,
               HWND owner = NULLHANDLE, ULONG style = WS_VISIBLE);
    // Dispatches messages until none is waiting (posted, input or paint).
    void Pump();
    std::vector<Received> Messages(HWND hwnd, ULONG msg) const;
    void ClearLog();

    HAB hab = NULLHANDLE;
    HMQ hmq = NULLHANDLE;
};

// Every message a probe window received, in order.
extern std::vector<Received> gLog;
// WM_CHAR messages a probe keeps instead of passing them to its owner.
extern bool gProbesEatKeys;
