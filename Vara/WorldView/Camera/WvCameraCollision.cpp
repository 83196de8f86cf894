// The camera's probes on the collision scene.

#include "Vara/WorldView/Camera/WvCameraCollision.h"

#include "Core/Basics/Assert.h"
#include "Engine/Map/Collide/CoQuery.h"
#include "Engine/Map/Collide/CoShapeHandle.h"
#include "Engine/Map/Collide/CoTypes.h"

// Needs a scene. The caller holds the returned handle until it passes it to ReleaseSphere, which
// accepts null.
void* CWvCameraCollision::CreateSphere(float radius) {
    ASSERTMSG(m_scene, "MapThunkIsMapCreated()");
    return CollideCreateSphereHandle(m_scene, radius);
}

void CWvCameraCollision::ReleaseSphere(void* shape) {
    if (shape)
        static_cast<CCollideShapeHandle*>(shape)->Release();
}

// The shape must be a handle from CreateSphere, not null. Hits are appended to the caller's list,
// which is not cleared here; m_hits is only scratch space for the one cast.
void CWvCameraCollision::CastSphere(void* shape, const Coord3f& from, const Coord3f& to, TArray<CameraHit>* hits) {
    m_hits.Clear();
    const CollidePoint a = {from.x, from.y, from.z, 0}, b = {to.x, to.y, to.z, 0};
    static_cast<CCollideShapeHandle*>(shape)->CastAll(a, b, CAMERA_COLLISION_MASK, &m_hits);
    for (const CollideHit& hit : m_hits)
        hits->Add({hit.layer, hit.fraction, {hit.position.x, hit.position.y, hit.position.z}, hit.normal, false});
}

// Takes the first hit alone. On a miss the output is left untouched, so callers must check the
// answer before they read it.
bool CWvCameraCollision::CastRay(const Coord3f& from, const Coord3f& to, uint32_t mask, Coord3f* hit) {
    CollideHit first;
    if (!CollideCastRayFirst(m_scene, CollideToPhysics(from), CollideToPhysics(to), mask, &first))
        return false;
    *hit = {first.position.x, first.position.y, first.position.z};
    return true;
}
