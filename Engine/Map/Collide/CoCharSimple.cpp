// The simple client character.

#include "Engine/Map/Collide/CoCharSimple.h"

#include <cmath>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Collide/CoBullet.h"
#include "Engine/Map/Collide/CoChar.h"
#include "Engine/Map/Collide/CoKeyframed.h"
#include "Engine/Map/Collide/CoQuery.h"

namespace {

// Walks a character along queued path points without simulating a body. Create checks the input
// and builds the phantom, path calls fill a queue, and Step drains it at walk speed. m_position
// and m_section hold the logical feet in the section's frame; Sync turns them into a
// ground-snapped world target and the velocities that reach it in one step. The next Step
// integrates those velocities before it moves the feet again, so the shown centre trails the
// logical feet. A new section has to be attached before Sync, which reads the platform to decide
// whether the character may sleep.
constexpr float SIMPLE_SWIM_LINE = -1.25f;
// Physics units. Create caps the radius here, so wider characters share one thin probe box width.
constexpr float SIMPLE_RADIUS_MAX = 0.05f;
// GroundProbe adds this to half the height in both directions, and RefreshPhantom adds it to the
// phantom's half height, so a change here alters both.
constexpr float SIMPLE_PROBE_REACH = 1.5f;
// Per-axis distance within which Sync takes the world centre as already at its target and gives it
// no velocity.
constexpr float SIMPLE_SAME = 0.01f;
// 32.01 units a second, squared: beyond it a move is a jump in position.
constexpr float SIMPLE_JUMP_SQ = 1024.64f;
constexpr float SIMPLE_SPEED_MAX = 1000.0f;

Coord3f SimpleAdd(const Coord3f& a, const Coord3f& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Coord3f SimpleSub(const Coord3f& a, const Coord3f& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Coord3f SimpleScale(const Coord3f& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float SimpleLength2(const Coord3f& a) { return a.x * a.x + a.y * a.y + a.z * a.z; }
bool SimpleFinite(const Coord3f& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

// A section word names a platform when both bits are set, so the tests compare with the whole
// mask; a plain nonzero test would pass on one bit alone.
constexpr uint32_t SIMPLE_PLATFORM_BITS = SECTION_FLAG_SECTION | SECTION_FLAG_LOCAL;

// The character's presence in the world: a box that keeps only the static
// world's bodies among its overlaps.
class SimpleStaticPhantom final : public btGhostObject {
public:
    void addOverlappingObjectInternal(btBroadphaseProxy* proxy, btBroadphaseProxy* thisProxy) override {
        if (Passes(proxy))
            btGhostObject::addOverlappingObjectInternal(proxy, thisProxy);
    }
    // The filter must give the same answer as when the body was added, or the overlap would stay
    // in the list. It reads the body's user pointer, so that pointer has to outlive the body's
    // removal from the world.
    void removeOverlappingObjectInternal(btBroadphaseProxy* proxy, btDispatcher* dispatcher,
                                         btBroadphaseProxy* thisProxy) override {
        if (Passes(proxy))
            btGhostObject::removeOverlappingObjectInternal(proxy, dispatcher, thisProxy);
    }

private:
    static bool Passes(const btBroadphaseProxy* proxy) {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // Ghosts are turned away before the user pointer is read, because the cast below holds for
        // bodies that carry a CCollideEntity.
        if (!object || object->getInternalType() == btCollisionObject::CO_GHOST_OBJECT)
            return false;
        const auto* entity = static_cast<const CCollideEntity*>(object->getUserPointer());
        return entity && (CollideLayerBit(entity->GetCollisionLayer()) & COLLIDE_LAYER_MASK_WORLD);
    }
};

}  // namespace

// Input is in game units and is checked before anything is allocated, so a refusal leaves nothing
// to free. The character comes back outside the scene, and the caller still has to call
// EnterScene.
CColliderCharSimple* CColliderCharSimple::Create(CCollideScene* scene, uint32_t flags, const CollidePoint& position,
                                                 float height, float radius, float maxSlopeDegrees,
                                                 IColliderNotify* owner) {
    const Coord3f start = CollideToPhysics({position.x, position.y, position.z});
    if (!DATA_CHECK_OK(SimpleFinite(start) && scene->IsInsideMapBounds({start, position.section}),
                       "simple character: start %f %f %f", position.x, position.y, position.z) ||
        !DATA_CHECK_OK(height > 0 && height < 1.0e4f && radius > 0 && radius < 1.0e4f,
                       "simple character: height %f radius %f", height, radius))
        return nullptr;
    auto* c = MemNew<CColliderCharSimple>(MemCategoryGetCollide(), scene, owner);
    // Compared with the radius before it is capped: height 1 with radius 2 becomes 4.1.
    if (height < 2 * radius)
        height = 2 * radius + 0.1f;
    c->m_height = height / COLLIDE_UNITS;
    c->m_radius = std::fmin(radius / COLLIDE_UNITS, SIMPLE_RADIUS_MAX);
    // Keeps the height strictly different from twice the capped radius, this time in physics
    // units.
    if (c->m_height == 2 * c->m_radius)
        c->m_height += 0.1f;
    if (flags & 1)
        c->m_flags |= FLAG_LAYER_TWO;
    c->m_slopeTangent = std::tan(maxSlopeDegrees * 0.017453292f);
    // The address picks a starting count from 0 to 3, which spreads the phantom refreshes of many
    // characters over different steps. An address ending in 0x30 gives 3, so its first Step
    // refreshes.
    c->m_refreshCounter = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(c) >> 4) & 3;
    // Side of the square inscribed in the radius's circle: 0.05 gives about 0.0707.
    c->m_shape = scene->GetBoxShape(c->m_radius / 1.4142135f * 2, c->m_height);
    c->m_position = start;
    c->m_section = position.section;
    // Starting on the ground leaves no first drop for Sync to turn into motion. It must come
    // before RefreshPhantom, which centres the phantom on m_world.
    c->m_world = c->GroundProbe(c->ToWorld(start, position.section));
    c->m_reference = c->m_world;
    c->AttachToSection();
    c->RefreshPhantom();
    return c;
}

CColliderCharSimple::~CColliderCharSimple() {
    if (IsInScene())
        LeaveScene();
    if (m_platform)
        m_platform->RemoveRider(this);
    // Bullet objects do not own their shape, so the box made in RefreshPhantom is freed here,
    // before the pointer to it goes. m_shape came from the scene and is not deleted. This
    // m_phantom is the ghost object of this class, separate from the base's visibility phantom of
    // the same name.
    if (m_phantom)
        delete m_phantom->getCollisionShape();
    delete m_phantom;
}

Coord3f CColliderCharSimple::ToWorld(const Coord3f& position, uint32_t section) const {
    return GetScene()->SectionPointToWorldPhysics({position, section});
}

// Takes the feet in world physics units and returns the centre of the body standing there. With
// height 2 and feet at z 10 the cast runs from 12.5 to 7.5; a hit at z 9.2 returns a centre at
// 10.2, and no hit returns 11, so a character over a gap keeps its height.
Coord3f CColliderCharSimple::GroundProbe(const Coord3f& at) const {
    const Coord3f reach = {0, 0, m_height / 2 + SIMPLE_PROBE_REACH};
    const Coord3f from = SimpleAdd(at, reach);
    // In water the probe stops at the feet: a swimmer is not pulled down.
    const Coord3f to = at.z <= SIMPLE_SWIM_LINE ? at : SimpleSub(at, reach);
    CollideHit hit;
    if (CollideCastShapeFirst(GetScene(), m_shape, from, to, COLLIDE_LAYER_MASK_WORLD, &hit))
        return SimpleAdd(CollideToPhysics({hit.position.x, hit.position.y, hit.position.z}), {0, 0, m_height / 2});
    return SimpleAdd(at, {0, 0, m_height / 2});
}

void CColliderCharSimple::EnterScene() {
    ASSERT(!IsInScene());
    // Create has already made the phantom. The base call then posts the enter notification ahead
    // of the one from Wake.
    GetScene()->AddPhantom(m_phantom);
    CCollider::EnterScene();
    Wake();
}

void CColliderCharSimple::LeaveScene() {
    ASSERT(IsInScene());
    ClearPath();
    // Sleeping before the base call posts the sleep notification ahead of the leave one.
    Sleep();
    GetScene()->RemovePhantom(m_phantom);
    CCollider::LeaveScene();
}

// Also drops the face-movement option and both velocities, so the option has to be given again
// with the next path. The position stays.
void CColliderCharSimple::ClearPath() {
    m_flags &= ~FLAG_FACE_MOVEMENT;
    m_path.Clear();
    m_estimatedVelocity = {0, 0, 0};
    m_velocity = {0, 0, 0};
}

void CColliderCharSimple::AddPathPoints(const CollidePoint* points, unsigned count, uint32_t options) {
    if (!IsInScene())
        return;
    Wake();
    // The option belongs to the character and not to the points, so the latest call also decides
    // for points queued earlier.
    if (options & 1)
        m_flags |= FLAG_FACE_MOVEMENT;
    else
        m_flags &= ~FLAG_FACE_MOVEMENT;
    for (unsigned i = 0; i < count; ++i) {
        const Coord3f p = CollideToPhysics({points[i].x, points[i].y, points[i].z});
        // A bad point is dropped alone and the rest of the batch is still queued. Coordinates stay
        // in the section's own frame, and the section word keeps its at-once bit for FollowPath.
        if (DATA_CHECK_OK(SimpleFinite(p) && GetScene()->IsWithinPositionLimitRaw(p), "simple character: path point %f %f %f",
                          points[i].x, points[i].y, points[i].z))
            m_path.Add({p.x, p.y, p.z, points[i].section});
    }
}

void CColliderCharSimple::AppendPathPoint(const CollidePoint& point, uint32_t options) {
    AddPathPoints(&point, 1, options);
}

void CColliderCharSimple::Stop() {
    if (!IsInScene())
        return;
    Wake();
    ClearPath();
}

void CColliderCharSimple::Teleport(const CollidePoint& position) {
    Coord3f p = CollideToPhysics({position.x, position.y, position.z});
    if (!DATA_CHECK_OK(SimpleFinite(p), "simple character: teleport to %f %f %f", position.x, position.y, position.z))
        return;
    uint32_t section = position.section;
    Coord3f world = ToWorld(p, section);
    // The clamp works on the world point, so after a correction the result is stored as a world
    // position with section 0; the old section would transform it a second time.
    if (GetScene()->ClampToMapBounds(&world)) {
        DataCheckFailed(__FILE__, __LINE__, "simple character: teleport to %f %f %f outside the map", position.x,
                        position.y, position.z);
        p = world;
        section = 0;
    }
    Wake();
    // The path has to be empty before Sync, or the character would walk on from the new place
    // towards its old points.
    ClearPath();
    m_position = p;
    m_section = section;
    AttachToSection();
    Sync();
    RefreshPhantom();
}

// Safe to repeat: an unchanged platform returns early and keeps its rider entry. A section that
// names no platform, or one that is not keyframed, gives null and so detaches the character.
void CColliderCharSimple::AttachToSection() {
    CColliderKeyframed* platform = nullptr;
    if ((m_section & SIMPLE_PLATFORM_BITS) == SIMPLE_PLATFORM_BITS)
        platform = dynamic_cast<CColliderKeyframed*>(GetScene()->FindPlatformBySection(m_section & SECTION_ID_MASK));
    if (platform == m_platform)
        return;
    if (m_platform)
        m_platform->RemoveRider(this);
    m_platform = platform;
    if (m_platform)
        m_platform->AddRider(this);
    Wake();
}

void CColliderCharSimple::PlatformMoved() {
    if (!m_platform)
        return;
    Wake();
    // m_position is relative to the platform and has not changed; Sync finds the new world target
    // by transforming it again.
    Sync();
    RefreshPhantom();
}

void CColliderCharSimple::PlatformDetached() {
    if (!m_platform)
        return;
    // The platform's points become world points where the platform leaves them.
    m_position = ToWorld(m_position, m_section);
    m_section = 0;
    for (CollidePoint& point : m_path) {
        if ((point.section & SIMPLE_PLATFORM_BITS) != SIMPLE_PLATFORM_BITS)
            continue;
        // The at-once bit is masked off for the lookup and put back in the result, so such a point
        // ends with that bit alone as its section word.
        const Coord3f world = ToWorld({point.x, point.y, point.z}, point.section & ~COLLIDE_PATH_POINT_AT_ONCE);
        point = {world.x, world.y, world.z, point.section & COLLIDE_PATH_POINT_AT_ONCE};
    }
    m_platform->RemoveRider(this);
    m_platform = nullptr;
    Wake();
}

unsigned CColliderCharSimple::GetStaticOverlapCount() const {
    return m_phantom ? static_cast<unsigned>(m_phantom->getNumOverlappingObjects()) : 0;
}

CharSnapshot CColliderCharSimple::GetSnapshot() const {
    return {m_position, m_section, m_estimatedVelocity, 0, 0};
}

void CColliderCharSimple::RestoreSnapshot(const CharSnapshot& snapshot, uint32_t step) {
    (void)step;
    if (!IsInScene())
        return;
    const Coord3f world = ToWorld(snapshot.position, snapshot.section);
    if (!DATA_CHECK_OK(SimpleFinite(world) && GetScene()->IsInsideMapBounds({world, 0}),
                       "simple character: snapshot %f %f %f outside the map", snapshot.position.x,
                       snapshot.position.y, snapshot.position.z))
        return;
    // The snapshot's velocity is not read; Sync derives a new one from the distance to the
    // restored place.
    Wake();
    m_position = snapshot.position;
    m_section = snapshot.section;
    AttachToSection();
    Sync();
}

Coord3f CColliderCharSimple::GetWorldFacing() const {
    const Coord3f f = m_platform ? m_platform->GetPlatformTransform(COLLIDE_FRAME_CURRENT).Rotate(m_facing) : m_facing;
    return CollideDirectionFromPhysics(f);
}

float CColliderCharSimple::GetSmoothedSpeed() const {
    return IsInScene() ? std::sqrt(SimpleLength2(m_velocity)) * COLLIDE_UNITS : 0.0f;
}

CharCompactState CColliderCharSimple::GetCompactState() const { return {m_position, m_section, GetMovementState(), 0}; }

Coord3f CColliderCharSimple::GetPosition() const {
    const Coord3f at = GetScene()->ExtrapolatePosition(m_estimatedVelocity, m_reference);
    // The reference is a body centre, so half the height comes off to reach the feet.
    return CollideFromPhysics(SimpleSub(at, {0, 0, m_height / 2}));
}

void CColliderCharSimple::SetWalkSpeed(float speed) {
    const float physics = speed / COLLIDE_UNITS;
    if (!DATA_CHECK_OK(std::isfinite(physics) && physics >= 0 && physics <= SIMPLE_SPEED_MAX,
                       "simple character: walk speed %f", speed)) {
        // A finite speed above the limit becomes the limit; negative, infinite and NaN speeds
        // become 0, which halts the path without clearing it.
        m_speed = std::isfinite(physics) && physics > 0 ? SIMPLE_SPEED_MAX : 0;
        return;
    }
    m_speed = physics;
    if (m_speed != 0)
        Wake();
    // The phantom's margin grows with the speed, so the box is resized now instead of at the next
    // periodic refresh.
    RefreshPhantom();
}

void CColliderCharSimple::SetFacing(const Coord3f& facing) {
    // The same conversion serves both directions here and in GetFacing, which relies on it being
    // its own inverse.
    Coord3f f = CollideDirectionFromPhysics(facing);
    // The limit is on the squared length, so a facing shorter than 0.001 is refused and the old
    // one stays. NaN and infinite parts fail the same check.
    const float length2 = SimpleLength2(f);
    if (!DATA_CHECK_OK(std::isfinite(length2) && length2 > 1.0e-6f, "simple character: facing %f %f %f", facing.x,
                       facing.y, facing.z))
        return;
    // Facings from movement messages are made unit length.
    m_facing = SimpleScale(f, 1.0f / std::sqrt(length2));
}

CollidePoint CColliderCharSimple::GetBasePosition() const {
    const Coord3f p = CollideFromPhysics(m_position);
    return {p.x, p.y, p.z, m_section};
}

Coord3f CColliderCharSimple::GetFeetPosition() const {
    return CollideFromPhysics(SimpleSub(m_world, {0, 0, m_height / 2}));
}

uint32_t CColliderCharSimple::GetMovementState() const {
    return m_world.z - m_height / 2 <= SIMPLE_SWIM_LINE ? 3 : 0;
}

// Spends one step's travel on the queue. With a budget of 0.5 and points 0.2 and then 1.0 further
// on, the first is reached and removed, and the remaining 0.3 goes towards the second. At speed 0
// even at-once points wait.
void CColliderCharSimple::FollowPath() {
    float budget = m_speed * COLLIDE_STEP_SECONDS;
    Coord3f c = m_position;
    while (budget > 0 && m_path.Count()) {
        const CollidePoint& e = m_path[0];
        const Coord3f target = {e.x, e.y, e.z};
        // An at-once point costs no budget, so the feet can change to another section's
        // coordinates without a distance being measured between two frames.
        const float t = (e.section & COLLIDE_PATH_POINT_AT_ONCE) ? 0.0f : std::sqrt(SimpleLength2(SimpleSub(target, c)));
        if (t > budget) {
            // t is greater than a positive budget here, so the division is sound. m_section is
            // left alone because the feet are still in the frame of the last point reached.
            c = SimpleAdd(c, SimpleScale(SimpleSub(target, c), budget / t));
            break;
        }
        m_section = e.section & ~COLLIDE_PATH_POINT_AT_ONCE;
        // e refers into the array and is invalid after this; target is a copy, so it can still be
        // used below.
        m_path.RemoveAt(0);
        budget -= t;
        c = target;
    }
    m_position = c;
    AttachToSection();
}

void CColliderCharSimple::Sync() {
    const Coord3f w = ToWorld(m_position, m_section);
    // The offset holds both the lift from feet to centre and the ground correction. It is applied
    // to the section position and to the world position.
    const Coord3f off = SimpleSub(GroundProbe(w), w);
    const Coord3f r = SimpleAdd(m_position, off);
    m_estimatedVelocity = SimpleScale(SimpleSub(r, m_reference), 1.0f / COLLIDE_STEP_SECONDS);
    if ((m_flags & FLAG_FACE_MOVEMENT) && SimpleLength2(m_estimatedVelocity) >= 1.0e-4f) {
        Coord3f f = m_estimatedVelocity;
        // Out of the water the facing stays level. A purely vertical move then leaves nothing to
        // normalise, and the next check keeps the old facing.
        if (m_world.z > SIMPLE_SWIM_LINE)
            f.z = 0;
        if (SimpleLength2(f) >= 1.0e-8f)
            m_facing = SimpleScale(f, 1.0f / std::sqrt(SimpleLength2(f)));
    }
    // The reference is put at its target at once, so the rendered position does not sweep across a
    // jump.
    if (SimpleLength2(m_estimatedVelocity) > SIMPLE_JUMP_SQ) {
        m_estimatedVelocity = {0, 0, 0};
        m_reference = r;
    }
    const Coord3f d = SimpleAdd(w, off);
    const Coord3f delta = SimpleSub(d, m_world);
    if (std::fabs(delta.x) <= SIMPLE_SAME && std::fabs(delta.y) <= SIMPLE_SAME && std::fabs(delta.z) <= SIMPLE_SAME) {
        m_velocity = {0, 0, 0};
    } else {
        m_velocity = SimpleScale(delta, 1.0f / COLLIDE_STEP_SECONDS);
        if (SimpleLength2(m_velocity) > SIMPLE_JUMP_SQ) {
            m_world = d;
            m_velocity = {0, 0, 0};
            RefreshPhantom();
        }
    }
    // A rider stays up while its platform is; one in a platform's section
    // without riding it waits for the platform.
    const bool stayUp = m_platform ? m_platform->IsAwake()
                                   : (m_section & SIMPLE_PLATFORM_BITS) == SIMPLE_PLATFORM_BITS &&
                                         GetScene()->FindPlatformBySection(m_section & SECTION_ID_MASK);
    if (m_path.Count() == 0 && !stayUp) {
        // With the path finished the centre is placed on its target exactly, because no later step
        // will carry it there once the character sleeps.
        m_world = d;
        RefreshPhantom();
        ClearPath();
        Sleep();
    }
}

void CColliderCharSimple::Step(float, uint32_t) {
    if (!IsInScene())
        return;
    // The section's platform may not have been found earlier, so the lookup is tried again until
    // it succeeds.
    if (!m_platform)
        AttachToSection();
    // Completes the motion the previous Sync planned; this has to precede FollowPath and Sync,
    // which plan the next one.
    m_world = SimpleAdd(m_world, SimpleScale(m_velocity, COLLIDE_STEP_SECONDS));
    m_reference = SimpleAdd(m_reference, SimpleScale(m_estimatedVelocity, COLLIDE_STEP_SECONDS));
    if (++m_refreshCounter >= 4) {
        m_refreshCounter = 0;
        RefreshPhantom();
    }
    if (m_path.Count())
        FollowPath();
    else
        m_velocity = {0, 0, 0};
    Sync();
}

void CColliderCharSimple::RefreshPhantom() {
    // Room for 0.16 seconds of walking, at least 0.16 units, as the box is not refreshed on each
    // step. Speed 7.625 gives 1.22; with radius 0.05 the half width is 1.77, and with height 2 and
    // a 45 degree slope the half height is 5.72.
    const float m = std::fmax(m_speed, 1.0f) * 0.16f;
    const btVector3 half(m_radius + m + 0.5f, m_radius + m + 0.5f,
                         std::fmax(m, m_slopeTangent * m) + 1 + m_height + SIMPLE_PROBE_REACH);
    if (!m_phantom) {
        m_phantom = new SimpleStaticPhantom();
        m_phantom->setCollisionShape(new btBoxShape(half));
        m_phantom->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // The layer is read when the phantom is first made, so Create sets FLAG_LAYER_TWO before
        // its first refresh.
        m_phantom->setUserIndex(static_cast<int>(m_flags & FLAG_LAYER_TWO ? COLLIDE_LAYER_CHARACTER_2
                                                                           : COLLIDE_LAYER_CHARACTER));
    } else {
        auto* box = static_cast<btBoxShape*>(m_phantom->getCollisionShape());
        const btScalar margin = box->getMargin();
        // Bullet's box constructor takes the margin off by itself, but this setter stores the
        // value as given, so the margin is subtracted by hand.
        box->setImplicitShapeDimensions(half - btVector3(margin, margin, margin));
    }
    m_phantom->setWorldTransform(btTransform(btQuaternion::getIdentity(), CollideBt(m_world)));
    // Outside the world the phantom has no broadphase handle and there is no entry to update.
    if (m_phantom->getBroadphaseHandle())
        GetScene()->GetWorld()->world->updateSingleAabb(m_phantom);
}
