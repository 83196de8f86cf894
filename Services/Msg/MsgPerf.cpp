// The traffic counters and their 512 ms rate buckets.

#include "Services/Msg/MsgPerf.h"

#include <atomic>

#include "Core/Basics/Assert.h"
#include "Core/Common/Prop.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/Time.h"

namespace {

// Rounds a millisecond time down to the start of its bucket: 1300 becomes 1024.
constexpr uint32_t BUCKET_MASK = ~uint32_t{511};
constexpr uint32_t RATE_HORIZON_MS = 4096;

// time is the start of a bucket. total is the running sum up to that bucket's end, not the
// bucket's own bytes, so subtracting two slots gives the traffic between them.
struct RateSlot {
    std::atomic<uint32_t> time{0};
    std::atomic<uint32_t> total{0};
};

struct RateTable {
    std::atomic<unsigned> current{0};
    RateSlot slots[MSG_PERF_SLOTS];
};

// Guards the step to a new bucket and the rate reads, for all counters; adds within the current
// bucket do without it.
constinit CCriticalSection s_lock;
constinit RateTable s_tables[MSG_PERF_COUNTERS];
constinit std::atomic<uint32_t> s_bytesTotal[MSG_PERF_COUNTERS];

constexpr unsigned arrsize(const RateTable (&)[MSG_PERF_COUNTERS]) { return MSG_PERF_COUNTERS; }
constexpr unsigned arrsize(const std::atomic<uint32_t> (&)[MSG_PERF_COUNTERS]) { return MSG_PERF_COUNTERS; }

}  // namespace

// Tests the whole flags word, so any set bit stops counting. MsgPerfAdd does not ask this itself.
bool MsgPerfEnabled() { return PropContextGetSafe()->flags == 0; }

void MsgPerfAdd(unsigned counter, uint32_t bytes) {
    ASSERT(counter < arrsize(s_tables));
    ASSERT(counter < arrsize(s_bytesTotal));
    if (counter >= MSG_PERF_COUNTERS)
        return;
    RateTable& table = s_tables[counter];
    const uint32_t t = TimeGetMs() & BUCKET_MASK;
    RateSlot& slot = table.slots[table.current.load(std::memory_order_acquire)];
    if (slot.time.load(std::memory_order_acquire) == t) {
        slot.total.fetch_add(bytes, std::memory_order_relaxed);
    } else {
        CCriticalSectionScope scope(s_lock);
        const unsigned current = table.current.load(std::memory_order_relaxed);
        // Tested again under the lock: another thread may have opened this bucket meanwhile, and a
        // second step would spend two slots on one time.
        if (table.slots[current].time.load(std::memory_order_relaxed) != t) {
            const unsigned next = (current + 1) % MSG_PERF_SLOTS;
            RateSlot& fresh = table.slots[next];
            // The running sum is carried over before the time and the index are published, so a
            // thread that sees the new slot adds on top of the old sum.
            fresh.total.exchange(table.slots[current].total.load(std::memory_order_relaxed));
            fresh.time.store(t, std::memory_order_release);
            table.current.store(next, std::memory_order_release);
        }
        table.slots[table.current.load(std::memory_order_relaxed)].total.fetch_add(bytes,
                                                                                  std::memory_order_relaxed);
    }
    s_bytesTotal[counter].fetch_add(bytes, std::memory_order_relaxed);
}

uint32_t MsgPerfGetRate(unsigned counter) {
    ASSERT(counter < arrsize(s_tables));
    if (counter >= MSG_PERF_COUNTERS)
        return 0;
    RateTable& table = s_tables[counter];
    CCriticalSectionScope scope(s_lock);
    const uint32_t now = TimeGetMs() & BUCKET_MASK;
    const unsigned current = table.current.load(std::memory_order_relaxed);
    // From the oldest slot towards the newest: the first within the horizon.
    for (unsigned step = 1; step <= MSG_PERF_SLOTS; ++step) {
        const unsigned index = (current + step) % MSG_PERF_SLOTS;
        if (index == current)
            return 0;
        const RateSlot& slot = table.slots[index];
        const uint32_t time = slot.time.load(std::memory_order_relaxed);
        if (now - time > RATE_HORIZON_MS)
            continue;
        if (time == now)
            return 0;
        // Subtracting in 32 bits keeps the difference right when the sum has wrapped; 64 bits then
        // hold the product with 1000. With 3000 in the slot of time 1024 and 7096 in the current
        // one, at 3072 the rate is 4096 * 1000 / 2048 = 2000.
        const uint64_t bytes =
            table.slots[current].total.load(std::memory_order_relaxed) - slot.total.load(std::memory_order_relaxed);
        return static_cast<uint32_t>(bytes * 1000 / (now - time));
    }
    return 0;
}

uint32_t MsgPerfGetTotal(unsigned counter) {
    ASSERT(counter < arrsize(s_bytesTotal));
    return counter < MSG_PERF_COUNTERS ? s_bytesTotal[counter].load(std::memory_order_relaxed) : 0;
}
