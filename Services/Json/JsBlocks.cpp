/*
 * Serves small blocks from per-thread lists, one per size class, and passes larger requests to the
 * memory API. An allocation pops the head of its class's list, and an empty list is first refilled
 * by carving up a new chunk. A free finds the class in the header just before the caller's bytes
 * and pushes the block onto the freeing thread's list, whichever thread allocated it. The lists
 * are thread-local and need no lock; the chain of chunks is shared and changed atomically.
 */
#include "Services/Json/JsBlocks.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"

#include <atomic>
#include <cstdint>

namespace {

constexpr size_t JS_CHUNK_BYTES = 65536;

struct JsChunk {
    JsChunk* next;  // every chunk of the process, newest first
};

// Chunks are never freed: a block may be freed on any thread, into that
// thread's lists. The chain keeps them reachable for leak checkers too.
constinit std::atomic<JsChunk*> s_chunks{nullptr};

// A chunk's blocks onto the thread's list of the class, lowest address first out.
void JsGrow(unsigned sizeClass) {
    auto* chunk = static_cast<JsChunk*>(
        MemAlloc(1, JS_CHUNK_BYTES, 0, false, __FILE__, __LINE__, MemCategoryGetUncategorized()));
    chunk->next = s_chunks.load(std::memory_order_relaxed);
    // A failed swap reloads the current head into chunk->next, so the retry needs no body.
    while (!s_chunks.compare_exchange_weak(chunk->next, chunk, std::memory_order_release, std::memory_order_relaxed)) {
    }
    const size_t blockBytes = JsClassBytes(sizeClass);
    // The first 16 bytes hold the chunk's link, leaving 65,520: room for 4,095 blocks of 16 bytes
    // or 51 of 1,280, with the remainder unused.
    auto* first = reinterpret_cast<unsigned char*>(chunk) + JS_BLOCK_SMALLEST;
    const size_t count = (JS_CHUNK_BYTES - JS_BLOCK_SMALLEST) / blockBytes;
    JsFreeBlock*& list = t_jsBlockLists.free[sizeClass];
    for (size_t i = count; i-- > 0;) {
        auto* block = reinterpret_cast<JsFreeBlock*>(first + i * blockBytes);
        block->next = list;
        list = block;
    }
}

JsBlockHeader* JsHeaderOf(const void* block) {
    return reinterpret_cast<JsBlockHeader*>(static_cast<unsigned char*>(const_cast<void*>(block)) -
                                            sizeof(JsBlockHeader));
}

}  // namespace

constinit thread_local JsBlockLists t_jsBlockLists = {};

void* JsBlockAlloc(size_t bytes) {
    const size_t whole = bytes + sizeof(JsBlockHeader);
    JsBlockHeader* header;
    if (whole > JS_BLOCK_LARGEST) {
        header = static_cast<JsBlockHeader*>(
            MemAlloc(1, whole, 0, false, __FILE__, __LINE__, MemCategoryGetUncategorized()));
        header->sizeClass = JS_BLOCK_CLASSES;
    } else {
        const unsigned sizeClass = JsClassFor(whole);
        JsFreeBlock*& list = t_jsBlockLists.free[sizeClass];
        if (!list)
            JsGrow(sizeClass);
        // The reference still names the thread's slot, so it sees the blocks JsGrow has just
        // pushed.
        JsFreeBlock* block = list;
        list = block->next;
        header = reinterpret_cast<JsBlockHeader*>(block);
        // While the block was free its link overlaid the header, so the class must be written
        // again.
        header->sizeClass = sizeClass;
    }
    return header + 1;
}

void JsBlockFree(void* block) {
    if (!block)
        return;
    JsBlockHeader* header = JsHeaderOf(block);
    const uint32_t sizeClass = header->sizeClass;
    ASSERT(sizeClass <= JS_BLOCK_CLASSES);
    if (sizeClass >= JS_BLOCK_CLASSES) {
        MemFree(header, __FILE__, __LINE__);
        return;
    }
    auto* node = reinterpret_cast<JsFreeBlock*>(header);
    node->next = t_jsBlockLists.free[sizeClass];
    t_jsBlockLists.free[sizeClass] = node;
}

// The header counts too: a 32-byte block has room for 24 bytes but not 25. The block must not be
// null.
bool JsBlockHasRoom(const void* block, size_t bytes) {
    const uint32_t sizeClass = JsHeaderOf(block)->sizeClass;
    if (sizeClass == JS_BLOCK_CLASSES)
        return MemReallocInPlace(JsHeaderOf(block), bytes + sizeof(JsBlockHeader));
    return bytes + sizeof(JsBlockHeader) <= JsClassBytes(sizeClass);
}
