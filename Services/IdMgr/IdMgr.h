#pragma once
// Small-number id allocator: the ids of live records (graphics platform
// records, cloud data blocks) stay dense so that they can index tables.
// The most recently released id is reused first; otherwise the next id
// that was never handed out. Every operation takes the allocator's lock:
// owners may be created on the main thread and released on the render
// thread.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Sync.h"

class IdMgr {
public:
    // firstId: the first id ever handed out.
    explicit IdMgr(uint32_t firstId = 0) : m_allocRange(firstId) {}
    IdMgr(const IdMgr&) = delete;
    IdMgr& operator=(const IdMgr&) = delete;

    uint32_t Alloc();
    // Asserts "index < m_allocRange" (an id never handed out).
    void Release(uint32_t id);
    // The next never-used id.
    uint32_t AllocRange();
    // Released ids waiting for reuse.
    uint32_t FreeCount();

private:
    CCriticalSection m_lock;
    uint32_t m_allocRange;
    TArray<uint32_t> m_released{64};
};
