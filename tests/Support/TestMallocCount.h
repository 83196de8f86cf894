#pragma once
// Counts the calling thread's heap allocations, to show that a path allocates
// nothing. Replaces malloc, calloc and realloc of the whole program with
// forwarders to the C library's own, so include it in exactly one source file
// of a test or benchmark program. Under a sanitizer, which owns the heap
// functions itself, nothing is replaced and no count is available.

#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_MEMORY__)
#define VL_TEST_MALLOC_COUNT 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VL_TEST_MALLOC_COUNT 0
#endif
#endif
#ifndef VL_TEST_MALLOC_COUNT
#define VL_TEST_MALLOC_COUNT 1
#endif

namespace TestMallocDetail {
constinit inline thread_local uint64_t t_allocations = 0;
}

#if VL_TEST_MALLOC_COUNT
extern "C" {
void* __libc_malloc(size_t bytes);
void* __libc_calloc(size_t count, size_t bytes);
void* __libc_realloc(void* block, size_t bytes);

void* malloc(size_t bytes) {
    ++TestMallocDetail::t_allocations;
    return __libc_malloc(bytes);
}

void* calloc(size_t count, size_t bytes) {
    ++TestMallocDetail::t_allocations;
    return __libc_calloc(count, bytes);
}

void* realloc(void* block, size_t bytes) {
    ++TestMallocDetail::t_allocations;
    return __libc_realloc(block, bytes);
}
}
#endif

inline bool TestMallocCountAvailable() { return VL_TEST_MALLOC_COUNT; }
// Allocations made by the calling thread so far.
inline uint64_t TestMallocCount() { return TestMallocDetail::t_allocations; }
