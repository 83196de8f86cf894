// Shape handles and overlap queries.

#include "Engine/Map/Collide/CoShapeHandle.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Collide/CoBullet.h"
#include "Engine/Map/Collide/CoQuery.h"
#include "Engine/Map/Collide/CoScene.h"

namespace {

// Tests and sweeps cached shapes against the bodies of a scene. Handle calls turn their section
// points into physics world positions, then run a contact test through OverlapRun or a cast
// through the query functions. In a contact test Bullet calls this collector back for each contact
// point, and the collector reduces those to one entry per body and one for all terrain. With
// anyOnly set it just notes that something was touched. Each query needs a fresh collector,
// because seen, terrain and any are not reset.
struct OverlapCollector final : btCollisionWorld::ContactResultCallback {
    TArray<CollideOverlap>* out;
    const btCollisionObject* self;
    TArray<const btCollisionObject*> seen;
    bool terrain = false;
    bool anyOnly = false;
    bool any = false;

    // Replaces Bullet's default test of filter groups and masks, so a body's layer does not keep
    // it out of the result. Bodies without an entity pointer are skipped, since addSingleResult
    // reads the layer from it.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* body = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return body != self && body->getUserPointer();
    }
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        // Bullet may pass the probe on either side of the pair, so the other side is the body that
        // was touched.
        const btCollisionObject* body = a->getCollisionObject() == self ? b->getCollisionObject() : a->getCollisionObject();
        const auto* entity = static_cast<const CCollideEntity*>(body->getUserPointer());
        if (!entity)
            return 0;
        any = true;
        if (anyOnly)
            return 0;
        // One body can report several contact points; without this check it would be listed once
        // for each.
        for (const btCollisionObject* present : seen)
            if (present == body)
                return 0;
        seen.Add(body);
        // Terrain comes in tiles; a query reports the ground once.
        if (entity->layer == COLLIDE_LAYER_TERRAIN) {
            if (terrain)
                return 0;
            terrain = true;
        }
        // Props are told apart by their object id and other layers get 0. The collider field is
        // null in these records.
        out->Add({entity->layer, entity->layer == COLLIDE_LAYER_PROP ? entity->objectId : 0, nullptr});
        return 0;
    }
};

// The probe is a temporary object on this stack frame and is never added to the world. The
// collector's self pointer therefore holds just for the duration of the contactTest call.
void OverlapRun(CCollideScene* scene, const btConvexShape* shape, const Coord3f& position, OverlapCollector* collector) {
    btCollisionObject probe;
    probe.setCollisionShape(const_cast<btConvexShape*>(shape));
    // The lift raises the shape along physics z from the given position, since a cylinder is
    // placed by its base point while Bullet centres a cylinder on its origin.
    const float lift = scene->GetShapeLift(shape);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), CollideBt(position) + btVector3(0, 0, lift)));
    collector->self = &probe;
    scene->GetWorld()->world->contactTest(&probe, *collector);
}

// Units are converted first because the section transform works in physics units. A point that is
// not local to a section keeps its converted coordinates.
Coord3f HandleToPhysics(CCollideScene* scene, const CollidePoint& point) {
    return scene->SectionPointToWorldPhysics({CollideToPhysics({point.x, point.y, point.z}), point.section});
}

}  // namespace

void CollideCollectOverlaps(CCollideScene* scene, const btConvexShape* shape, const Coord3f& position,
                            TArray<CollideOverlap>* out) {
    OverlapCollector collector;
    collector.out = out;
    OverlapRun(scene, shape, position, &collector);
}

// The count starts at 1 for the creator, so each created handle needs one Release besides those
// that match AddRef. The handle may be gone on return and must not be used again.
void CCollideShapeHandle::Release() {
    ASSERT(m_refCount);
    if (--m_refCount == 0)
        MemDelete(this);
}

void CCollideShapeHandle::CollectOverlaps(const CollidePoint& position, TArray<CollideOverlap>* out) const {
    CollideCollectOverlaps(m_scene, m_shape, HandleToPhysics(m_scene, position), out);
}

bool CCollideShapeHandle::IsOverlapping(const CollidePoint& position) const {
    TArray<CollideOverlap> unused;
    OverlapCollector collector;
    collector.out = &unused;
    // No records are gathered in this mode, so the array stays empty and merely gives the
    // collector a valid target.
    collector.anyOnly = true;
    OverlapRun(m_scene, m_shape, HandleToPhysics(m_scene, position), &collector);
    return collector.any;
}

// Each end is converted through its own section in the platform's current frame, so the sweep runs
// between two world positions even when the ends are on different sections.
bool CCollideShapeHandle::CastFirst(const CollidePoint& from, const CollidePoint& to, CollideHit* hit) const {
    return CollideCastShapeFirst(m_scene, m_shape, HandleToPhysics(m_scene, from), HandleToPhysics(m_scene, to),
                                 COLLIDE_LAYER_MASK_WORLD, hit);
}

bool CCollideShapeHandle::CastAll(const CollidePoint& from, const CollidePoint& to, uint32_t layerMask,
                                  TArray<CollideHit>* out) const {
    return CollideCastShapeAll(m_scene, m_shape, HandleToPhysics(m_scene, from), HandleToPhysics(m_scene, to),
                               layerMask, out);
}

CCollideShapeHandle* CollideCreateCylinderHandle(float height, float radius) {
    return CollideCreateCylinderHandle(CollideGetScene(), height, radius);
}

CCollideShapeHandle* CollideCreateSphereHandle(float radius) { return CollideCreateSphereHandle(CollideGetScene(), radius); }

CCollideShapeHandle* CollideCreateCylinderHandle(CCollideScene* scene, float height, float radius) {
    ASSERT(scene);
    const float r = radius / COLLIDE_UNITS;
    float h = height / COLLIDE_UNITS;
    // A cylinder exactly as tall as it is wide is made a little taller.
    if (h == 2 * r)
        h += 0.1f;
    btConvexShape* shape = scene->GetCylinderShape(r, h);
    // The handle keeps the radius as given but the height after the adjustment. Radius 32 and
    // height 64 give r = 1 and h = 2, which becomes 2.1, so GetHeight returns about 67.2.
    return MemNew<CCollideShapeHandle>(MemCategoryGetCollide(), scene, shape, radius, h * COLLIDE_UNITS);
}

CCollideShapeHandle* CollideCreateSphereHandle(CCollideScene* scene, float radius) {
    ASSERT(scene);
    // A sphere has no axis, so its height is stored as 0.
    return MemNew<CCollideShapeHandle>(MemCategoryGetCollide(), scene, scene->GetSphereShape(radius / COLLIDE_UNITS),
                                       radius, 0.0f);
}
