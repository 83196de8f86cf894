#pragma once
// The heap blocks of JSON trees: the text of strings and keys, element arrays,
// the dictionaries themselves and their slot tables. A tree is made of many
// small blocks, one per string and key; blocks of up to 1,280 bytes come from
// per-thread free lists carved from 64 KiB chunks of the memory API, larger
// ones are memory API blocks of their own. Any thread may free a block: each
// carries its size class. Chunks are kept for the process's life, so the lists
// only ever hold the most blocks a thread had at once.

#include "Core/Collections/Allocator.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

void* JsBlockAlloc(size_t bytes);
void JsBlockFree(void* block);
// Whether the block already has room for `bytes` (then it keeps its address).
bool JsBlockHasRoom(const void* block, size_t bytes);

// ---- Inside the blocks: the fast paths, inline because a tree takes and
// gives back a block per string and key ----

// Each block begins with this header; the caller's bytes follow it.
struct JsBlockHeader {
    uint32_t sizeClass;  // JS_BLOCK_CLASSES: a memory API block of its own
    uint32_t unused;
};
static_assert(sizeof(JsBlockHeader) == 8);

// Classes of whole blocks, header included: 16, 32, 64, 128 and 256 bytes,
// then 640 and 1,280, which hold the slot tables of a dictionary of 8 and of
// 16 slots (JsValue.h) with little to spare.
constexpr unsigned JS_BLOCK_CLASSES = 7;
constexpr unsigned JS_BLOCK_POWER_CLASSES = 5;
constexpr size_t JS_BLOCK_SMALLEST = 16;
constexpr size_t JsClassBytes(unsigned sizeClass) {
    return sizeClass < JS_BLOCK_POWER_CLASSES ? JS_BLOCK_SMALLEST << sizeClass : size_t{640} << (sizeClass - 5);
}
constexpr size_t JS_BLOCK_LARGEST = JsClassBytes(JS_BLOCK_CLASSES - 1);

struct JsFreeBlock {
    JsFreeBlock* next;
};
struct JsBlockLists {
    JsFreeBlock* free[JS_BLOCK_CLASSES];
};
extern constinit thread_local JsBlockLists t_jsBlockLists;

// The smallest class whose blocks hold `whole` bytes (at most JS_BLOCK_LARGEST).
inline unsigned JsClassFor(size_t whole) {
    if (whole > JsClassBytes(JS_BLOCK_POWER_CLASSES - 1))
        return whole <= JsClassBytes(JS_BLOCK_POWER_CLASSES) ? JS_BLOCK_POWER_CLASSES : JS_BLOCK_POWER_CLASSES + 1;
    return whole <= JS_BLOCK_SMALLEST ? 0 : static_cast<unsigned>(std::bit_width(whole - 1)) - 4;
}

// A block from the thread's list of its class, or null when that list is
// empty or the block is too large for a class.
inline void* JsBlockAllocQuick(size_t bytes) {
    const size_t whole = bytes + sizeof(JsBlockHeader);
    if (whole > JS_BLOCK_LARGEST)
        return nullptr;
    const unsigned sizeClass = JsClassFor(whole);
    JsFreeBlock* block = t_jsBlockLists.free[sizeClass];
    if (!block)
        return nullptr;
    t_jsBlockLists.free[sizeClass] = block->next;
    auto* header = reinterpret_cast<JsBlockHeader*>(block);
    header->sizeClass = sizeClass;
    return header + 1;
}

inline void* JsBlockTake(size_t bytes) {
    void* block = JsBlockAllocQuick(bytes);
    return block ? block : JsBlockAlloc(bytes);
}

inline void JsBlockGive(void* block) {
    if (!block)
        return;
    auto* header = static_cast<JsBlockHeader*>(block) - 1;
    const uint32_t sizeClass = header->sizeClass;
    if (sizeClass >= JS_BLOCK_CLASSES) {
        JsBlockFree(block);
        return;
    }
    auto* node = reinterpret_cast<JsFreeBlock*>(header);
    node->next = t_jsBlockLists.free[sizeClass];
    t_jsBlockLists.free[sizeClass] = node;
}

// Storage policies (Allocator.h) over these blocks for the trees' strings and
// arrays. The memory tag the containers pass is not kept.
template <class T>
class TJsAllocatorBasic : public TAllocatorArrayBasic<T> {
public:
    static T* AllocBlock(uint8_t, unsigned count) { return static_cast<T*>(JsBlockTake(size_t{count} * sizeof(T))); }
    static void FreeBlock(T* block) { JsBlockGive(block); }
    static bool ResizeInPlace(T* block, unsigned count) { return JsBlockHasRoom(block, size_t{count} * sizeof(T)); }
};

template <class T>
class TJsAllocatorObject : public TAllocatorArrayObject<T> {
public:
    static_assert(alignof(T) <= 8, "JSON blocks are 8-byte aligned");
    static T* AllocBlock(uint8_t, unsigned count) { return static_cast<T*>(JsBlockTake(size_t{count} * sizeof(T))); }
    static void FreeBlock(T* block) { JsBlockGive(block); }
    static bool ResizeInPlace(T* block, unsigned count) { return JsBlockHasRoom(block, size_t{count} * sizeof(T)); }
    // The trees' values hold their payload through pointers to blocks of its
    // own and nothing points into a value, so a grown array moves them as bytes.
    static void Relocate(T* dst, T* src, unsigned count) {
        if (count)
            std::memcpy(static_cast<void*>(dst), static_cast<const void*>(src), size_t{count} * sizeof(T));
    }
};
