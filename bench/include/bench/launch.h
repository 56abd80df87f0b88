// Starting a program to be measured, and what the kernel tells of it.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <functional>
#include <map>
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

// A running process at one moment: its CPU time (every thread's, those
// already ended included) and the context switches of each live thread,
// each of which is a wake-up.
struct Sample {
    double ms = 0;
    double cpuSeconds = 0;
    std::map<std::string, long> switches;
};

Sample TakeSample(pid_t pid);

// "idle_cpu_s=... idle_ms=... idle_switches=..." of the time between two
// samples, or -1s when there was no such time. A thread that ended between
// them adds no switches, since its last count is gone with it.
void PrintSpan(const Sample* from, const Sample* to);

// The process's peak resident set so far (VmHWM), in KiB; -1 if unknown.
long PeakRssKb(pid_t pid);

// "libs=N sdl=0|1": the shared objects the process has mapped, and whether
// SDL2 is among them.
void PrintLibraries(pid_t pid);

// The usage line every helper prints after its own figures.
void PrintEnding(const Ending& ending);

// Hands every "--name value" pair before the "--" to take, which returns
// false for a name it does not know; such a name, or a missing value, ends
// the helper with a message.
void ForEachOption(const char* helper, char** argv, int program,
                   const std::function<bool(const std::string&, const char*)>& take);

// Splits "helper [options] -- program args": returns the index of the
// program in argv, or 0 when "--" or the program is missing.
int ProgramIndex(int argc, char** argv);

}  // namespace bench
