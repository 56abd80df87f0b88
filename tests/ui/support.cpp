/*
 * Brings the window system up for a test and takes it down in reverse order, after dropping the
 * remaining idle steps.
 */
#include "support.h"

#include <fstream>

#include "installation/percent.h"

WindowSystem::WindowSystem() : hab_(WinInitialize(0)), hmq_(WinCreateMsgQueue(hab_, 0)) {
    RegisterPercentBarClass(hab_);
}

WindowSystem::~WindowSystem() {
    pm::ClearIdleSteps();
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}
