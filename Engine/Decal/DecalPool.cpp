/*
 * Owns the decal records and keeps the grid in step with them: a record is handed to the grid when
 * it becomes live and visible, and is taken out before it is cleared, hidden or deleted. Dynamic
 * decals reuse the slots of a fixed ring, while static ones are allocated singly under the
 * caller's id. Both destructors go through the grid, so it must outlive the pools.
 */
#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Decal/DecalManager.h"

// --- Dynamic pool ----------------------------------------------------------------

CDecalDynamicPool::CDecalDynamicPool(CDecalGrid* grid, uint32_t capacity) : m_grid(grid), m_capacity(capacity) {
    ASSERT(capacity > 0);
    // The grid keeps pointers to these records, so the array must not be resized later.
    m_records.SetCount(capacity);
}

CDecalDynamicPool::~CDecalDynamicPool() {
    Clear();
}

void CDecalDynamicPool::Free(CDecal* record) {
    // The grid goes first, while the record still holds the data it was added with.
    m_grid->Remove(record);
    record->Clear();
}

DecalId CDecalDynamicPool::Add(const DecalArgs& args) {
    // With a capacity of 100, sequence 250 lands in slot 50 and pushes out decal 150 if it is
    // still live.
    CDecal* record = &m_records[m_sequence % m_capacity];
    if (record->IsLive())
        Free(record);
    const DecalId id = m_sequence;
    record->Fill(args, id);
    m_grid->Add(record);
    ++m_sequence;
    return id;
}

void CDecalDynamicPool::Remove(DecalId id) {
    CDecal* record = &m_records[id % m_capacity];
    // The id check guards a reused slot: removing 150 after 250 took slot 50 does nothing.
    if (record->IsLive() && record->id == id)
        Free(record);
}

void CDecalDynamicPool::Expire(float dt) {
    for (uint32_t i = 0; i < m_capacity; ++i) {
        CDecal* record = &m_records[i];
        // A lifetime of 0 or less means no expiry; such a decal stays until it is removed or
        // overwritten.
        if (!record->IsLive() || !(record->lifetime > 0))
            continue;
        record->lifeLeft -= dt;
        if (record->lifeLeft <= 0)
            Free(record);
    }
}

// m_sequence runs on, so ids from before the clear never match a new decal.
void CDecalDynamicPool::Clear() {
    for (uint32_t i = 0; i < m_capacity; ++i)
        if (m_records[i].IsLive())
            Free(&m_records[i]);
}

// --- Static pool -------------------------------------------------------------------

CDecalStaticPool::~CDecalStaticPool() {
    Clear();
    ASSERTMSG(m_records.Count() == 0, "m_count == 0");
}

CDecal* CDecalStaticPool::Find(DecalId id) {
    CDecal** record = m_records.Get(id);
    return record ? *record : nullptr;
}

DecalId CDecalStaticPool::Add(const DecalArgs& args, DecalId id) {
    ASSERTMSG(id != DECAL_ID_INVALID, "decalId != DECAL_ID_INVALID");
    // A second decal under a live id replaces it: the old one leaves the
    // grid first, or it would stay there with no record to remove it by.
    if (Find(id))
        Remove(id);
    CDecal* record = MemNew<CDecal>(MemCategoryGetDecals());
    record->Fill(args, id);
    m_records.Add(id, record);
    // A hidden decal is only stored; SetVisible brings it into the grid later.
    if (record->IsVisible())
        m_grid->Add(record);
    return id;
}

void CDecalStaticPool::Remove(DecalId id) {
    CDecal* record = Find(id);
    // Unlike in the dynamic pool, the id must be known here.
    ASSERTMSG(record, "m_table[index].hash != 0");
    if (record->IsVisible())
        m_grid->Remove(record);
    m_records.Remove(id);
    MemDelete(record);
}

void CDecalStaticPool::SetVisible(DecalId id, bool visible) {
    CDecal* record = Find(id);
    if (!record)
        return;
    // Acts only on a real change, so repeated calls can't add or remove a decal twice. The flag is
    // set after leaving the grid and cleared before entering it, so the grid deals with visible
    // decals only.
    if (record->IsVisible() && !visible) {
        m_grid->Remove(record);
        record->flags |= DECAL_FLAG_HIDDEN;
    } else if (!record->IsVisible() && visible) {
        record->flags &= ~DECAL_FLAG_HIDDEN;
        m_grid->Add(record);
    }
}

void CDecalStaticPool::Clear() {
    // Takes everything out of the grid while all records still exist, and only then deletes them.
    for (auto& entry : m_records)
        if (entry.value->IsVisible())
            m_grid->Remove(entry.value);
    for (auto& entry : m_records)
        MemDelete(entry.value);
    m_records.Free();
}
