// Starts its first argument through spawnl (P_WAIT) with the arguments
// after it, from a worker thread as the installer does, and ends with the
// program's status (255 for spawnl's -1). For the program lookup from an
// installed tree and for killing a caller whose program runs.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "pm/runtime.h"

namespace {

void Spawn(void* arg) {
    char** a = static_cast<char**>(arg);
    int status = spawnl(P_WAIT, a[0], a[0], a[1], a[1] ? a[2] : nullptr, nullptr);
    std::exit(status < 0 ? 255 : status);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: spawner PROGRAM [ARG [ARG]]\n");
        return 2;
    }
    if (_beginthread(Spawn, nullptr, 65536, argv + 1) == -1) {
        return 2;
    }
    for (;;) {
        pause();
    }
}
