/*
 * Turns a non-zero condition into an abort, which no catch block intercepts.
 */
#include "config/exceptio.h"

#include <cstdio>
#include <cstdlib>

void EXCEPTION(int condition, const char* message) {
    if (!condition) {
        return;
    }
    std::fprintf(stderr, "Exception: %s\n", message);
    std::abort();
}
