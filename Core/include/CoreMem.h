#pragma once
// The support library's allocator interface, its private heap, its block
// pools and the small byte and bit routines the whole program uses.

#include <cstddef>
#include <cstdint>

#include "Core/Platform/Common/Mem.h"

class ICoreAllocator {
public:
    // Null when the memory cannot be had.
    virtual void* Alloc(size_t bytes, bool zeroFill, const char* sourcePath, unsigned line) = 0;
    // Null is allowed.
    virtual void Free(void* block, const char* sourcePath, unsigned line) = 0;
    // Null allocates, unless inPlaceOnly; with inPlaceOnly the block keeps its
    // address or null is answered and the block is left as it was.
    virtual void* Realloc(void* block, size_t bytes, bool inPlaceOnly, const char* sourcePath, unsigned line) = 0;

protected:
    ~ICoreAllocator() = default;
};

// The library's active allocator: the one given to CoreInit, or the private
// heap. Null before CoreInit and after CoreShutdown.
ICoreAllocator* CoreAllocatorGet();
// The private heap's allocator, usable whether or not the library runs.
ICoreAllocator* CoreHeapAllocatorGet();
// The program's allocator bridge: the memory API in the category "Uncategorized".
ICoreAllocator* CorePlatformAllocatorGet();

#define CORE_ALLOC(bytes) CoreAllocatorGet()->Alloc((bytes), false, __FILE__, __LINE__)
#define CORE_ALLOC_ZERO(bytes) CoreAllocatorGet()->Alloc((bytes), true, __FILE__, __LINE__)
#define CORE_FREE(block) CoreAllocatorGet()->Free((block), __FILE__, __LINE__)

// Block pools: blocks of 16 to 1024 bytes (powers of two), carved from chunks
// of max(4, 256 / size) blocks taken from the active allocator. Null for a size
// above 1024 or when no chunk can be had.
constexpr unsigned CORE_BLOCK_POOLS = 7;
constexpr size_t CORE_BLOCK_MAX_BYTES = 1024;
void* CoreBlockAlloc(size_t bytes);
void CoreBlockFree(void* block, size_t bytes);
// The pools' chunk count, for tests and statistics.
unsigned CoreBlockGetChunkCount(unsigned pool);
// Set-up and tear-down, run by CoreInit and CoreShutdown.
void CoreBlockPoolsInit();
void CoreBlockPoolsShutdown();

// The ranges of MemMove may overlap.
inline void MemMove(void* dst, const void* src, size_t bytes) { MemCopy(dst, src, bytes); }
void MemSet(void* dst, int value, size_t bytes);
inline void MemZero(void* dst, size_t bytes) { MemClear(dst, bytes); }

// The index of the highest set bit; 0 for 0.
constexpr unsigned MathHighBitPos(uint32_t value) { return value ? 31u - static_cast<unsigned>(__builtin_clz(value)) : 0u; }
