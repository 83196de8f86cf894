// The standard heap scheme's table, over the block operations of
// ExeMemSchemeHeap.h.

#include <malloc.h>

#include "Core/Platform/Linux/Exe/ExeMemScheme.h"
#include "Core/Platform/Linux/Exe/ExeMemSchemeHeap.h"

using namespace ExeMemHeap;

namespace {

bool HeapInit() { return true; }
void HeapShutdown() {}
void HeapWalk(IMemHeapWalker*) {}
unsigned HeapOverhead() { return OVERHEAD; }
void* HeapUserFromRaw(void* raw) { return UserFromRaw(raw); }
void* HeapAlloc(size_t bytes) { return Alloc(bytes); }
void HeapFree(void* block) { Free(block); }
size_t HeapSize(const void* block) { return Size(block); }

void* HeapRealloc(void* block, size_t bytes, bool inPlaceOnly) {
    // The C library cannot resize in place; a block that already has the room
    // (the allocator rounded the request up) grows without moving.
    void* raw = Bytes(block) - Distance(block);
    if (malloc_usable_size(raw) >= Distance(block) + bytes) {
        StoreCount(block, bytes);
        return block;
    }
    return inPlaceOnly ? nullptr : ExeMemSchemeMoveBlock(ExeMemSchemeGetHeap(), block, bytes);
}

uint8_t* HeapHeader(void* block) { return Bytes(block) - 3; }
uint8_t* HeapEnd(void* block) { return Bytes(block) + HeapSize(block); }

void* HeapRaw(void* block, size_t* extent) {
    if (extent)
        *extent = Distance(block) + HeapSize(block);
    return Bytes(block) - Distance(block);
}

}  // namespace

constexpr ExeMemScheme EXE_MEM_SCHEME_HEAP_OPS = {
    "heap",     HeapInit,    HeapShutdown, HeapWalk,   HeapOverhead, HeapAlloc,      HeapFree,
    HeapRealloc, HeapSize,   HeapHeader,   HeapEnd,    HeapRaw,      HeapUserFromRaw,
};
