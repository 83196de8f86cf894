#pragma once
// What the profiler needs of the system, which the platform layer does not
// offer: interrupting another thread to walk its stack (a thread-directed
// signal whose handler walks with libunwind), walking the caller's own
// stack, the process's memory map (/proc/self/maps), and the program's path
// and load address.

#include <cstddef>
#include <cstdint>

#include "Services/PerfProfile/PpFormat.h"

enum PpSampleResult {
    PP_SAMPLE_OK,
    PP_SAMPLE_GONE,        // the thread cannot be interrupted (it has ended)
    PP_SAMPLE_NO_CONTEXT,  // it did not answer in time: the stack stays zero
};

// Installs the signal handler; idempotent.
void PpSamplerInit();
// Interrupts the thread and fills stack with its instruction pointer and the
// return addresses above it (zeros past the last frame). One call at a time.
PpSampleResult PpSampleThread(uint32_t threadId, uint64_t stack[PERF_STACK_FRAMES]);
// The caller's own stack: [0] an address inside the caller.
void PpWalkOwnStack(uint64_t stack[PERF_STACK_FRAMES]);

struct PpRegion {
    uint64_t base;
    uint64_t size;
    uint32_t state;
    uint32_t protection;
    const char* path;  // the mapped file, or "" (valid during the visit)
    bool executable;
};
// Visits every region of the address space from 0 upwards, free gaps
// included; false when the map cannot be read.
using PpRegionVisit = void (*)(const PpRegion& region, void* context);
bool PpVisitMemoryMap(PpRegionVisit visit, void* context);

// The program's file and the address it is loaded at.
void PpGetProgram(char* path, unsigned pathChars, uint64_t* loadAddress);
