#include "support.h"

#include <cstdlib>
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

std::string MakeTempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vokui.XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    return mkdtemp(buffer.data()) ? std::string(buffer.data()) : std::string();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}
