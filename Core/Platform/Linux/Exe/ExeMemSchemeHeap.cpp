// The standard heap scheme, over the C library heap. Below the common header
// it keeps:
//   -4      8-bit distance from the raw block to the block address (8 to 23)
//   -8..-5  32-bit requested byte count (the usable size the API reports)
// The raw request is bytes + 24; the block sits at (raw + 23) rounded down to 16.
// Keeping the requested count makes the usable size equal to what was asked,
// so a category's counters return to where they were after a free.

#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "Core/Platform/Linux/Exe/ExeMemScheme.h"

namespace {

constexpr size_t HEAP_OVERHEAD = 24;

uint8_t* Bytes(const void* block) { return static_cast<uint8_t*>(const_cast<void*>(block)); }

unsigned Distance(const void* block) { return Bytes(block)[-4]; }

void StoreCount(void* block, size_t bytes) {
    const uint32_t count = static_cast<uint32_t>(bytes);
    memcpy(Bytes(block) - 8, &count, sizeof(count));
}

bool HeapInit() { return true; }
void HeapShutdown() {}
void HeapWalk(IMemHeapWalker*) {}
unsigned HeapOverhead() { return HEAP_OVERHEAD; }

void* HeapUserFromRaw(void* raw) {
    return reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(raw) + HEAP_OVERHEAD - 1) & ~uintptr_t{15});
}

void* HeapAlloc(size_t bytes) {
    void* raw = malloc(bytes + HEAP_OVERHEAD);
    if (!raw)
        return nullptr;
    void* block = HeapUserFromRaw(raw);
    Bytes(block)[-4] = static_cast<uint8_t>(Bytes(block) - static_cast<uint8_t*>(raw));
    StoreCount(block, bytes);
    return block;
}

void HeapFree(void* block) { free(Bytes(block) - Distance(block)); }

size_t HeapSize(const void* block) {
    uint32_t count;
    memcpy(&count, Bytes(block) - 8, sizeof(count));
    return count;
}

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

constexpr ExeMemScheme s_scheme = {
    "heap",     HeapInit,    HeapShutdown, HeapWalk,   HeapOverhead, HeapAlloc,      HeapFree,
    HeapRealloc, HeapSize,   HeapHeader,   HeapEnd,    HeapRaw,      HeapUserFromRaw,
};

}  // namespace

const ExeMemScheme* ExeMemSchemeGetHeap() { return &s_scheme; }
