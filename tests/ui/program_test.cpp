// The real program, headless, driven by a script as a user would drive it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support.h"

namespace {

struct Session {
    const char* name;
    const char* script;
};

void PrintTo(const Session& c, std::ostream* os) {
    *os << c.name;
}

// Each way out of the program, and the About box on the way. The last line
// of every session fails it when the program is still there.
const Session kSessions[] = {
    {"ExitByKeys",
     "wait \"VOK Installer - Beta 1\"\n"
     "key Alt+F\n"
     "key E\n"},
    {"CloseFromTheSystemMenu",
     "wait \"VOK Installer - Beta 1\"\n"
     "click 32770\n"
     "key C\n"},
    {"AboutThenExit",
     "wait \"VOK Installer - Beta 1\"\n"
     "key Alt+A\n"
     "wait \"About VOK Installer\"\n"
     "expect 1 \"OK\"\n"
     "key Esc\n"
     "waitgone \"About VOK Installer\"\n"
     "key Alt+F\n"
     "key E\n"},
};

class Program : public ::testing::TestWithParam<Session> {};

TEST_P(Program, EndsWithStatusZero) {
    TempDir dir("vokui");
    std::filesystem::create_directory(dir / "c");
    std::string script = dir / "session.txt";
    WriteFile(script, std::string(GetParam().script) + "waitgone \"VOK Installer - Beta 1\" 10\n");
    ProgramRun run = RunProgram(
        {VOKINST_PATH},
        {"PM_DRIVER=headless", "DISPLAY", "PM_SCRIPT=" + script, "PM_DRIVES=c=" + dir / "c"});
    EXPECT_EQ(run.status, 0) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Sessions, Program, ::testing::ValuesIn(kSessions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
