#pragma once
// The broadphase a map module keeps its placed items in: a dynamic
// broadphase of the general services (built from the map's serialized block
// or empty), one standing query whose enter and leave reports go to the
// module, and the items by their 16-bit ids (id 0 is never used; freed ids
// are handed out again first). The light and zone modules each embed one.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Services/Broadphase/Broadphase.h"

// What the broadphase asks of an item it holds.
class IMapBroadItem {
public:
    virtual uint16_t GetBroadId() const = 0;
    virtual void SetBroadId(uint16_t id) = 0;
    virtual void GetBounds(BpRect* bounds) const = 0;

protected:
    ~IMapBroadItem() = default;
};

class CMapBroadphase {
public:
    static constexpr uint32_t ID_MAX = 0xFFFF;

    CMapBroadphase() : m_broadPhaseItems(64) {}
    ~CMapBroadphase() { Destroy(); }
    CMapBroadphase(const CMapBroadphase&) = delete;
    CMapBroadphase& operator=(const CMapBroadphase&) = delete;

    // From the serialized block when both bytes and data are given, else
    // empty; the item table grows to the highest id. A second Init is an
    // assertion.
    void Init(unsigned bytes, const void* data, uint32_t highestId, IBpQueryNotify* notify);
    bool IsInitialized() const { return m_broadphase != nullptr; }
    // Releases the query and the broadphase and forgets every item.
    void Destroy();

    // Stores the item at its id (from a file: false when the id is 0, past
    // the table or taken). A box the block lacks is made from its bounds.
    bool PlaceItem(IMapBroadItem* item, uint16_t id);
    // Stores the item under a free id and inserts its bounds; 0 when no id is left.
    uint16_t AddItem(IMapBroadItem* item, const BpRect& bounds);
    // New bounds of an item (grown by 1 on every side when degenerate); an
    // item without an id is added and told its id.
    void UpdateItem(IMapBroadItem* item);
    // Takes the item out; its id goes to the next AddItem.
    void RemoveItem(uint16_t id);

    // Between these, the boxes made for new items (PlaceItem, AddItem) go
    // into one batch, inserted at EndPlacing or before anything else reads
    // or changes the boxes: a load that places every item of a map sorts
    // their boxes once rather than merging each one into all the others.
    void BeginPlacing() { m_placing = true; }
    void EndPlacing() {
        Flush();
        m_placing = false;
    }

    // Moves the query; enters and leaves are reported to the notify object.
    void Query(const BpRect& rect);
    // The ids now inside the query.
    void CopyIds(TArray<uint32_t>* ids) const;
    IMapBroadItem* GetItem(uint32_t id) const {
        return id < m_broadPhaseItems.Count() ? m_broadPhaseItems[id] : nullptr;
    }
    const BpRect& GetQueryRect() const { return m_rect; }
    const IBroadphase* GetBroadphase() const {
        Flush();
        return m_broadphase;
    }

private:
    static BpRect Grown(const BpRect& bounds);
    void SetBox(uint32_t id, const BpRect& bounds);
    // Inserts the boxes placed since BeginPlacing.
    void Flush() const;

    BpRect m_rect = {0, 0, 0, 0};
    IBroadphase* m_broadphase = nullptr;
    IBpTrackingQuery* m_query = nullptr;
    TArray<uint32_t> m_freeIds;
    TArray<IMapBroadItem*> m_broadPhaseItems;
    bool m_placing = false;
    // The boxes placed and not inserted yet (while placing).
    mutable CBpBatch* m_pending = nullptr;
};
