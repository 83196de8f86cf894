// The performance counters.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Platform.h"

namespace {

// Holds one 32-bit counter per performance id and measures the two virtual memory figures when
// they are asked for. Each counter has a cache line to itself, so threads updating different ones
// do not slow each other down. The update functions and PerfGet check the id first; a bad one
// reads as 0 and its updates are dropped.
struct alignas(64) PerfSlot {
    std::atomic<uint32_t> value;
};

constinit PerfSlot s_perfs[PERF_COUNTERS] = {};

bool Valid(unsigned perf) {
    ASSERTMSG(perf < PERF_COUNTERS, "perf < arrsize(s_perfs)");
    return perf < PERF_COUNTERS;
}

// Rounds to the nearest megabyte by adding half of one: 1.5 MB gives 2, anything less gives 1 or
// 0.
uint32_t Megabytes(uint64_t bytes) { return static_cast<uint32_t>((bytes + 0x80000) / 0x100000); }

// The address space the process may use, and the size of its mappings.
void VirtualMemory(uint64_t* total, uint64_t* used) {
    rlimit limit = {};
    *total = (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) ? limit.rlim_cur
                                                                                   : (uint64_t{1} << 47);
    *used = 0;
    const CFd fd(open("/proc/self/statm", O_RDONLY | O_CLOEXEC));
    if (!fd)
        return;
    char text[64] = {};
    // One byte is held back so the text stays zero-terminated, which ends the digit loop below.
    const ssize_t got = read(fd.Get(), text, sizeof text - 1);
    if (got <= 0)
        return;
    // The first field is the total size in pages: 2560 pages of 4096 bytes come out as 10 MB.
    uint64_t pages = 0;
    for (const char* p = text; *p >= '0' && *p <= '9'; ++p)
        pages = pages * 10 + static_cast<uint64_t>(*p - '0');
    *used = pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace

uint32_t PerfGet(unsigned perf) {
    if (!Valid(perf))
        return 0;
    if (perf == PERF_VIRTUAL_TOTAL_MB || perf == PERF_VIRTUAL_USED_MB) {
        uint64_t total = 0;
        uint64_t used = 0;
        VirtualMemory(&total, &used);
        return Megabytes(perf == PERF_VIRTUAL_TOTAL_MB ? total : used);
    }
    return s_perfs[perf].value.load(std::memory_order_relaxed);
}

void PerfSet(unsigned perf, uint32_t value) {
    if (Valid(perf))
        s_perfs[perf].value.store(value, std::memory_order_seq_cst);
}

void PerfAdd(unsigned perf, uint32_t value) {
    if (Valid(perf))
        s_perfs[perf].value.fetch_add(value, std::memory_order_seq_cst);
}

// Unsigned arithmetic wraps, so taking 1 from 0 leaves 4294967295.
void PerfSubtract(unsigned perf, uint32_t value) {
    if (Valid(perf))
        s_perfs[perf].value.fetch_sub(value, std::memory_order_seq_cst);
}

void PerfIncrement(unsigned perf) { PerfAdd(perf, 1); }

void PerfDecrement(unsigned perf) { PerfSubtract(perf, 1); }
