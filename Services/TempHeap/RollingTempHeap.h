#pragma once
// CRollingTempHeap: a thread-safe bump allocator whose allocations may be
// freed one by one. Requests below 4096 bytes share 4096-byte blocks; each
// block counts its live allocations and goes back to the heap when the last
// one is freed (the current block is rewound and kept instead). Larger
// requests get a block of their own.

#include <cstddef>
#include <cstdint>

#include "Core/Collections/Hash.h"
#include "Core/Platform/Common/Sync.h"

constexpr unsigned ROLLING_TEMP_MAX_ALIGN_ALLOC = 128;

class CRollingTempHeap {
public:
    static constexpr unsigned BLOCK_SIZE = 4096;

    CRollingTempHeap(uint8_t tag, int category);
    CRollingTempHeap(const CRollingTempHeap&) = delete;
    CRollingTempHeap& operator=(const CRollingTempHeap&) = delete;
    // Frees every block, live allocations or not.
    ~CRollingTempHeap();

    void* Alloc(size_t bytes);
    // align: a power of two up to ROLLING_TEMP_MAX_ALIGN_ALLOC.
    void* AllocAligned(size_t bytes, unsigned align);
    // p must come from Alloc or AllocAligned of this heap.
    void Free(void* p);
    // A copy of the text with its terminator.
    char16_t* StrDup(const char16_t* text);

    // Blocks held (for tests and statistics).
    unsigned BlockCount();

private:
    struct Block;
    struct PageKey {
        static uint32_t Hash(uintptr_t page) { return HashDword(static_cast<uint32_t>(page)); }
        static bool Equal(uintptr_t a, uintptr_t b) { return a == b; }
    };

    Block* NewBlock(size_t dataBytes);
    void FreeBlock(Block* block);
    Block* FindBlock(uintptr_t address);
    void* AllocLocked(size_t bytes);
    Block*& RecentSlot(uintptr_t page) { return m_recent[page & (RECENT_SLOTS - 1)]; }

    // Blocks by the low bits of their key page, the newest of each: a free
    // finds its block here in one or two reads before it walks the index.
    static constexpr unsigned RECENT_SLOTS = 256;

    uint8_t m_tag;
    int m_category;
    Block* m_current = nullptr;
    CCriticalSection m_lock;
    THash<Block, uintptr_t, PageKey> m_index;
    Block* m_recent[RECENT_SLOTS] = {};
};
