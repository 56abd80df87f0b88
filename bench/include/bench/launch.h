// Starting a program to be measured, and what the kernel tells of it.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <string>

namespace bench {

// Monotonic time in milliseconds.
double NowMs();

// Forks and execs argv; the child's standard input carries the text, or is
// the null device when the text is empty. Exits with a message when the
// program cannot be started.
pid_t StartProgram(char** argv, const std::string& input);

// A descriptor that becomes readable when the child ends.
int ChildEndFd(pid_t pid);

struct Ending {
    int status = 0;
    rusage usage{};
};

// Reaps the child, stopping it first with SIGTERM when stop is set.
Ending Reap(pid_t pid, bool stop);

double CpuSeconds(const rusage& usage);

// CPU time used so far by the live threads of a running process, from the
// scheduler's nanosecond counters.
double ThreadCpuSeconds(pid_t pid);

// The usage line every helper prints after its own figures.
void PrintEnding(const Ending& ending);

// Splits "helper [options] -- program args": returns the index of the
// program in argv, or 0 when "--" or the program is missing.
int ProgramIndex(int argc, char** argv);

}  // namespace bench
