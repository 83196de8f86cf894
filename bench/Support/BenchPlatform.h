#pragma once
// The platform layer in benchmarks: started once per process.

#include <atomic>

#include "tests/Support/TestPlatformStartup.h"

// Starts a module whose start may run once a process (it asserts on a second
// one), however many of the program's benchmark files need it:
// BenchStartOnce<ModelStartup>().
template <auto Startup>
void BenchStartOnce() {
    static const bool started = (Startup(), true);
    (void)started;
}

inline void BenchPlatformStartup() {
    static std::atomic<bool> started{false};
    if (started.exchange(true))
        return;
    TestPlatformStartup();
    PlatformInit();
}
