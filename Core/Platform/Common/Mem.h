#pragma once
// The memory API: every heap block of the program comes from here and is charged
// to a memory category (MemCategory.h) with interlocked per-category counters.
// Blocks are 16-byte aligned; a failed allocation is the fatal "Out of Memory"
// report, so callers never test for null.

#include <cstddef>
#include <cstdint>

constexpr size_t MAX_ALLOC = 0x7fffffff;
constexpr int MEM_CATEGORY_INVALID = -1;

void* MemAlloc(uint8_t tag, size_t bytes, unsigned alignment, bool zero, const char* file, unsigned line,
               int category, unsigned reserved = 0);
void MemFree(void* block, const char* file, unsigned line);
void* MemRealloc(uint8_t tag, void* block, size_t bytes, const char* file, unsigned line, int category,
                 unsigned reserved = 0);
bool MemReallocInPlace(void* block, size_t bytes);
size_t MemSize(const void* block);

// Convenience forms that pass the caller's source place and tag 1.
#define MEM_ALLOC(bytes, category) MemAlloc(1, (bytes), 0, false, __FILE__, __LINE__, (category))
#define MEM_ALLOC_ZERO(bytes, category) MemAlloc(1, (bytes), 0, true, __FILE__, __LINE__, (category))
#define MEM_REALLOC(block, bytes, category) MemRealloc(1, (block), (bytes), __FILE__, __LINE__, (category))
#define MEM_FREE(block) MemFree((block), __FILE__, __LINE__)
