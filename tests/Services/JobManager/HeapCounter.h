#pragma once
// Counts the program's heap allocations while counting is switched on (the
// test program is linked with the heap's entry points wrapped).

#include <cstdint>

void HeapCounterStart();
// Stops counting; the allocations since HeapCounterStart.
uint64_t HeapCounterStop();
