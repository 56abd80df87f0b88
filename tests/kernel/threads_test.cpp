/*
 * Checks the stack size that _beginthread gives a thread, that _endthread stops its caller at
 * once, and that two threads get different positive ids. The threads answer through promises in
 * probes that live on the test's stack, so a test waits on the future before its probe goes out of
 * scope.
 */
#include <gtest/gtest.h>
#include <limits.h>
#include <pthread.h>

#include <future>

#include "pm/runtime.h"

namespace {

#if defined(__SANITIZE_THREAD__)
// GCC defines this macro under the sanitizer; Clang answers through __has_feature.
constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
constexpr bool kThreadSanitizer = __has_feature(thread_sanitizer);
#else
constexpr bool kThreadSanitizer = false;
#endif

struct StackProbe {
    std::promise<size_t> stackSize;
};

void ReportStackSize(void* arg) {
    pthread_attr_t attr;
    // Stays 0 when the attributes cannot be read, so the promise is still set and the test fails
    // instead of waiting for ever.
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstacksize(&attr, &size);
        pthread_attr_destroy(&attr);
    }
    static_cast<StackProbe*>(arg)->stackSize.set_value(size);
}

struct StackCase {
    unsigned asked;
    size_t expected;
};

TEST(BeginThreadTest, HonoursTheStackSize) {
    if (kThreadSanitizer) {
        GTEST_SKIP() << "the thread sanitizer chooses the threads' stacks itself";
    }
    // Ascending: the C library may hand a new thread the cached stack of an
    // ended one when that is somewhat larger than asked for.
    const StackCase cases[] = {
        {1024, static_cast<size_t>(PTHREAD_STACK_MIN)},  // too small: raised to the minimum
        {65536, 65536},
        {256 * 1024 + 4096, 256 * 1024 + 4096},
        {1u << 20, 1u << 20},
    };
    for (const auto& c : cases) {
        StackProbe probe;
        auto reported = probe.stackSize.get_future();
        ASSERT_NE(_beginthread(ReportStackSize, nullptr, c.asked, &probe), -1);
        EXPECT_EQ(reported.get(), c.expected) << "asked for " << c.asked;
    }
}

// _endthread ends the thread on the spot: thread-exit handlers run, the
// code after the call does not.
struct EndProbe {
    pthread_key_t key;
    std::promise<void> exited;
    bool ranPastEnd = false;
};

void OnThreadExit(void* arg) {
    static_cast<EndProbe*>(arg)->exited.set_value();
}

void EndEarly(void* arg) {
    auto* probe = static_cast<EndProbe*>(arg);
    // A key's destructor runs at thread exit only for a value that is not null, and gets that
    // value as its argument.
    pthread_setspecific(probe->key, probe);
    _endthread();
    probe->ranPastEnd = true;
}

TEST(BeginThreadTest, EndThreadEndsTheCallingThread) {
    EndProbe probe;
    ASSERT_EQ(pthread_key_create(&probe.key, OnThreadExit), 0);
    auto exited = probe.exited.get_future();
    ASSERT_NE(_beginthread(EndEarly, nullptr, 65536, &probe), -1);
    // If _endthread returned, EndEarly would set ranPastEnd before the thread's exit runs the
    // handler, so the flag is settled once this wait ends.
    exited.wait();
    EXPECT_FALSE(probe.ranPastEnd);
    pthread_key_delete(probe.key);
}

TEST(BeginThreadTest, ThreadIdsDiffer) {
    StackProbe first, second;
    auto a = first.stackSize.get_future(), b = second.stackSize.get_future();
    int idA = _beginthread(ReportStackSize, nullptr, 65536, &first);
    int idB = _beginthread(ReportStackSize, nullptr, 65536, &second);
    a.wait();
    b.wait();
    EXPECT_GT(idA, 0);
    EXPECT_GT(idB, 0);
    EXPECT_NE(idA, idB);
}

}  // namespace
