#pragma once
// A pool of fixed-size objects of one class: storage comes in slabs of SLAB
// objects and freed blocks are kept on a free list for the next object, so
// objects made and dropped every frame stay off the general heap and those
// of one kind lie together. The slabs live to the end of the process. Any
// thread: the pool has its own lock. Constant-initialised (declare the pool
// constinit at file scope). Blocks are aligned to the object's alignment,
// at least the memory API's 16 bytes (a class may ask for cache lines).

#include <cstdint>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Sync.h"

template <class T, unsigned SLAB>
class TAuObjectPool {
    static_assert(SLAB > 0, "a slab holds at least one object");

public:
    constexpr TAuObjectPool() = default;
    TAuObjectPool(const TAuObjectPool&) = delete;
    TAuObjectPool& operator=(const TAuObjectPool&) = delete;

    template <class... A>
    T* New(A&&... args) {
        return MemAccess::Construct<T>(Take(), std::forward<A>(args)...);
    }
    // Destroys the object and keeps its block; null does nothing. object
    // must come from this pool's New.
    void Delete(T* object) {
        if (!object)
            return;
        MemAccess::Destroy(object);
        Give(object);
    }
    unsigned InUse() {
        CCriticalSectionScope scope(m_lock);
        return m_inUse;
    }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    // Blocks are whole multiples of the alignment, so every block of a slab
    // keeps the slab's alignment; the memory API gives 16 bytes, a slab for a
    // wider alignment is allocated that much larger and its start rounded up.
    static constexpr size_t ALIGN = alignof(T) > 16 ? alignof(T) : 16;
    static constexpr size_t BLOCK =
        ((sizeof(T) > sizeof(FreeBlock) ? sizeof(T) : sizeof(FreeBlock)) + ALIGN - 1) & ~(ALIGN - 1);

    void* Take() {
        CCriticalSectionScope scope(m_lock);
        if (!m_free) {
            auto* memory = static_cast<unsigned char*>(MEM_ALLOC(BLOCK * SLAB + ALIGN - 16, MemCategoryGetAudio()));
            const uintptr_t start = (reinterpret_cast<uintptr_t>(memory) + ALIGN - 1) & ~uintptr_t{ALIGN - 1};
            auto* slab = memory + (start - reinterpret_cast<uintptr_t>(memory));
            for (unsigned i = SLAB; i-- > 0;) {
                auto* block = reinterpret_cast<FreeBlock*>(slab + BLOCK * i);
                block->next = m_free;
                m_free = block;
            }
        }
        FreeBlock* block = m_free;
        m_free = block->next;
        ++m_inUse;
        return block;
    }
    void Give(void* storage) {
        CCriticalSectionScope scope(m_lock);
        ASSERT(m_inUse > 0);
        auto* block = static_cast<FreeBlock*>(storage);
        block->next = m_free;
        m_free = block;
        --m_inUse;
    }

    CCriticalSection m_lock;
    FreeBlock* m_free = nullptr;
    unsigned m_inUse = 0;
};
