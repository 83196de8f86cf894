#pragma once
// Counted handles on the scene's cached primitive shapes, for the camera
// and the interface: overlap tests and casts in game units against the
// static world. A cylinder stands on its base point, a sphere on its centre.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Map/Collide/CoTypes.h"

class CCollideScene;
class btConvexShape;

class CCollideShapeHandle {
public:
    void AddRef() { ++m_refCount; }
    // Deletes the handle with its last reference.
    void Release();
    unsigned GetRefCount() const { return m_refCount; }

    // Every body the shape touches at the position (terrain listed once).
    void CollectOverlaps(const CollidePoint& position, TArray<CollideOverlap>* out) const;
    bool IsOverlapping(const CollidePoint& position) const;
    // The nearest hit of the shape swept from one position to the other,
    // against the static world.
    bool CastFirst(const CollidePoint& from, const CollidePoint& to, CollideHit* hit) const;
    // Every hit appended and the whole array sorted by distance.
    bool CastAll(const CollidePoint& from, const CollidePoint& to, uint32_t layerMask, TArray<CollideHit>* out) const;
    bool CastAllWorld(const CollidePoint& from, const CollidePoint& to, TArray<CollideHit>* out) const {
        return CastAll(from, to, COLLIDE_LAYER_MASK_WORLD, out);
    }
    float GetRadius() const { return m_radius; }
    // Cylinders: the axis length in game units.
    float GetHeight() const { return m_height; }

private:
    friend struct MemAccess;
    CCollideShapeHandle(CCollideScene* scene, btConvexShape* shape, float radius, float height)
        : m_scene(scene), m_shape(shape), m_radius(radius), m_height(height) {}
    ~CCollideShapeHandle() = default;

    CCollideScene* m_scene;
    btConvexShape* m_shape;
    float m_radius;
    float m_height;
    unsigned m_refCount = 1;
};

// On the current scene (CollideGetScene), which must exist, or on the given
// one. The cylinder's height grows by 0.1 physics units when it equals its
// diameter exactly.
CCollideShapeHandle* CollideCreateCylinderHandle(float height, float radius);
CCollideShapeHandle* CollideCreateSphereHandle(float radius);
CCollideShapeHandle* CollideCreateCylinderHandle(CCollideScene* scene, float height, float radius);
CCollideShapeHandle* CollideCreateSphereHandle(CCollideScene* scene, float radius);

// The bodies the shape touches at a physics position, appended.
void CollideCollectOverlaps(CCollideScene* scene, const btConvexShape* shape, const Coord3f& position,
                            TArray<CollideOverlap>* out);
