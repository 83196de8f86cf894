/*
 * Each wrapped allocation call passes through Count, which looks the calling thread's id up in a
 * fixed table, and then goes on to the real allocator. HeapCounterStart fills the table before it
 * raises the flag, and HeapCounterStop lowers the flag before it reads the total. The shared state
 * is atomic because unwatched threads run the same check.
 */
#include "tests/Services/JobManager/HeapCounter.h"

#include <atomic>
#include <cstddef>

#include "Core/Platform/Linux/Common/LnxFutex.h"

extern "C" {
void* __real_malloc(size_t bytes);
void* __real_calloc(size_t count, size_t bytes);
void* __real_realloc(void* block, size_t bytes);
int __real_posix_memalign(void** out, size_t alignment, size_t bytes);
}

namespace {

std::atomic<bool> s_counting{false};
std::atomic<uint64_t> s_count{0};
// Read by every allocating thread, possibly while a new count starts.
std::atomic<uint64_t> s_threads[HEAP_COUNTER_THREADS];
std::atomic<unsigned> s_threadCount{0};

void Count() {
    // The acquire pairs with the release store in HeapCounterStart: a thread that sees true also
    // sees the ids and their number stored before it.
    if (!s_counting.load(std::memory_order_acquire))
        return;
    const uint64_t self = LnxFutex::CurrentThreadId();
    const unsigned count = s_threadCount.load(std::memory_order_relaxed);
    for (unsigned i = 0; i < count; ++i) {
        if (s_threads[i].load(std::memory_order_relaxed) == self) {
            s_count.fetch_add(1, std::memory_order_relaxed);
            return;
        }
    }
}

}  // namespace

extern "C" {
void* __wrap_malloc(size_t bytes) {
    Count();
    return __real_malloc(bytes);
}
void* __wrap_calloc(size_t count, size_t bytes) {
    Count();
    return __real_calloc(count, bytes);
}
void* __wrap_realloc(void* block, size_t bytes) {
    Count();
    return __real_realloc(block, bytes);
}
int __wrap_posix_memalign(void** out, size_t alignment, size_t bytes) {
    Count();
    return __real_posix_memalign(out, alignment, bytes);
}
}

void HeapCounterStart(const uint64_t* threadIds, unsigned count) {
    // Ids beyond the 64 slots are dropped: of 70 passed, the last 6 go uncounted.
    const unsigned watched = count < HEAP_COUNTER_THREADS ? count : HEAP_COUNTER_THREADS;
    for (unsigned i = 0; i < watched; ++i)
        s_threads[i].store(threadIds[i], std::memory_order_relaxed);
    s_threadCount.store(watched, std::memory_order_relaxed);
    s_count.store(0);
    s_counting.store(true, std::memory_order_release);
}

uint64_t HeapCounterStop() {
    s_counting.store(false);
    return s_count.load();
}
