// The rolling heap's blocks and their index by the page of their data start.

#include "Services/TempHeap/RollingTempHeap.h"

#include <bit>
#include <cstddef>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Mem.h"

namespace {

constexpr unsigned PAGE_SHIFT = 12;
constexpr unsigned INDEX_SLOTS = 4096;

}  // namespace

struct CRollingTempHeap::Block {
    unsigned char* start;
    unsigned char* end;
    uintptr_t zero;
    unsigned count;  // live allocations
    size_t left;     // bytes left after the last allocation
    THashLink<Block> link;

    // Every block's data starts in a page of its own: blocks are larger than
    // a page, so no two starts share one.
    uintptr_t GetKey() const { return reinterpret_cast<uintptr_t>(start) >> PAGE_SHIFT; }
};

CRollingTempHeap::CRollingTempHeap(uint8_t tag, int category) : m_tag(tag), m_category(category) {
    m_index.Setup(INDEX_SLOTS, static_cast<int>(offsetof(Block, link)));
}

CRollingTempHeap::~CRollingTempHeap() {
    CCriticalSectionScope scope(m_lock);
    while (Block* block = m_index.Head())
        FreeBlock(block);
    m_current = nullptr;
    m_index.Clear();
}

CRollingTempHeap::Block* CRollingTempHeap::NewBlock(size_t dataBytes) {
    ASSERT(dataBytes <= MAX_ALLOC - sizeof(Block));
    auto* block = static_cast<Block*>(MemAlloc(m_tag, sizeof(Block) + dataBytes, 0, false, __FILE__, __LINE__,
                                               m_category));
    new (block) Block();
    block->start = reinterpret_cast<unsigned char*>(block + 1);
    block->end = block->start + dataBytes;
    m_index.Add(block);
    RecentSlot(block->GetKey()) = block;
    return block;
}

void CRollingTempHeap::FreeBlock(Block* block) {
    Block*& recent = RecentSlot(block->GetKey());
    if (recent == block)
        recent = nullptr;
    m_index.Remove(block);
    block->~Block();
    MemFree(block, __FILE__, __LINE__);
}

void* CRollingTempHeap::AllocLocked(size_t bytes) {
    if (bytes < BLOCK_SIZE) {
        if (!m_current || bytes > m_current->left) {
            m_current = NewBlock(BLOCK_SIZE);
            m_current->left = BLOCK_SIZE;
        }
        void* result = m_current->end - m_current->left;
        m_current->left -= bytes;
        ++m_current->count;
        return result;
    }
    Block* block = NewBlock(bytes);
    block->count = 1;
    return block->start;
}

void* CRollingTempHeap::Alloc(size_t bytes) {
    CCriticalSectionScope scope(m_lock);
    return AllocLocked(bytes);
}

void* CRollingTempHeap::AllocAligned(size_t bytes, unsigned align) {
    ASSERT(align <= ROLLING_TEMP_MAX_ALIGN_ALLOC);
    ASSERT(std::has_single_bit(align));
    auto* raw = static_cast<unsigned char*>(Alloc(bytes + align - 1));
    const uintptr_t address = reinterpret_cast<uintptr_t>(raw);
    return raw + (((address + align - 1) & ~uintptr_t{align - 1}) - address);
}

// A pointer lies at most a page past its block's data start (aligned requests
// round up by less than that), or anywhere inside a block of its own, whose
// start is the pointer itself rounded down by less than the alignment. Block
// data ranges do not overlap, so the one block that holds the address is the
// answer wherever it is found.
CRollingTempHeap::Block* CRollingTempHeap::FindBlock(uintptr_t address) {
    const uintptr_t addressPage = address >> PAGE_SHIFT;
    for (uintptr_t page : {addressPage, addressPage - 1}) {
        Block* block = RecentSlot(page);
        if (block && reinterpret_cast<uintptr_t>(block->start) <= address &&
            address <= reinterpret_cast<uintptr_t>(block->end))
            return block;
    }
    for (uintptr_t probe : {address, address - BLOCK_SIZE}) {
        const uintptr_t page = probe >> PAGE_SHIFT;
        Block* block = m_index.Find(PageKey::Hash(page), page);
        if (block && reinterpret_cast<uintptr_t>(block->start) <= address &&
            address <= reinterpret_cast<uintptr_t>(block->end))
            return block;
    }
    return nullptr;
}

void CRollingTempHeap::Free(void* p) {
    CCriticalSectionScope scope(m_lock);
    Block* block = FindBlock(reinterpret_cast<uintptr_t>(p));
    ASSERT(block);
    ASSERT(block->count);
    if (--block->count)
        return;
    if (block == m_current)
        block->left = static_cast<size_t>(block->end - block->start);
    else
        FreeBlock(block);
}

char16_t* CRollingTempHeap::StrDup(const char16_t* text) {
    const size_t bytes = (size_t{StrLen(text)} + 1) * sizeof(char16_t);
    auto* copy = static_cast<char16_t*>(Alloc(bytes));
    MemCopy(copy, text, bytes);
    return copy;
}

unsigned CRollingTempHeap::BlockCount() {
    CCriticalSectionScope scope(m_lock);
    return m_index.Count();
}
