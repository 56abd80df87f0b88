// The one fatal check of the program.
#pragma once

// Returns when condition is 0; otherwise writes "Exception: " and the
// message to the standard error stream and aborts.
void EXCEPTION(int condition, const char* message);
