// Visibility phantoms: ghost objects whose pair callbacks keep the list.

#include "Engine/Map/Collide/CoPhantom.h"

#include <cmath>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include "Core/Basics/Assert.h"
#include "Engine/Map/Collide/CoBullet.h"
#include "Engine/Map/Collide/CoScene.h"

namespace {
// Turns the broadphase pair events of a ghost box into one list of seen colliders that the owner
// reads in batches. The ghost passes each gained or lost pair to the phantom, which maps the body
// to a collider and edits the pending zones of the list. Zone borders aren't stored: they are
// worked out from the entry count and the two pending counters, so entries and counters must
// change together. Flush then folds the pending zones into the settled one.
constexpr float PHANTOM_MOVE_MIN = 0.01f;
// Colliders' layers.
constexpr uint32_t PHANTOM_SEEN_LAYERS = 0x7FE;
}  // namespace

// The kit's ghost object, telling its phantom of every pair it gains or loses.
class CVisibilityGhost final : public btGhostObject {
public:
    explicit CVisibilityGhost(CVisibilityPhantom* phantom) : m_phantom(phantom) {}
    // Bullet makes these calls through a ghost pair callback on the pair cache. The base class
    // runs first, so the ghost's own overlap list is current when the phantom hears of the pair.
    void addOverlappingObjectInternal(btBroadphaseProxy* other, btBroadphaseProxy* self) override {
        btGhostObject::addOverlappingObjectInternal(other, self);
        m_phantom->OnOverlapAdded(static_cast<const btCollisionObject*>(other->m_clientObject));
    }
    void removeOverlappingObjectInternal(btBroadphaseProxy* other, btDispatcher* dispatcher,
                                         btBroadphaseProxy* self) override {
        btGhostObject::removeOverlappingObjectInternal(other, dispatcher, self);
        m_phantom->OnOverlapRemoved(static_cast<const btCollisionObject*>(other->m_clientObject));
    }

private:
    // Not owned: the phantom creates and deletes the ghost, so it outlives this pointer.
    CVisibilityPhantom* m_phantom;
};

CVisibilityPhantom::CVisibilityPhantom(CCollider* owner, uint32_t layerMask, const Coord3f& halfExtents,
                                       const Coord3f& centre)
    : m_owner(owner), m_ghost(new CVisibilityGhost(this)), m_layerMask(layerMask), m_halfExtents(halfExtents),
      m_centre(centre) {
    m_entries.SetChunk(64);
    m_ghost->setCollisionShape(new btBoxShape(CollideBt(halfExtents)));
    m_ghost->setWorldTransform(btTransform(btQuaternion::getIdentity(), CollideBt(centre)));
    // Overlaps are still found, but nothing is pushed by the box.
    m_ghost->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // Layer 0 passes the overlap filter: the phantom chooses what it sees.
    m_ghost->setUserIndex(0);
}

CVisibilityPhantom::~CVisibilityPhantom() {
    // Bullet doesn't free a shape with its object, and the shape must be fetched while the ghost
    // still exists.
    delete m_ghost->getCollisionShape();
    delete m_ghost;
}

btCollisionObject* CVisibilityPhantom::GetObject() const { return m_ghost; }

bool CVisibilityPhantom::SetPosition(const Coord3f& position) {
    // The distance is taken from the last applied centre, so small moves add up: three steps of
    // 0.004 on one axis reach 0.012 and move the box.
    if (std::fabs(position.x - m_centre.x) > PHANTOM_MOVE_MIN || std::fabs(position.y - m_centre.y) > PHANTOM_MOVE_MIN ||
        std::fabs(position.z - m_centre.z) > PHANTOM_MOVE_MIN) {
        m_centre = position;
        m_ghost->setWorldTransform(btTransform(btQuaternion::getIdentity(), CollideBt(position)));
        // Without a broadphase handle the ghost is in no world and has no box to update. The
        // update can report pairs at once, so the pending counts are read after it.
        if (m_ghost->getBroadphaseHandle())
            m_owner->GetScene()->GetWorld()->world->updateSingleAabb(m_ghost);
    }
    return m_added != 0 || m_removed != 0;
}

void CVisibilityPhantom::GetAabb(Coord3f* min, Coord3f* max) const {
    *min = {m_centre.x - m_halfExtents.x, m_centre.y - m_halfExtents.y, m_centre.z - m_halfExtents.z};
    *max = {m_centre.x + m_halfExtents.x, m_centre.y + m_halfExtents.y, m_centre.z + m_halfExtents.z};
}

// Runs for gained and lost pairs alike, so a body's collider and layer must stay the same while it
// overlaps, or its loss finds no entry.
CCollider* CVisibilityPhantom::Map(const btCollisionObject* body) const {
    const auto* entity = static_cast<const CCollideEntity*>(body->getUserPointer());
    if (!entity || !entity->collider || body == m_owner->GetBody())
        return nullptr;
    const uint32_t layer = entity->layer;
    // The range test comes first because shifting a 32-bit value by 32 or more is undefined. Mask
    // 0x7FE admits layers 1 to 10.
    if (layer >= 32 || !(PHANTOM_SEEN_LAYERS & (1u << layer)) || !(m_layerMask & (1u << layer)))
        return nullptr;
    return entity->collider;
}

int CVisibilityPhantom::Find(const CCollider* collider, unsigned begin, unsigned end) const {
    for (unsigned i = begin; i < end; ++i)
        if (m_entries[i] == collider)
            return static_cast<int>(i);
    return -1;
}

void CVisibilityPhantom::OnOverlapAdded(const btCollisionObject* body) {
    CCollider* collider = m_destroyed ? nullptr : Map(body);
    if (!collider)
        return;
    const unsigned count = m_entries.Count();
    const unsigned settled = count - m_added - m_removed;
    const int removed = Find(collider, settled, settled + m_removed);
    // The slot is emptied, not taken out, so m_removed and the zone borders still hold; Flush
    // skips it.
    if (removed >= 0) {
        // It came back before the flush: the pending removal is cancelled.
        m_entries[static_cast<unsigned>(removed)] = nullptr;
        return;
    }
    if (Find(collider, 0, settled) >= 0 || Find(collider, settled + m_removed, count) >= 0)
        return;
    m_entries.Add(collider);
    ++m_added;
    m_owner->MarkVisibilityDirty();
}

void CVisibilityPhantom::OnOverlapRemoved(const btCollisionObject* body) {
    CCollider* collider = m_destroyed ? nullptr : Map(body);
    if (!collider)
        return;
    const unsigned count = m_entries.Count();
    const unsigned settled = count - m_added - m_removed;
    const int added = Find(collider, settled + m_removed, count);
    // The owner hasn't heard of this collider yet, so dropping the pending addition leaves nothing
    // to report.
    if (added >= 0) {
        m_entries.RemoveAt(static_cast<unsigned>(added));
        --m_added;
        return;
    }
    const int at = Find(collider, 0, settled);
    if (at < 0)
        return;
    const bool leaving = (collider->GetFlags() | m_owner->GetFlags()) & CCollider::FLAG_LEAVING_SCENE;
    // The owner is told here instead of at the flush. With settled A, B, C and A leaving, the list
    // becomes C, B, empty: the count stays 3, m_removed rises to 1 and the settled zone shrinks to
    // 2.
    if (leaving) {
        // Settled entry out at once; an empty slot starts the removed zone.
        m_entries[static_cast<unsigned>(at)] = m_entries[settled - 1];
        m_entries[settled - 1] = nullptr;
        ++m_removed;
        collider->ForgetWatcher(this);
        m_owner->Post(COLLIDER_NOTIFY_INVISIBLE, 0, nullptr, collider);
    } else {
        // The marker goes in before the pending additions, while the collider keeps its settled
        // entry until the flush.
        m_entries.InsertAt(settled + m_removed) = collider;
        ++m_removed;
    }
    m_owner->MarkVisibilityDirty();
}

void CVisibilityPhantom::RemoveAllOverlaps() {
    const unsigned count = m_entries.Count();
    const unsigned settled = count - m_added - m_removed;
    // A copy is needed because OnOverlapRemoved edits m_entries during the walk.
    TArray<CCollider*> present;
    for (unsigned i = 0; i < settled; ++i)
        present.Add(m_entries[i]);
    for (unsigned i = settled + m_removed; i < count; ++i)
        present.Add(m_entries[i]);
    for (CCollider* collider : present)
        if (collider && collider->GetBody())
            OnOverlapRemoved(collider->GetBody());
}

void CVisibilityPhantom::Flush(TArray<CCollider*>* removed, TArray<CCollider*>* added) {
    if (!m_added && !m_removed)
        return;
    const unsigned settled = m_entries.Count() - m_added - m_removed;
    // Both zones are copied out before SetCount cuts them off.
    TArray<CCollider*> markers, additions;
    for (unsigned i = 0; i < m_removed; ++i)
        markers.Add(m_entries[settled + i]);
    for (unsigned i = 0; i < m_added; ++i)
        additions.Add(m_entries[settled + m_removed + i]);
    m_entries.SetCount(settled);
    for (CCollider* marker : markers) {
        // A second marker for the same collider finds no entry any more, so a removal is reported
        // once.
        const int at = marker ? Find(marker, 0, m_entries.Count()) : -1;
        if (at < 0)
            continue;
        removed->Add(marker);
        // The last entry fills the gap, so settled order isn't kept: A, B, C without A becomes C,
        // B. Additions go in afterwards, so Top is still a settled entry here.
        m_entries[static_cast<unsigned>(at)] = m_entries.Top();
        m_entries.Pop();
    }
    for (CCollider* collider : additions) {
        m_entries.Add(collider);
        added->Add(collider);
    }
    m_added = 0;
    m_removed = 0;
}

// Each kept entry is counted in its old zone, since one collider can be both settled and marked.
// Purging A from settled A, B, removed A, added C leaves B, C with counters 0 and 1. Nothing is
// reported to the owner.
void CVisibilityPhantom::Purge(const CCollider* collider) {
    const unsigned settled = m_entries.Count() - m_added - m_removed;
    TArray<CCollider*> kept;
    unsigned keptSettled = 0, keptRemoved = 0, keptAdded = 0;
    for (unsigned i = 0; i < m_entries.Count(); ++i) {
        if (m_entries[i] == collider)
            continue;
        kept.Add(m_entries[i]);
        (i < settled ? keptSettled : i < settled + m_removed ? keptRemoved : keptAdded) += 1;
    }
    (void)keptSettled;
    m_entries = std::move(kept);
    m_removed = static_cast<uint16_t>(keptRemoved);
    m_added = static_cast<uint16_t>(keptAdded);
}
