// Appends to the file named by RECORDER_LOG how it was started: its
// arguments, its process id, whether standard input is the null device, the
// signals it started with blocked and ignored, and the variables named in
// RECORDER_ENV. Then sleeps RECORDER_SLEEP seconds,
// if set, and ends with the status RECORDER_EXIT, or by a signal when
// RECORDER_SIGNAL is set.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

bool StdinIsNullDevice() {
    struct stat input, null;
    return fstat(STDIN_FILENO, &input) == 0 && stat("/dev/null", &null) == 0 &&
           S_ISCHR(input.st_mode) && input.st_rdev == null.st_rdev;
}

// "SigBlk:\t0000000000000000" and "SigIgn:..." of /proc/self/status, as
// "signals BLOCKED IGNORED" in hexadecimal.
std::string SignalMasks() {
    std::ifstream status("/proc/self/status");
    std::string blocked = "?", ignored = "?";
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigBlk:\t", 0) == 0) {
            blocked = line.substr(8);
        } else if (line.rfind("SigIgn:\t", 0) == 0) {
            ignored = line.substr(8);
        }
    }
    return blocked + ' ' + ignored;
}

void WriteRecord(std::ostream& out, int argc, char** argv) {
    out << "argc " << argc << '\n';
    for (int i = 0; i < argc; ++i) {
        out << "arg " << argv[i] << '\n';
    }
    out << "pid " << getpid() << '\n';
    out << "stdin " << (StdinIsNullDevice() ? "null" : "other") << '\n';
    out << "signals " << SignalMasks() << '\n';
    const char* names = std::getenv("RECORDER_ENV");
    std::istringstream list(names ? names : "");
    for (std::string name; std::getline(list, name, ',');) {
        const char* value = std::getenv(name.c_str());
        out << "env " << name << (value ? "=" + std::string(value) : " unset") << '\n';
    }
    out << "end\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* log = std::getenv("RECORDER_LOG")) {
        std::ofstream out(log, std::ios::app);
        WriteRecord(out, argc, argv);
    }
    if (const char* seconds = std::getenv("RECORDER_SLEEP")) {
        sleep(static_cast<unsigned>(std::atoi(seconds)));
    }
    if (std::getenv("RECORDER_SIGNAL")) {
        kill(getpid(), SIGKILL);
    }
    const char* status = std::getenv("RECORDER_EXIT");
    return status ? std::atoi(status) : 0;
}
