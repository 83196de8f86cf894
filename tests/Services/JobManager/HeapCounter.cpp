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
uint64_t s_threads[HEAP_COUNTER_THREADS];
unsigned s_threadCount = 0;

void Count() {
    if (!s_counting.load(std::memory_order_acquire))
        return;
    const uint64_t self = LnxFutex::CurrentThreadId();
    for (unsigned i = 0; i < s_threadCount; ++i) {
        if (s_threads[i] == self) {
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
    s_threadCount = count < HEAP_COUNTER_THREADS ? count : HEAP_COUNTER_THREADS;
    for (unsigned i = 0; i < s_threadCount; ++i)
        s_threads[i] = threadIds[i];
    s_count.store(0);
    s_counting.store(true, std::memory_order_release);
}

uint64_t HeapCounterStop() {
    s_counting.store(false);
    return s_count.load();
}
