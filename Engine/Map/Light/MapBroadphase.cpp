// The map modules' broadphase component.

#include "Engine/Map/Light/MapBroadphase.h"

#include "Core/Basics/Assert.h"

// The ids used by the map file are covered up front, so PlaceItem can index the table directly; a
// highestId of 40 needs 41 slots. The tracking query is created here with the notify object, and
// Destroy has to run before another Init.
void CMapBroadphase::Init(unsigned bytes, const void* data, uint32_t highestId, IBpQueryNotify* notify) {
    ASSERTMSG(m_broadphase == nullptr, "m_broadphase == NULL");
    // Always the dynamic kind: lights that move or change size move their
    // boxes, which a static broadphase refuses.
    m_broadphase = bytes && data ? BpCreateDynamic(bytes, data) : BpCreateDynamic();
    m_query = m_broadphase->CreateTrackingQuery(notify);
    // Items carry 16-bit ids, so the table stops at 65536 slots whatever the file claims.
    if (highestId > ID_MAX)
        highestId = ID_MAX;
    if (m_broadPhaseItems.Count() < highestId + 1)
        m_broadPhaseItems.SetCount(highestId + 1);
    // Slot 0 stays empty because id 0 means "no id" in AddItem, UpdateItem and RemoveItem.
    m_broadPhaseItems[0] = nullptr;
}

void CMapBroadphase::Flush() const {
    if (!m_pending)
        return;
    CBpBatch* batch = m_pending;
    // Cleared before Commit, so a call that comes back in during the commit finds nothing pending
    // and cannot commit the same batch twice.
    m_pending = nullptr;
    batch->Commit();
}

void CMapBroadphase::Destroy() {
    Flush();
    m_placing = false;
    // The query goes before the broadphase that made it. Both pointers are nulled below, so the
    // destructor can call this again after an explicit Destroy.
    if (m_query)
        m_query->Destroy();
    if (m_broadphase)
        m_broadphase->Destroy();
    m_query = nullptr;
    m_broadphase = nullptr;
    m_freeIds.Free();
    m_broadPhaseItems.Free();
    m_rect = {0, 0, 0, 0};
}

BpRect CMapBroadphase::Grown(const BpRect& bounds) {
    // A point at (5, 5) becomes the box 4..6 on both axes.
    if (MathRectIsEmpty(bounds))
        return {bounds.x0 - 1.0f, bounds.y0 - 1.0f, bounds.x1 + 1.0f, bounds.y1 + 1.0f};
    return bounds;
}

void CMapBroadphase::SetBox(uint32_t id, const BpRect& bounds) {
    const BpRect rect = Grown(bounds);
    if (MathRectIsEmpty(rect))
        return;  // not a number: the item stays out of every query
    if (m_broadphase->IsBox(id)) {
        m_broadphase->MoveBox(id, rect);
        return;
    }
    if (m_placing) {
        // A new item's id: neither a box nor pending (its slot was free).
        if (!m_pending)
            m_pending = m_broadphase->CreateBatch();
        m_pending->AddBox(id, rect);
        return;
    }
    CBpBatch* batch = m_broadphase->CreateBatch();
    batch->AddBox(id, rect);
    batch->Commit();
}

bool CMapBroadphase::PlaceItem(IMapBroadItem* item, uint16_t id) {
    ASSERT(m_broadphase);
    // A taken id is refused, so the first of two items with the same id keeps it. The item itself
    // is not told its id here.
    if (!id || id >= m_broadPhaseItems.Count() || m_broadPhaseItems[id])
        return false;
    m_broadPhaseItems[id] = item;
    // A box that came with the serialized block is kept as it is.
    if (!m_broadphase->IsBox(id)) {
        BpRect bounds;
        item->GetBounds(&bounds);
        SetBox(id, bounds);
    }
    return true;
}

uint16_t CMapBroadphase::AddItem(IMapBroadItem* item, const BpRect& bounds) {
    ASSERT(m_broadphase);
    uint32_t id;
    // Freed ids are reused last in, first out; only then does the table grow by one slot.
    if (m_freeIds.Count()) {
        id = m_freeIds[m_freeIds.Count() - 1];
        m_freeIds.SetCount(m_freeIds.Count() - 1);
    } else {
        id = m_broadPhaseItems.Count() ? m_broadPhaseItems.Count() : 1;
        if (id > ID_MAX)
            return 0;
        m_broadPhaseItems.SetCount(id + 1);
    }
    ASSERTMSG(m_broadPhaseItems[id] == nullptr, "m_broadPhaseItems[id] == NULL");
    m_broadPhaseItems[id] = item;
    SetBox(id, bounds);
    return static_cast<uint16_t>(id);
}

void CMapBroadphase::UpdateItem(IMapBroadItem* item) {
    // The item's box may still be pending: it moves once inserted.
    Flush();
    BpRect bounds;
    item->GetBounds(&bounds);
    const uint16_t id = item->GetBroadId();
    // The slot must hold this very item: a stale id that now belongs to another item leads to a
    // fresh AddItem instead of moving the other's box.
    if (id && id < m_broadPhaseItems.Count() && m_broadPhaseItems[id] == item) {
        SetBox(id, bounds);
        return;
    }
    item->SetBroadId(AddItem(item, bounds));
}

void CMapBroadphase::RemoveItem(uint16_t id) {
    if (!id || id >= m_broadPhaseItems.Count() || !m_broadPhaseItems[id])
        return;
    // A box still pending would fail the IsBox test below and be inserted after its item was gone.
    Flush();
    m_broadPhaseItems[id] = nullptr;
    if (m_broadphase->IsBox(id)) {
        CBpBatch* batch = m_broadphase->CreateBatch();
        batch->RemoveBox(id);
        batch->Commit();
    }
    m_freeIds.Add(id);
}

void CMapBroadphase::Query(const BpRect& rect) {
    Flush();
    m_rect = rect;
    // An empty rectangle is remembered in m_rect, but the query keeps its former area.
    if (m_query && !MathRectIsEmpty(rect))
        m_query->SetRect(rect);
}

void CMapBroadphase::CopyIds(TArray<uint32_t>* ids) const {
    Flush();
    if (m_query)
        m_query->CopyIds(ids);
}
