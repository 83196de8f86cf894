#pragma once
// The heap blocks of JSON trees: the text of strings and keys, element arrays
// and the dictionaries themselves (their slot tables come from the memory API).
// A tree is made of many small blocks, one per string and key; blocks of up to
// 248 bytes come from per-thread free lists carved from 64 KiB chunks of the
// memory API, larger ones are memory API blocks of their own. Any thread may
// free a block: each carries its size class. Chunks are kept for the process's
// life, so the lists only ever hold the most blocks a thread had at once.

#include "Core/Collections/Allocator.h"

#include <cstddef>

void* JsBlockAlloc(size_t bytes);
void JsBlockFree(void* block);
// Whether the block already has room for `bytes` (then it keeps its address).
bool JsBlockHasRoom(const void* block, size_t bytes);

// Storage policies (Allocator.h) over these blocks for the trees' strings and
// arrays. The memory tag the containers pass is not kept.
template <class T>
class TJsAllocatorBasic : public TAllocatorArrayBasic<T> {
public:
    static T* AllocBlock(uint8_t, unsigned count) { return static_cast<T*>(JsBlockAlloc(size_t{count} * sizeof(T))); }
    static void FreeBlock(T* block) { JsBlockFree(block); }
    static bool ResizeInPlace(T* block, unsigned count) { return JsBlockHasRoom(block, size_t{count} * sizeof(T)); }
};

template <class T>
class TJsAllocatorObject : public TAllocatorArrayObject<T> {
public:
    static_assert(alignof(T) <= 8, "JSON blocks are 8-byte aligned");
    static T* AllocBlock(uint8_t, unsigned count) { return static_cast<T*>(JsBlockAlloc(size_t{count} * sizeof(T))); }
    static void FreeBlock(T* block) { JsBlockFree(block); }
    static bool ResizeInPlace(T* block, unsigned count) { return JsBlockHasRoom(block, size_t{count} * sizeof(T)); }
};
