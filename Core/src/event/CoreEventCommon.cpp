// libuv allocates through the support library's allocator.

#include <uv.h>

#include <atomic>
#include <cstdint>

#include "Core/include/CoreMem.h"
#include "Core/src/debug/CoreInt.h"

namespace {

// Kept for the life of the process: libuv may free a block after the library
// has shut down, and must free it where it was allocated.
std::atomic<ICoreAllocator*> s_uvAllocator;

void* UvMalloc(size_t bytes) {
    return s_uvAllocator.load(std::memory_order_seq_cst)->Alloc(bytes, false, __FILE__, __LINE__);
}

void* UvRealloc(void* block, size_t bytes) {
    return s_uvAllocator.load(std::memory_order_seq_cst)->Realloc(block, bytes, false, __FILE__, __LINE__);
}

void UvFree(void* block) { s_uvAllocator.load(std::memory_order_seq_cst)->Free(block, __FILE__, __LINE__); }

}  // namespace

void CoreEventLayerInit(ICoreAllocator* allocator) {
    ICoreAllocator* expected = nullptr;
    if (!s_uvAllocator.compare_exchange_strong(expected, allocator, std::memory_order_seq_cst))
        return;
    uv_replace_allocator(UvMalloc, UvRealloc, CoreEventCalloc, UvFree);
}

void* CoreEventCalloc(size_t count, size_t bytes) {
    // The product must not wrap around into a small block.
    if (bytes && count > SIZE_MAX / bytes)
        return nullptr;
    return s_uvAllocator.load(std::memory_order_seq_cst)->Alloc(count * bytes, true, __FILE__, __LINE__);
}
