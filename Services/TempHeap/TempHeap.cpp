// The bump allocator over fixed-size blocks.

#include "Services/TempHeap/TempHeap.h"

#include <bit>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"

static_assert(sizeof(void*) * 2 % 16 == 0, "block data keeps the heap's 16-byte alignment");

CTempHeap::CTempHeap(unsigned blockSize) : CTempHeap(blockSize, 1, MemCategoryGetArray()) {}

CTempHeap::CTempHeap(unsigned blockSize, uint8_t tag, int category)
    : m_blockSize(blockSize), m_tag(tag), m_category(category) {
    ASSERT(blockSize);
}

// The block comes back unlinked; the caller places it in the chain.
CTempHeap::Block* CTempHeap::NewBlock(size_t dataBytes) {
    // Written as a subtraction so that a huge dataBytes can't wrap round and pass.
    ASSERT(dataBytes <= MAX_ALLOC - sizeof(Block));
    auto* block = static_cast<Block*>(MemAlloc(m_tag, sizeof(Block) + dataBytes, 0, false, __FILE__, __LINE__,
                                               m_category));
    block->older = nullptr;
    block->newer = nullptr;
    return block;
}

// Reached for 0 bytes, for a small request the current block can't hold, and for a request of a
// full block or more.
void* CTempHeap::AllocSlow(size_t bytes) {
    if (!bytes)
        return nullptr;
    if (bytes < m_blockSize) {
        // The rest of the old block is given up. With 4096-byte blocks and 100 bytes left, a
        // request for 200 starts a new block and leaves 3896.
        if (bytes > m_left) {
            if (m_current && m_current->newer) {
                m_current = m_current->newer;
            } else {
                Block* block = NewBlock(m_blockSize);
                block->older = m_current;
                if (m_current)
                    m_current->newer = block;
                m_current = block;
            }
            m_left = m_blockSize;
        }
        void* result = Data(m_current) + (m_blockSize - m_left);
        m_left -= bytes;
        return result;
    }

    // A block of its own, kept on the older side so the current block stays usable.
    Block* block = NewBlock(bytes);
    if (m_current) {
        block->older = m_current->older;
        block->newer = m_current;
        if (m_current->older)
            m_current->older->newer = block;
        m_current->older = block;
    } else {
        // With no left bytes, the next small request opens a regular block instead of carving from
        // this one.
        m_current = block;
        m_left = 0;
    }
    return Data(block);
}

void* CTempHeap::AllocAligned(size_t bytes, unsigned align) {
    ASSERT(align <= MAX_ALIGN);
    ASSERT(std::has_single_bit(align));
    // A small request that fits behind the aligned first free byte takes it.
    if (m_current && bytes < m_blockSize) {
        const uintptr_t end = reinterpret_cast<uintptr_t>(Data(m_current)) + m_blockSize;
        const uintptr_t first = end - m_left;
        const uintptr_t aligned = (first + align - 1) & ~uintptr_t{align - 1};
        // The first test keeps end - aligned from wrapping when rounding passes the end. With end
        // at 8192, 100 bytes left and align 64, first is 8092 and aligned 8128, so up to 64 bytes
        // fit.
        if (aligned <= end && end - aligned >= bytes) {
            m_left = end - aligned;
            return Alloc(bytes);
        }
    }
    // The extra align bytes cover the rounding, which moves raw by at most align - 1. They can
    // also lift the request to a block of its own.
    auto* raw = static_cast<unsigned char*>(Alloc(bytes + align));
    const uintptr_t address = reinterpret_cast<uintptr_t>(raw);
    return raw + (((address + align - 1) & ~uintptr_t{align - 1}) - address);
}

void* CTempHeap::AllocZero(size_t bytes) {
    void* result = Alloc(bytes);
    if (result)
        MemClear(result, bytes);
    return result;
}

void CTempHeap::FreeAll() {
    // Moves to the newest end first, then frees towards the older side, where the large blocks
    // were linked too.
    Block* block = m_current;
    while (block && block->newer)
        block = block->newer;
    while (block) {
        Block* older = block->older;
        MemFree(block, __FILE__, __LINE__);
        block = older;
    }
    m_current = nullptr;
    // Zero sends the next Alloc to AllocSlow, so the null m_current is never carved from.
    m_left = 0;
}
