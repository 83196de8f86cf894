#pragma once
// The sampling profiler: while it runs, the thread "Profiler" interrupts each
// registered target thread in turn at a fixed interval and records its call
// stack; instrumented code records typed events with the caller's stack.
// Both go into rings sized from a memory budget, and the whole state can be
// written to a profile file. Hitch capture writes a profile by itself when a
// frame's length falls inside a configured window.

#include <cstdint>

enum PerfEventType : uint32_t {
    PERF_EVENT_DX_BUFFER_ALLOC = 0,
    PERF_EVENT_DX_BUFFER_FREE = 1,
    PERF_EVENT_DX_TEXTURE_ALLOC = 2,
    PERF_EVENT_DX_TEXTURE_FREE = 3,
    PERF_EVENT_FRAME_BEGIN = 4,
    PERF_EVENT_FRAME_END = 5,
    PERF_EVENT_MEMORY_ALLOC = 6,
    PERF_EVENT_MEMORY_FREE = 7,
    PERF_EVENT_MEMORY_RESIZE = 8,
    PERF_EVENT_TYPES = 9,
};

// Registers the calling thread as a target and starts sampling every
// intervalMs; the rings share the budget (bytes) half and half.
void PerfStart(uint32_t intervalMs, uint32_t budgetBytes);
// Stops sampling; the rings keep what they hold for writing.
void PerfStop();
// Records an event with the caller's stack; ignored while not running.
void PerfRecordEvent(uint32_t type, uint32_t value);
// Writes the profile file (making its folder); false when it cannot be written.
bool PerfWriteProfile(const char16_t* path, bool includeMemoryMap);

// Hitch capture: a frame longer than minMs and shorter than maxMs writes
// "<prefix><sequence>_<length>ms.perf". A window of 0/0 (the default) is off.
void PerfSetHitchCapture(const char16_t* prefix, uint32_t minMs, uint32_t maxMs);

struct PerfCounts {
    unsigned samples;  // written since the start (not capped by the ring)
    unsigned events;
};
PerfCounts PerfGetCounts();

// Registers the exit step, which stops a running profiler and frees the rings.
void PerfProfileStartup();
