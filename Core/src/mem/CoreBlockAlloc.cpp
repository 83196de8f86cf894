// Block pools of the support library: seven pools of 16 to 1024-byte blocks.

#include <atomic>

#include "Core/include/CoreMem.h"

namespace {

// The link lies in the first bytes of the free block itself, so the list needs no memory of its
// own; a caller's data overwrites it once the block is handed out.
struct FreeBlock {
    FreeBlock* next;
};

// A chunk: this header, then its blocks.
struct alignas(16) Chunk {
    Chunk* next;
};

// One lock for each block size, so threads working with different sizes do not hold each other up.
struct Pool {
    std::atomic_flag spin = ATOMIC_FLAG_INIT;
    Chunk* chunks = nullptr;
    FreeBlock* free = nullptr;
    unsigned chunkCount = 0;
};

constinit Pool s_pools[CORE_BLOCK_POOLS];

constexpr size_t BlockBytes(unsigned pool) { return size_t{16} << pool; }
// Gives 16 blocks of 16 bytes, 8 of 32, and 4 of each larger size.
constexpr unsigned BlocksPerChunk(unsigned pool) {
    return 256 / BlockBytes(pool) > 4 ? static_cast<unsigned>(256 / BlockBytes(pool)) : 4u;
}

// The smallest pool whose blocks hold the size.
unsigned PoolFor(size_t bytes) {
    // 100 bytes pass 16, 32 and 64 and end in pool 3 with 128-byte blocks; 0 bytes use pool 0.
    // Callers must first refuse sizes above CORE_BLOCK_MAX_BYTES, or the index would run past the
    // last pool.
    unsigned pool = 0;
    while (BlockBytes(pool) < bytes)
        ++pool;
    return pool;
}

class CSpinScope {
public:
    explicit CSpinScope(std::atomic_flag& flag) : m_flag(flag) {
        // Sleeps on the flag instead of burning time. Waking does not grant the lock, so the flag
        // is tried again.
        while (m_flag.test_and_set(std::memory_order_acquire))
            m_flag.wait(true, std::memory_order_relaxed);
    }
    ~CSpinScope() {
        m_flag.clear(std::memory_order_release);
        m_flag.notify_one();
    }
    CSpinScope(const CSpinScope&) = delete;
    CSpinScope& operator=(const CSpinScope&) = delete;

private:
    std::atomic_flag& m_flag;
};

bool Grow(unsigned index, Pool& pool) {
    ICoreAllocator* allocator = CoreAllocatorGet();
    if (!allocator)
        return false;
    const size_t blockBytes = BlockBytes(index);
    const unsigned blocks = BlocksPerChunk(index);
    // The header is 16 bytes through its alignment, so the blocks behind it keep the 16-byte
    // alignment of the chunk.
    void* memory = allocator->Alloc(sizeof(Chunk) + blockBytes * blocks, false, __FILE__, __LINE__);
    if (!memory)
        return false;
    Chunk* chunk = static_cast<Chunk*>(memory);
    chunk->next = pool.chunks;
    pool.chunks = chunk;
    ++pool.chunkCount;
    unsigned char* first = reinterpret_cast<unsigned char*>(chunk + 1);
    // Pushed from last to first, so the list hands out the lowest address first.
    for (unsigned i = blocks; i-- > 0;) {
        FreeBlock* block = reinterpret_cast<FreeBlock*>(first + i * blockBytes);
        block->next = pool.free;
        pool.free = block;
    }
    return true;
}

}  // namespace

void* CoreBlockAlloc(size_t bytes) {
    if (bytes > CORE_BLOCK_MAX_BYTES)
        return nullptr;
    const unsigned index = PoolFor(bytes);
    Pool& pool = s_pools[index];
    CSpinScope scope(pool.spin);
    // Grow calls the allocator with this pool's lock held; an allocator that came back to the same
    // pool would wait for itself.
    if (!pool.free && !Grow(index, pool))
        return nullptr;
    FreeBlock* block = pool.free;
    pool.free = block->next;
    return block;
}

// The size must lead to the pool the block came from. A 100-byte block freed as 200 would join the
// 256-byte list with only 128 bytes behind it.
void CoreBlockFree(void* block, size_t bytes) {
    if (!block || bytes > CORE_BLOCK_MAX_BYTES)
        return;
    Pool& pool = s_pools[PoolFor(bytes)];
    CSpinScope scope(pool.spin);
    FreeBlock* node = static_cast<FreeBlock*>(block);
    node->next = pool.free;
    pool.free = node;
}

unsigned CoreBlockGetChunkCount(unsigned pool) { return pool < CORE_BLOCK_POOLS ? s_pools[pool].chunkCount : 0; }

// Forgets the lists without freeing anything, so it belongs before the first allocation or after a
// shutdown.
void CoreBlockPoolsInit() {
    for (Pool& pool : s_pools) {
        pool.chunks = nullptr;
        pool.free = nullptr;
        pool.chunkCount = 0;
    }
}

// Frees whole chunks, so blocks still in use become invalid. It must run while the allocator is
// still set, or the chunks are dropped unfreed.
void CoreBlockPoolsShutdown() {
    ICoreAllocator* allocator = CoreAllocatorGet();
    for (Pool& pool : s_pools) {
        CSpinScope scope(pool.spin);
        while (Chunk* chunk = pool.chunks) {
            pool.chunks = chunk->next;
            if (allocator)
                allocator->Free(chunk, __FILE__, __LINE__);
        }
        pool.free = nullptr;
        pool.chunkCount = 0;
    }
}
