// Runtime library: threads and programs.
#pragma once

#define P_WAIT 0
#define P_NOWAIT 1

// Starts a thread running start(arg) with a stack of stack_size bytes (the
// stack argument is accepted and ignored). Returns the thread id, or -1.
int _beginthread(void (*start)(void*), void* stack, unsigned stack_size, void* arg);
void _endthread(void);

// Runs path with exactly the argument vector arg0, ..., NULL (no shell). A
// bare name is looked for, ignoring case as drive paths do, in the current
// folder, then in the folder of the running program, then in its libexec
// folder (../libexec/PROGRAM/ from the program's folder, PROGRAM being the
// running program's file name); never through PATH. Standard input is the
// null device. With P_WAIT the program is killed if the caller dies, and the
// call returns its exit status, or -1 when it cannot be started or ends by a
// signal. With P_NOWAIT it returns the process id; the program is reaped
// when it ends, so there is nothing to wait for.
int spawnl(int mode, const char* path, const char* arg0, ...);
