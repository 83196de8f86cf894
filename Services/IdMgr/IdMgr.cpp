/*
 * Hands out ids from a stack of released ones first, then from a rising counter, with both guarded
 * by one lock.
 */
#include "Services/IdMgr/IdMgr.h"

#include "Core/Basics/Assert.h"

uint32_t IdMgr::Alloc() {
    CCriticalSectionScope scope(m_lock);
    const uint32_t count = m_released.Count();
    if (count) {
        const uint32_t id = m_released[count - 1];
        m_released.SetCount(count - 1);
        return id;
    }
    ASSERTMSG(m_allocRange != 0xFFFFFFFF, "m_allocRange != 0xFFFFFFFF");
    return m_allocRange++;
}

// Release each id once: a repeated one would be listed twice and then handed to two owners.
void IdMgr::Release(uint32_t id) {
    CCriticalSectionScope scope(m_lock);
    ASSERTMSG(id < m_allocRange, "index < m_allocRange");
    m_released.Add(id);
}

uint32_t IdMgr::AllocRange() {
    CCriticalSectionScope scope(m_lock);
    return m_allocRange;
}

uint32_t IdMgr::FreeCount() {
    CCriticalSectionScope scope(m_lock);
    return m_released.Count();
}
