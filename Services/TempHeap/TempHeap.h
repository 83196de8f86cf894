#pragma once
// CTempHeap: a bump allocator for short-lived data that is released all at
// once. Small requests are carved from blocks of a fixed size (4096 bytes
// unless the owner picks another); a request of a block or more gets a block
// of its own. There is no single free, and no lock: one owner at a time.

#include <cstddef>
#include <cstdint>

class CTempHeap {
public:
    static constexpr unsigned DEFAULT_BLOCK_SIZE = 4096;
    static constexpr unsigned MAX_ALIGN = 128;

    CTempHeap(uint8_t tag, int category) : CTempHeap(DEFAULT_BLOCK_SIZE, tag, category) {}
    // Memory tag 1 in the "Array" category.
    explicit CTempHeap(unsigned blockSize);
    CTempHeap(unsigned blockSize, uint8_t tag, int category);
    CTempHeap(const CTempHeap&) = delete;
    CTempHeap& operator=(const CTempHeap&) = delete;
    ~CTempHeap() { FreeAll(); }

    // Null for 0 bytes. No alignment is added to small requests.
    void* Alloc(size_t bytes) {
        // The common case, inline: the request fits the current block. One
        // compare also sends 0 bytes (which wraps round) to the slow path.
        if (bytes - 1 < m_left && bytes < m_blockSize) [[likely]] {
            void* result = Data(m_current) + (m_blockSize - m_left);
            m_left -= bytes;
            return result;
        }
        return AllocSlow(bytes);
    }
    // align: a power of two up to MAX_ALIGN.
    void* AllocAligned(size_t bytes, unsigned align);
    void* AllocZero(size_t bytes);
    // Frees every block; the heap is empty and reusable afterwards.
    void FreeAll();

    unsigned BlockSize() const { return m_blockSize; }

private:
    struct Block {
        Block* older;
        Block* newer;
    };
    static unsigned char* Data(Block* block) { return reinterpret_cast<unsigned char*>(block + 1); }
    Block* NewBlock(size_t dataBytes);
    // Alloc past the current block: a new block, or one of the request's own.
    void* AllocSlow(size_t bytes);

    unsigned m_blockSize;
    uint8_t m_tag;
    int m_category;
    Block* m_current = nullptr;
    size_t m_left = 0;
};
