#pragma once
// The decal manager: the public face of the decal system. One per loaded
// map, created by the map environment with its callbacks.

#include "Engine/Decal/DecalGrid.h"

// A ring of records: the newest dynamic decal takes the slot of the oldest.
class CDecalDynamicPool {
public:
    CDecalDynamicPool(CDecalGrid* grid, uint32_t capacity);
    ~CDecalDynamicPool();
    CDecalDynamicPool(const CDecalDynamicPool&) = delete;
    CDecalDynamicPool& operator=(const CDecalDynamicPool&) = delete;

    DecalId Add(const DecalArgs& args);
    void Remove(DecalId id);
    void Expire(float dt);
    void Clear();
    uint32_t Capacity() const { return m_capacity; }
    CDecal* Slot(uint32_t index) { return &m_records[index]; }

private:
    void Free(CDecal* record);

    CDecalGrid* m_grid;
    TArray<CDecal> m_records{1};  // allocated once
    uint32_t m_capacity;
    uint64_t m_sequence = 0;
};

// Static decals by id, live until removed; hidden ones are not in the grid.
class CDecalStaticPool {
public:
    explicit CDecalStaticPool(CDecalGrid* grid) : m_grid(grid) {}
    ~CDecalStaticPool();
    CDecalStaticPool(const CDecalStaticPool&) = delete;
    CDecalStaticPool& operator=(const CDecalStaticPool&) = delete;

    DecalId Add(const DecalArgs& args, DecalId id);
    void Remove(DecalId id);
    void SetVisible(DecalId id, bool visible);
    void Clear();
    unsigned Count() const { return m_records.Count(); }
    CDecal* Find(DecalId id);

private:
    CDecalGrid* m_grid;
    TDictionary<DecalId, CDecal*> m_records;
};

class CDecalManager {
public:
    CDecalManager(IDecalEnvironment* environment, uint32_t dynamicCapacity);
    ~CDecalManager();
    CDecalManager(const CDecalManager&) = delete;
    CDecalManager& operator=(const CDecalManager&) = delete;

    void Destroy();
    // requestedId: the id of a static decal (ignored for dynamic ones). The
    // id, with the kind in bit 63.
    DecalId Create(const DecalArgs& args, DecalId requestedId);
    // A stale or unknown dynamic id does nothing.
    void Remove(DecalId id);
    // An unknown static id does nothing.
    void SetStaticVisible(DecalId id, bool visible);
    // Every decal whose position lies in centre ± halfExtent (half-open).
    void RemoveInBox(const Coord3f& centre, const Coord3f& halfExtent);
    void RemoveAll();
    // Expiry, then visibility for the viewer and the per-cell work.
    void Update(float dt, const Coord3f& viewPosition, float viewRadius);
    // Rebuilds static decals near the area that found nothing to project
    // onto (targetKey non-zero: only those listing it), when the
    // environment accepts.
    void RefreshArea(const Coord3f& centre, const Coord3f& halfExtent, uint64_t targetKey);
    // Appends the id of every decal whose position p satisfies
    // centre − halfExtent ≤ p < centre + halfExtent on all axes.
    void QueryInBox(const Coord3f& centre, const Coord3f& halfExtent, TArray<DecalId>* ids);
    void SetEnabled(bool on);
    bool IsEnabled() const;

    CDecalGrid* Grid() { return &m_grid; }
    CDecalStaticPool* StaticPool() { return &m_static; }
    CDecalDynamicPool* DynamicPool() { return &m_dynamic; }

private:
    CDecalGrid m_grid;
    CDecalStaticPool m_static;
    CDecalDynamicPool m_dynamic;
};

// dynamicCapacity: the ring of dynamic decals (the map passes 100).
CDecalManager* DecalManagerCreate(IDecalEnvironment* environment, uint32_t dynamicCapacity);
