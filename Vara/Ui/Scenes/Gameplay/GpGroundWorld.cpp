// Ground targeting's rays and footprint over the collision scene.

#include "Vara/Ui/Scenes/Gameplay/GpGroundWorld.h"

#include <cmath>

#include "Engine/Map/Collide/CoQuery.h"
#include "Engine/Map/Collide/CoScene.h"
#include "Engine/Map/Collide/CoTypes.h"

namespace {

// A hit this near the segment's end is the end itself (the ground the
// segment ends on), not something in the way.
constexpr float END_TOLERANCE = 2.0f;

Coord3f FromHit(const CollidePoint& p) { return Coord3f{p.x, p.y, p.z}; }

float Length(const Coord3f& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

void CGpGroundWorldEnv::SetCaster(const GpGroundCaster* caster) {
    m_hasCaster = caster != nullptr;
    if (caster)
        m_caster = *caster;
}

void CGpGroundWorldEnv::SetCamera(const Coord3f& eye, const Coord3f& lookAt) {
    m_eye = eye;
    m_lookAt = lookAt;
}

void CGpGroundWorldEnv::SetPointerRay(const Coord3f& from, const Coord3f& to) {
    m_rayFrom = from;
    m_rayTo = to;
    m_hasRay = true;
}

bool CGpGroundWorldEnv::Caster(GpGroundCaster* caster) {
    if (m_hasCaster)
        *caster = m_caster;
    return m_hasCaster;
}

void CGpGroundWorldEnv::Camera(Coord3f* eye, Coord3f* lookAt) {
    *eye = m_eye;
    *lookAt = m_lookAt;
}

bool CGpGroundWorldEnv::PickGround(Coord3f* point, Coord3f* normal) {
    if (!m_scene || !m_hasRay)
        return false;
    CollideHit hit;
    if (!CollideCastRayFirst(m_scene, CollideToPhysics(m_rayFrom), CollideToPhysics(m_rayTo), GP_WORLD_RAY_MASK,
                             &hit))
        return false;
    *point = FromHit(hit.position);
    *normal = hit.normal;
    return true;
}

bool CGpGroundWorldEnv::SearchGround(const Coord3f& at, float distance, Coord3f* point) {
    // Up is towards −z: the search runs from above the point to below it.
    return CastRay(Coord3f{at.x, at.y, at.z - distance}, Coord3f{at.x, at.y, at.z + distance}, GP_WORLD_RAY_MASK,
                   point);
}

bool CGpGroundWorldEnv::LineOfSight(const Coord3f& from, const Coord3f& to, bool withBlocking, Coord3f* blocking) {
    if (!m_scene)
        return true;
    // From the caster's eyes (up is -z) to the point, and when the ground
    // or a prop is in the way, to the point raised as far.
    const Coord3f eye = {from.x, from.y, from.z - m_sightHeight};
    const auto clear = [&](const Coord3f& end, CollideHit* hit) {
        return !CollideCastRayFirst(m_scene, CollideToPhysics(eye), CollideToPhysics(end), GP_WORLD_RAY_MASK, hit) ||
               hit->distance >= Length(end - eye) - END_TOLERANCE;
    };
    CollideHit hit;
    if (clear(to, &hit))
        return true;
    if (withBlocking && blocking)
        *blocking = FromHit(hit.position);
    CollideHit raisedHit;
    return m_sightHeight > 0 && clear(Coord3f{to.x, to.y, to.z - m_sightHeight}, &raisedHit);
}

bool CGpGroundWorldEnv::CastRay(const Coord3f& from, const Coord3f& to, uint32_t mask, Coord3f* point) {
    if (!m_scene)
        return false;
    CollideHit hit;
    if (!CollideCastRayFirst(m_scene, CollideToPhysics(from), CollideToPhysics(to), mask, &hit))
        return false;
    *point = FromHit(hit.position);
    return true;
}

bool CGpGroundWorldEnv::CylinderCollides(float height, float radius, const Coord3f& at) {
    if (!m_scene || !(radius > 0) || !(height > 0))
        return false;
    const btConvexShape* shape = m_scene->GetCylinderShape(radius / COLLIDE_UNITS, height / COLLIDE_UNITS);
    TArray<const void*> bodies;
    CollideOverlapBodies(m_scene, shape, CollideToPhysics(at), GP_GROUND_FOOTPRINT_MASK, &bodies);
    return bodies.Count() != 0;
}

void CGpGroundWorldEnv::ModelsBegin(bool preview, bool decal, bool rotate) {
    m_models.Begin(preview ? m_previewFile : nullptr, rotate);
    if (decal)
        m_models.BeginDecal(m_decalTextures);
    m_previewFile = nullptr;
    m_decalTextures[0] = m_decalTextures[1] = nullptr;
    m_fade = 1;
}
