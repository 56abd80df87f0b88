/*
 * Ends the program on a non-zero condition, flushing the message first.
 */
#include "config/exceptio.h"

#include <cstdlib>
#include <iostream>

void EXCEPTION(int condition, const char* message) {
    if (!condition) {
        return;
    }
    std::cerr << "Exception: " << message << std::endl;
    std::abort();
}
