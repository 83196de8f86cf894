/*
 * Collects box additions and removals, with the highest id named by either, and hands them to the
 * target in a single ApplyBatch.
 */
#include "Core/Platform/Common/MemNew.h"
#include "Services/Broadphase/Broadphase.h"

void CBpBatch::AddBox(uint32_t id, const BpRect& rect) {
    ASSERT(id);
    ASSERT(id <= BP_ID_MAX);
    m_data.addBoxArray.Add({id, rect});
    if (id > m_data.highestId)
        m_data.highestId = id;
}

void CBpBatch::RemoveBox(uint32_t id) {
    ASSERT(id);
    m_data.removeBoxArray.Add({id, {}});
    if (id > m_data.highestId)
        m_data.highestId = id;
}

void CBpBatch::Reserve(unsigned additions, unsigned removals) {
    m_data.addBoxArray.GrowFor(m_data.addBoxArray.Count() + additions);
    m_data.removeBoxArray.GrowFor(m_data.removeBoxArray.Count() + removals);
}

void CBpBatch::Commit() {
    if (m_data.addBoxArray.Count() || m_data.removeBoxArray.Count())
        m_target->ApplyBatch(m_data);
    // The batch frees itself, even when empty, so it must not be used after Commit.
    MemDelete(this);
}
