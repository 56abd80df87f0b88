// Runtime threads: detached, with the stack size the caller asked for; and
// sleeping.
#include <limits.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "pm/dos.h"
#include "pm/runtime.h"

namespace {

struct ThreadStart {
    void (*start)(void*);
    void* arg;
};

void* RunThread(void* raw) {
    // The record is copied and freed before start runs, because start may leave through _endthread
    // and never return here.
    ThreadStart begin = *static_cast<ThreadStart*>(raw);
    delete static_cast<ThreadStart*>(raw);
    begin.start(begin.arg);
    return nullptr;
}

std::atomic<int> lastThreadId{0};

}  // namespace

int _beginthread(void (*start)(void*), void* /*stack*/, unsigned stack_size, void* arg) {
    if (!start) {
        return -1;
    }
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    // Smaller requests, 0 included, are raised to the minimum, which pthread_attr_setstacksize
    // would otherwise refuse.
    size_t size = stack_size < PTHREAD_STACK_MIN ? PTHREAD_STACK_MIN : stack_size;
    pthread_t thread;
    auto* begin = new ThreadStart{start, arg};
    int rc = pthread_attr_setstacksize(&attr, size);
    if (rc == 0) {
        rc = pthread_create(&thread, &attr, RunThread, begin);
    }
    pthread_attr_destroy(&attr);
    // The new thread owns begin only once pthread_create has succeeded; on a failure it is still
    // ours to free.
    if (rc != 0) {
        delete begin;
        return -1;
    }
    // Ids count up from 1 and are unrelated to pthread_t.
    return ++lastThreadId;
}

void _endthread(void) {
    pthread_exit(nullptr);
}

APIRET DosSleep(ULONG msec) {
    std::this_thread::sleep_for(std::chrono::milliseconds(msec));
    return NO_ERROR;
}
