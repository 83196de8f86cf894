#pragma once
// The platform layer in benchmarks: started once per process.

#include <atomic>

#include "tests/Support/TestPlatformStartup.h"

inline void BenchPlatformStartup() {
    static std::atomic<bool> started{false};
    if (started.exchange(true))
        return;
    TestPlatformStartup();
    PlatformInit();
}
