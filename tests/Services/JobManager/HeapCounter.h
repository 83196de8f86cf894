#pragma once
// Counts the heap allocations that given threads make while counting is
// switched on (the test program is linked with the heap's entry points
// wrapped). Other threads of the process - the platform's pools, timers -
// go uncounted.

#include <cstdint>

constexpr unsigned HEAP_COUNTER_THREADS = 64;

// threadIds: kernel thread ids (ThreadGetCurrentId) of the threads to watch.
void HeapCounterStart(const uint64_t* threadIds, unsigned count);
// Stops counting; the allocations since HeapCounterStart.
uint64_t HeapCounterStop();
