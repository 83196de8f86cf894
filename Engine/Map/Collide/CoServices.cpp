// The scene's services between steps: section conversions through the
// registered platforms, interpolation of tracked bodies for rendering,
// clamps and plausibility limits, prop keys and box searches.

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Map/Collide/CoBullet.h"
#include "Engine/Map/Collide/CoKit.h"
#include "Engine/Map/Collide/CoQuery.h"
#include "Engine/Map/Collide/CoScene.h"

namespace {

// Answers questions about a collision scene between its steps. Points and transforms whose section
// word has both bits of this mask set are moved by their platform, found by a linear search of
// m_platforms. Without those bits, or without a platform for the section, the input comes back
// unchanged. Tracked bodies keep a last and a current pose, shifted by UpdateTrackedBodies and
// blended by GetInterpolationFraction. The map bounds and limits are held in physics units, so
// game-unit points are converted before they are tested.
constexpr uint32_t SERVICE_WORLD_BITS = SECTION_FLAG_SECTION | SECTION_FLAG_LOCAL;

// The result's section stays 0, which marks a world transform.
CoTransform ServiceFromBt(const btTransform& t) {
    const btQuaternion q = t.getRotation();
    CoTransform out;
    out.rotation = {q.x(), q.y(), q.z(), q.w()};
    out.translation = CollideCoord(t.getOrigin());
    return out;
}

}  // namespace

// The id is compared as a whole word, and the conversions look it up masked, so it must be
// registered without flag bits. A second registration replaces the pointer, which keeps one entry
// per section. Callbacks are not told here; that takes a call to NotifyPlatformRegistered.
void CCollideScene::RegisterPlatform(uint32_t sectionId, ICollidePlatform* platform) {
    for (PlatformEntry& entry : m_platforms)
        if (entry.sectionId == sectionId) {
            entry.platform = platform;
            return;
        }
    m_platforms.Add({sectionId, platform});
}

void CCollideScene::NotifyPlatformRegistered(uint32_t sectionId, uint64_t key) {
    for (unsigned i = 0; i < m_notifyArray.Count(); ++i)
        m_notifyArray[i].callback->OnPlatformRegistered(sectionId, key);
}

// Keeps one section per key; setting a known key again moves it to the new section. The mask drops
// the flag bits, so 0xC0000005 is stored as 5.
void CCollideScene::SetPlatformSection(uint64_t key, uint32_t sectionId) {
    for (PlatformKey& entry : m_platformKeys)
        if (entry.key == key) {
            entry.sectionId = sectionId & SECTION_ID_MASK;
            return;
        }
    m_platformKeys.Add({key, sectionId & SECTION_ID_MASK});
}

// Stored ids have at most 24 bits, so as an int they are never negative and −1 is free to mean an
// unknown key.
int CCollideScene::FindSectionByKey(uint64_t key) const {
    for (const PlatformKey& entry : m_platformKeys)
        if (entry.key == key)
            return static_cast<int>(entry.sectionId);
    return -1;
}

// Start with *cursor at 0 and pass the same cursor back until the result is false. The end leaves
// the cursor where it is and sets the key to 0 and the section to −1.
bool CCollideScene::NextPlatformKey(unsigned* cursor, uint64_t* key, int* sectionId) const {
    if (*cursor < m_platformKeys.Count()) {
        const PlatformKey& entry = m_platformKeys[(*cursor)++];
        *key = entry.key;
        *sectionId = static_cast<int>(entry.sectionId);
        return true;
    }
    *key = 0;
    *sectionId = -1;
    return false;
}

// Removes the platform but leaves its pair in m_platformKeys, so FindSectionByKey still answers
// for the key while FindPlatformByKey gives null.
void CCollideScene::UnregisterPlatform(uint32_t sectionId) {
    for (unsigned i = 0; i < m_platforms.Count(); ++i)
        if (m_platforms[i].sectionId == sectionId) {
            // RemoveAt changes the array under the loop, so the search ends here; RegisterPlatform
            // allows no second entry with this id.
            m_platforms.RemoveAt(i);
            return;
        }
}

ICollidePlatform* CCollideScene::FindPlatformBySection(uint32_t sectionId) const {
    for (const PlatformEntry& entry : m_platforms)
        if (entry.sectionId == sectionId)
            return entry.platform;
    return nullptr;
}

namespace {
CollidePoint ServiceToWorld(const CCollideScene* scene, const CollidePoint& point, CollidePlatformFrame frame) {
    if ((point.section & SERVICE_WORLD_BITS) != SERVICE_WORLD_BITS)
        return point;
    const ICollidePlatform* platform = scene->FindPlatformBySection(point.section & SECTION_ID_MASK);
    if (!platform)
        return point;
    const CoTransform transform = platform->GetPlatformTransform(frame);
    // The local point takes the transform's own section word, because TransformPoint asserts that
    // both are on the same section.
    const CoPoint local = {CollideToPhysics({point.x, point.y, point.z}), transform.section};
    const Coord3f world = CollideFromPhysics(transform.TransformPoint(local));
    // Clearing the local bit keeps the point tied to its section but marks it as moved: 0xC0000005
    // becomes 0x80000005. A second conversion then returns it unchanged instead of applying the
    // platform twice.
    return {world.x, world.y, world.z, point.section & ~SECTION_FLAG_LOCAL};
}
}  // namespace

CollidePoint CCollideScene::SectionPointToWorld(const CollidePoint& point) const {
    return ServiceToWorld(this, point, COLLIDE_FRAME_CURRENT);
}

CollidePoint CCollideScene::SectionPointToWorldInterpolated(const CollidePoint& point) const {
    return ServiceToWorld(this, point, COLLIDE_FRAME_INTERPOLATED);
}

// Physics units in and out, in the platform's current frame. The section word is not returned, so
// the caller must remember that the result is a world point.
Coord3f CCollideScene::SectionPointToWorldPhysics(const CoPoint& point) const {
    if ((point.section & SERVICE_WORLD_BITS) != SERVICE_WORLD_BITS)
        return point.v;
    const ICollidePlatform* platform = FindPlatformBySection(point.section & SECTION_ID_MASK);
    if (!platform)
        return point.v;
    const CoTransform transform = platform->GetPlatformTransform(COLLIDE_FRAME_CURRENT);
    return transform.TransformPoint({point.v, transform.section});
}

// Takes the bare section id, not a flagged word. The point goes from game to physics units for the
// inverse transform and back again afterwards.
Coord3f CCollideScene::WorldToLocalPoint(uint32_t sectionId, const Coord3f& point) const {
    const ICollidePlatform* platform = FindPlatformBySection(sectionId);
    if (!platform)
        return point;
    const CoTransform transform = platform->GetPlatformTransform(COLLIDE_FRAME_CURRENT);
    return CollideFromPhysics(transform.InverseTransformPoint(CollideToPhysics(point)).v);
}

Coord3f CCollideScene::LocalToWorldDirection(uint32_t sectionId, const Coord3f& direction, bool interpolated) const {
    const ICollidePlatform* platform = FindPlatformBySection(sectionId);
    if (!platform)
        return direction;
    const CoTransform transform =
        platform->GetPlatformTransform(interpolated ? COLLIDE_FRAME_INTERPOLATED : COLLIDE_FRAME_CURRENT);
    // Negating z is its own inverse, so the same helper converts the direction to physics axes and
    // back. Directions are neither scaled by the unit factor nor translated.
    return CollideDirectionFromPhysics(transform.Rotate(CollideDirectionFromPhysics(direction)));
}

Coord3f CCollideScene::WorldToLocalDirection(uint32_t sectionId, const Coord3f& direction, bool interpolated) const {
    const ICollidePlatform* platform = FindPlatformBySection(sectionId);
    if (!platform)
        return direction;
    const CoTransform transform =
        platform->GetPlatformTransform(interpolated ? COLLIDE_FRAME_INTERPOLATED : COLLIDE_FRAME_CURRENT);
    return CollideDirectionFromPhysics(transform.RotateInverse(CollideDirectionFromPhysics(direction)));
}

CoTransform CCollideScene::LocalToWorldTransform(const CoTransform& transform, bool stored) const {
    if ((transform.section & SERVICE_WORLD_BITS) != SERVICE_WORLD_BITS)
        return transform;
    const ICollidePlatform* platform = FindPlatformBySection(transform.section & SECTION_ID_MASK);
    if (!platform)
        return transform;
    CoTransform out = transform;
    // ComposeInOut asserts matching section ids, and here the input keeps its own word, so the
    // platform's transform must carry the id it was registered under. The result has its local bit
    // cleared.
    platform->GetPlatformTransform(stored ? COLLIDE_FRAME_STORED : COLLIDE_FRAME_CURRENT).ComposeInOut(&out);
    return out;
}

float CCollideScene::GetInterpolationFraction() const {
    const double elapsed = m_currentTime - (m_stepTime - COLLIDE_STEP_SECONDS);
    return static_cast<float>(elapsed / COLLIDE_STEP_SECONDS);
}

Coord3f CCollideScene::ExtrapolatePosition(const Coord3f& velocity, const Coord3f& position) const {
    // Turns the fraction back into seconds: at 0.75 this is 0.03 s, so a velocity of 10 moves the
    // position by 0.3. Velocity and position must share units and axes.
    const float elapsed = GetInterpolationFraction() * COLLIDE_STEP_SECONDS;
    return {position.x + velocity.x * elapsed, position.y + velocity.y * elapsed, position.z + velocity.z * elapsed};
}

// Tracking a body twice keeps the first entry and its pose history. The raw pointer is read on
// every update, so a body must be untracked before it is destroyed.
void CCollideScene::TrackBody(const btCollisionObject* body) {
    for (const TrackedBody& tracked : m_tracked)
        if (tracked.body == body)
            return;
    const CoTransform now = ServiceFromBt(body->getWorldTransform());
    // Both poses start equal, so blending before the first update yields the body's present pose
    // and not a slide from the origin.
    m_tracked.Add({body, now, now});
}

void CCollideScene::UntrackBody(const btCollisionObject* body) {
    for (unsigned i = 0; i < m_tracked.Count(); ++i)
        if (m_tracked[i].body == body) {
            m_tracked.RemoveAt(i);
            return;
        }
}

void CCollideScene::UpdateTrackedBodies() {
    for (TrackedBody& tracked : m_tracked) {
        // The old pose must be saved before it is overwritten. Running this twice without the body
        // moving makes both poses equal, which ends the blend, so it belongs once after each step.
        tracked.last = tracked.current;
        tracked.current = ServiceFromBt(tracked.body->getWorldTransform());
    }
}

CoTransform CCollideScene::InterpolateBodyTransform(const btCollisionObject* body) const {
    for (const TrackedBody& tracked : m_tracked) {
        if (tracked.body != body)
            continue;
        // The fraction is used unclamped, so a value above 1 carries the pose past the current
        // one. For example, x going from 2 to 6 gives 5 at 0.75 and 7 at 1.25.
        const float f = GetInterpolationFraction();
        const Quaternion& a = tracked.last.rotation;
        const Quaternion& b = tracked.current.rotation;
        // Linear and not normalised, as renderers blend poses.
        CoTransform out;
        out.rotation = {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f, a.w + (b.w - a.w) * f};
        const Coord3f& p = tracked.last.translation;
        const Coord3f& q = tracked.current.translation;
        out.translation = {p.x + (q.x - p.x) * f, p.y + (q.y - p.y) * f, p.z + (q.z - p.z) * f};
        return out;
    }
    // An untracked body has no history, so its present transform is returned without blending.
    return ServiceFromBt(body->getWorldTransform());
}

// Clamps each axis on its own and returns true if any axis was moved. The point must be in the
// units of m_mapMin and m_mapMax, which IsInsideMapBounds compares with physics positions. A point
// exactly on a bound counts as inside.
bool CCollideScene::ClampToMapBounds(Coord3f* point) const {
    float* v[3] = {&point->x, &point->y, &point->z};
    bool outside = false;
    for (unsigned i = 0; i < 3; ++i) {
        if (*v[i] < m_mapMin[i]) {
            *v[i] = m_mapMin[i];
            outside = true;
        } else if (*v[i] > m_mapMax[i]) {
            *v[i] = m_mapMax[i];
            outside = true;
        }
    }
    return outside;
}

bool CCollideScene::IsInsideMapBounds(const CoPoint& point) const {
    const Coord3f p = SectionPointToWorldPhysics(point);
    return p.x >= m_mapMin[0] && p.x <= m_mapMax[0] && p.y >= m_mapMin[1] && p.y <= m_mapMax[1] &&
           p.z >= m_mapMin[2] && p.z <= m_mapMax[2];
}

// Reads entries 30 and 31, so the array needs at least 32 floats. The squares let the tests below
// compare squared lengths without a square root.
void CCollideScene::SetLimits(const float* limits) {
    m_positionLimitSq = limits[31] * limits[31];
    m_secondLimitSq = limits[30] * limits[30];
}

bool CCollideScene::IsWithinPositionLimit(const Coord3f& gamePoint) const {
    return IsWithinPositionLimitRaw(CollideToPhysics(gamePoint));
}

// Measures from the physics origin, and a point exactly at the limit is outside. With a limit of
// 100, the point (60, 80, 0) gives 10000, which is not less than 10000.
bool CCollideScene::IsWithinPositionLimitRaw(const Coord3f& p) const {
    return p.x * p.x + p.y * p.y + p.z * p.z < m_positionLimitSq;
}

bool CCollideScene::IsWithinSecondLimit(const Coord3f& p) const {
    return p.x * p.x + p.y * p.y + p.z * p.z < m_secondLimitSq;
}

bool CCollideScene::HasProp(uint64_t key) const {
    return m_props.Get(key) != nullptr;
}

uint64_t CCollideScene::NewPropKey() {
    // The counter advances before the test, so a call never returns the value it started from.
    // Keys of present props are skipped, and so are held keys, which may outlive their prop.
    do
        ++m_keyCounter;
    while (HasProp(m_keyCounter) || m_heldKeys.Get(m_keyCounter));
    return m_keyCounter;
}

void CCollideScene::ReleasePropKey(uint64_t key) {
    uint32_t* held = m_heldKeys.Get(key);
    // Each release takes one hold off the key, and the last one removes the entry so that
    // NewPropKey may use the key again. A key that is not held is ignored.
    if (held && !--*held)
        m_heldKeys.Remove(key);
}

namespace {
struct ServiceBoxCollector final : btBroadphaseAabbCallback {
    TArray<CCollider*>* out;
    uint32_t kindMask;
    bool process(const btBroadphaseProxy* proxy) override {
        const auto* body = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const uint32_t layer = static_cast<uint32_t>(body->getUserIndex());
        const auto* entity = static_cast<const CCollideEntity*>(body->getUserPointer());
        // Passes layers 1 to 10 and so leaves out props, terrain, zones and obstacles. Bullet's
        // default user index of −1 becomes a huge unsigned value and is rejected too.
        if (layer < 1 || layer > 10 || !entity || !entity->collider)
            return true;
        // The collider's kind is used as a bit number, so it must stay below 32.
        if (kindMask & (1u << entity->collider->GetKind()))
            out->Add(entity->collider);
        return true;
    }
};
}  // namespace

// The box is the low x, y, z followed by the high x, y, z, in game units. Matches are appended by
// broadphase bounds, so a collider can be listed although its exact shape lies outside the box.
void CCollideScene::FindCollidersInBox(uint32_t kindMask, const float box[6], TArray<CCollider*>* out) {
    // Negating z swaps its ends, so the physics low comes from the game high: z from 32 to 96
    // becomes −3 to −1.
    const btVector3 low(box[0] / COLLIDE_UNITS, box[1] / COLLIDE_UNITS, -box[5] / COLLIDE_UNITS);
    const btVector3 high(box[3] / COLLIDE_UNITS, box[4] / COLLIDE_UNITS, -box[2] / COLLIDE_UNITS);
    ServiceBoxCollector collector;
    collector.out = out;
    collector.kindMask = kindMask;
    m_world->broadphase->aabbTest(low, high, collector);
}

ICollidePlatform* CCollideScene::FindPlatformByKey(uint64_t key) const {
    const int section = FindSectionByKey(key);
    return section < 0 ? nullptr : FindPlatformBySection(static_cast<uint32_t>(section));
}

bool CCollideScene::SphereCast(const Coord3f& from, const Coord3f& to, float radius, Coord3f* at) {
    const float r = radius / COLLIDE_UNITS;
    // The negated comparison also catches NaN, which a plain r <= 0 would let through. Unusable
    // radii are turned away before a shape is requested for them.
    if (!(r > 0) || !std::isfinite(r))
        return false;
    CollideHit hit;
    if (!CollideCastShapeFirst(this, GetSphereShape(r), CollideToPhysics(from), CollideToPhysics(to),
                               COLLIDE_LAYER_MASK_WORLD, &hit))
        return false;
    // A hit on a platform may be local to its section, so it is moved to the world before the
    // section word is dropped. On a miss *at is left untouched.
    const CollidePoint world = SectionPointToWorld(hit.position);
    *at = {world.x, world.y, world.z};
    return true;
}

// Appends the text as bytes without its terminating zero, so the reader must take the length from
// the array.
void CCollideScene::GetKitMemoryStatistics(TArray<uint8_t>* out) const {
    char text[512] = {};
    CollideKitGetMemoryStatistics(text, sizeof(text));
    for (const char* c = text; *c; ++c)
        out->Add(static_cast<uint8_t>(*c));
}
