#pragma once
// A collider's visibility phantom: a box that follows the collider and keeps
// the other colliders whose bodies overlap it. Overlaps found while the
// world moves are recorded as pending additions and removals and reach the
// owner when the collider flushes them between steps: a collider that comes
// and goes (or goes and comes back) between two flushes causes nothing.
//
// The list reads: settled entries, then pending removals (markers of
// settled entries that stopped overlapping, or empty slots), then pending
// additions.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Basics/MathTypes.h"

class CCollider;
class btCollisionObject;
class btDiscreteDynamicsWorld;
class CVisibilityGhost;

class CVisibilityPhantom {
public:
    // Physics units; layerMask bit n: colliders on layer n are seen.
    CVisibilityPhantom(CCollider* owner, uint32_t layerMask, const Coord3f& halfExtents, const Coord3f& centre);
    ~CVisibilityPhantom();
    CVisibilityPhantom(const CVisibilityPhantom&) = delete;
    CVisibilityPhantom& operator=(const CVisibilityPhantom&) = delete;

    btCollisionObject* GetObject() const;
    // Moves the box when the position differs by more than 0.01 on an axis;
    // true when additions or removals are pending.
    bool SetPosition(const Coord3f& position);
    const Coord3f& GetCentre() const { return m_centre; }
    void GetAabb(Coord3f* min, Coord3f* max) const;

    void OnOverlapAdded(const btCollisionObject* body);
    void OnOverlapRemoved(const btCollisionObject* body);
    // Forgets every overlap (the phantom has left its world).
    void RemoveAllOverlaps();
    // Applies the pending changes: the colliders that went into removed,
    // those that came into added, in order.
    void Flush(TArray<CCollider*>* removed, TArray<CCollider*>* added);

    // Drops every entry and marker of a collider that is going away.
    void Purge(const CCollider* collider);
    void MarkDestroyed() { m_destroyed = true; }
    unsigned GetSettledCount() const { return m_entries.Count() - m_added - m_removed; }
    CCollider* GetSettled(unsigned index) const { return m_entries[index]; }
    unsigned GetPendingAdded() const { return m_added; }
    unsigned GetPendingRemoved() const { return m_removed; }

private:
    CCollider* Map(const btCollisionObject* body) const;
    int Find(const CCollider* collider, unsigned begin, unsigned end) const;

    CCollider* m_owner;
    CVisibilityGhost* m_ghost;
    uint32_t m_layerMask;
    Coord3f m_halfExtents;
    Coord3f m_centre;
    TArray<CCollider*> m_entries;
    uint16_t m_added = 0;
    uint16_t m_removed = 0;
    bool m_destroyed = false;
};
