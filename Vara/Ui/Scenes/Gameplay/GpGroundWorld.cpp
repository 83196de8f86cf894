// Ground targeting's rays, footprint and decal over the collision scene
// and the decal manager.

#include "Vara/Ui/Scenes/Gameplay/GpGroundWorld.h"

#include <cmath>

#include "Engine/Decal/DecalManager.h"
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

void CGpGroundWorldEnv::SetLayers(CCollideScene* scene, CDecalManager* decals) {
    if (decals != m_decals)
        RemoveDecal();
    m_scene = scene;
    m_decals = decals;
}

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
    m_previewFile = nullptr;
    RemoveDecal();
    m_wantsDecal = decal;
    m_fade = 1;
}

void CGpGroundWorldEnv::ModelsPlace(const GpGroundPose& pose) {
    m_models.Place(pose);
    if (!m_decals || !m_wantsDecal)
        return;
    // The decal follows the area: the last one goes, the new one takes the
    // pose's place, size and turn, in the colour of its validity.
    RemoveDecal();
    DecalArgs args;
    args.position = pose.centre;
    const float half = pose.decalScale > 0 ? pose.decalScale : 1.0f;
    args.halfSize = Coord3f{half, half, half};
    // A decal shows where its box's third axis (axis1 x axis2) points out
    // of the ground, up (-z): the second axis runs against the area's own.
    args.axis1 = GpGroundRotate(pose.orientation, Coord3f{1, 0, 0});
    args.axis2 = GpGroundRotate(pose.orientation, Coord3f{0, -1, 0});
    if (m_decalFrameTurned) {
        // z turns over, and with it the axes: the third axis still points
        // out of the ground.
        args.position.z = -args.position.z;
        args.axis1.z = -args.axis1.z;
        args.axis2.z = -args.axis2.z;
    }
    args.materialKey = pose.valid ? GP_GROUND_DECAL_KEY_VALID : GP_GROUND_DECAL_KEY_INVALID;
    args.type = DECAL_TYPE_DYNAMIC;
    m_decal = m_decals->Create(args, 0);
}

void CGpGroundWorldEnv::ModelsEnd() {
    m_models.End();
    RemoveDecal();
    m_wantsDecal = false;
}

void CGpGroundWorldEnv::RemoveDecal() {
    if (m_decals && m_decal != DECAL_ID_INVALID)
        m_decals->Remove(m_decal);
    m_decal = DECAL_ID_INVALID;
}
