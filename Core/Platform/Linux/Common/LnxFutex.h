#pragma once
// Futex words for the synchronisation primitives: process-private waits and
// wakes, and sequentially consistent loads and stores of plain 32-bit words
// (the read-modify-write operations are those of Atomic.h).

#include <cstdint>

#include "Core/Platform/Common/Atomic.h"

namespace LnxFutex {

enum class WaitStatus { Woken, ValueChanged, TimedOut, Interrupted };

// Sleeps while *word == expected, at most the given milliseconds
// (0xFFFFFFFF: no limit). Wakes may be spurious: callers re-check.
WaitStatus Wait(uint32_t* word, uint32_t expected, uint32_t milliseconds);
void Wake(uint32_t* word, int count);
void WakeAll(uint32_t* word);

inline uint32_t Load(const uint32_t* word) { return AtomicLoad(word); }
inline void Store(uint32_t* word, uint32_t value) { AtomicStore(word, value); }
// The kernel id of the calling thread, read once per thread.
uint32_t CurrentThreadId();

}  // namespace LnxFutex
