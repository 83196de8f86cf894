// The library's private heap and the program's allocator bridge.
//
// The private heap is the C library heap: Linux has no separate process heaps,
// and the C library already ends the process when it finds its heap damaged.

#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/include/CoreMem.h"

namespace {

class CCoreHeapAllocator final : public ICoreAllocator {
public:
    constexpr CCoreHeapAllocator() = default;

    void* Alloc(size_t bytes, bool zeroFill, const char*, unsigned) override {
        return zeroFill ? calloc(1, bytes ? bytes : 1) : malloc(bytes ? bytes : 1);
    }
    void Free(void* block, const char*, unsigned) override { free(block); }
    void* Realloc(void* block, size_t bytes, bool inPlaceOnly, const char*, unsigned) override {
        if (!block)
            return inPlaceOnly ? nullptr : malloc(bytes ? bytes : 1);
        // The C library cannot promise to keep the address, except within the
        // room the block already has.
        if (inPlaceOnly)
            return bytes <= malloc_usable_size(block) ? block : nullptr;
        return realloc(block, bytes ? bytes : 1);
    }
};

class CCorePlatformAllocator final : public ICoreAllocator {
public:
    constexpr CCorePlatformAllocator() = default;

    void* Alloc(size_t bytes, bool zeroFill, const char* sourcePath, unsigned line) override {
        return MemAlloc(1, bytes, 0, zeroFill, sourcePath, line, MemCategoryGetUncategorized());
    }
    void Free(void* block, const char* sourcePath, unsigned line) override { MemFree(block, sourcePath, line); }
    void* Realloc(void* block, size_t bytes, bool inPlaceOnly, const char* sourcePath, unsigned line) override {
        if (!block)
            return inPlaceOnly ? nullptr : Alloc(bytes, false, sourcePath, line);
        if (inPlaceOnly)
            return MemReallocInPlace(block, bytes) ? block : nullptr;
        return MemRealloc(1, block, bytes, sourcePath, line, MemCategoryGetUncategorized());
    }
};

constinit CCoreHeapAllocator s_heap;
constinit CCorePlatformAllocator s_platform;

}  // namespace

ICoreAllocator* CoreHeapAllocatorGet() { return &s_heap; }
ICoreAllocator* CorePlatformAllocatorGet() { return &s_platform; }

void MemSet(void* dst, int value, size_t bytes) { memset(dst, value, bytes); }
