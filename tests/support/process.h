// Running a program from a test: to its end with its output kept, or in the
// background until the test waits for it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// The environment's changes, for both: "NAME=value" sets a variable, a bare
// "NAME" removes it. The program runs in the folder.

struct ProgramRun {
    int status;          // exit status, or -1 when the program did not exit normally
    std::string output;  // standard output and standard error
};
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      const std::string& folder = ".");

// Starts a program without waiting for it; its output goes to the test's,
// and it inherits the test's open files (Xvfb writes its display number to
// one of them).
pid_t StartProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const std::string& folder = ".");
// The exit status of a started program; one that does not end within a
// minute is killed, and then it is -1.
int WaitForExit(pid_t pid);
// Whether a process that is not the test's child has ended (gone, or a
// zombie), looking again for up to `seconds`.
bool EndsWithin(pid_t pid, int seconds);
