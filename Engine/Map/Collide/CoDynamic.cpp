// Dynamic colliders.

#include "Engine/Map/Collide/CoDynamic.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Collide/CoBullet.h"
#include "Engine/Map/Collide/CoQuery.h"

namespace {

// 9.8 physics units a second squared, over one step.
constexpr float DYNAMIC_GRAVITY_STEP = 0.392f;
// Physics units, compared on each axis separately.
constexpr float DYNAMIC_TARGET_SAME = 0.01f;
// Speeds past this (physics units a second) are not movement.
constexpr float DYNAMIC_SPEED_MAX = 1000.0f;

bool DynamicFinite(const Coord3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Speeds from outside: out of range is logged and clamped, NaN becomes 0.
float DynamicSpeed(float speed) {
    const float physics = speed / COLLIDE_UNITS;
    if (DATA_CHECK_OK(std::isfinite(physics) && physics >= 0 && physics <= DYNAMIC_SPEED_MAX,
                      "dynamic collider: speed %f", speed))
        return physics;
    // Negative, NaN and infinite speeds give 0; a finite one above the limit gives the limit, so
    // 5000 becomes 1000.
    return std::isfinite(physics) && physics > 0 ? DYNAMIC_SPEED_MAX : 0.0f;
}

}  // namespace

// Returns null when the start or the sizes are refused. The new collider has its body but is not
// in the scene until EnterScene.
CColliderDynamic* CColliderDynamic::Create(CCollideScene* scene, const CollidePoint& position, IColliderNotify* owner,
                                           float radius, float mass) {
    const Coord3f at = scene->SectionPointToWorldPhysics({CollideToPhysics({position.x, position.y, position.z}),
                                                         position.section});
    // Everything is checked before the first allocation, so a refusal has nothing to free. NaN
    // fails the radius and mass comparisons too.
    if (!DATA_CHECK_OK(DynamicFinite(at) && scene->IsInsideMapBounds({at, 0}), "dynamic collider: start %f %f %f",
                       position.x, position.y, position.z) ||
        !DATA_CHECK_OK(radius > 0 && radius < 1.0e4f && mass > 0 && mass < 1.0e6f,
                       "dynamic collider: radius %f mass %f", radius, mass))
        return nullptr;
    auto* collider = MemNew<CColliderDynamic>(MemCategoryGetCollide(), scene, owner);
    collider->m_radius = radius / COLLIDE_UNITS;
    // The shape is a cube: r is its half extent, so a radius of 0.5 physics units gives sides of
    // 1.
    const float r = collider->m_radius;
    collider->m_shape = new btBoxShape(btVector3(r, r, r));
    btVector3 inertia;
    collider->m_shape->calculateLocalInertia(mass, inertia);
    // There is no motion state, so the body's own world transform is the one record of its place,
    // and the rest of the class reads and writes it directly.
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, collider->m_shape, inertia);
    info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), CollideBt(at));
    collider->m_body = new btRigidBody(info);
    // Fast small bodies sweep their moves so as not to pass through walls.
    collider->m_body->setCcdMotionThreshold(r);
    // The swept sphere is kept a little smaller than the box so that it stays inside it. The sweep
    // is used only when a step's move is longer than r.
    collider->m_body->setCcdSweptSphereRadius(r * 0.9f);
    collider->SetBody(collider->m_body, COLLIDE_LAYER_DYNAMIC);
    return collider;
}

// The order matters: the base must let go of the body before it is deleted, and the body points at
// the shape, so the shape goes last.
CColliderDynamic::~CColliderDynamic() {
    if (IsInScene())
        CCollider::LeaveScene();
    ClearBody();
    delete m_body;
    delete m_shape;
}

void CColliderDynamic::EnterScene() {
    ASSERT(!IsInScene());
    CCollider::EnterScene();
    Wake();
}

// Mirrors EnterScene: sleep first, then leave. While the scene steps, the base puts the leaving
// off until the step is over.
void CColliderDynamic::LeaveScene() {
    ASSERT(IsInScene());
    Sleep();
    CCollider::LeaveScene();
}

Coord3f CColliderDynamic::GetWorldPosition() const {
    return CollideFromPhysics(CollideCoord(m_body->getWorldTransform().getOrigin()));
}

Coord3f CColliderDynamic::GetVelocity() const {
    return IsInScene() ? CollideFromPhysics(CollideCoord(m_body->getLinearVelocity())) : Coord3f{0, 0, 0};
}

CollidePoint CColliderDynamic::GetTarget() const {
    const Coord3f t = CollideFromPhysics(m_target);
    return {t.x, t.y, t.z, m_targetSection};
}

// Takes physics units, whereas GetVelocity returns game units. The forced activation is needed
// because Bullet does not move a sleeping body, and setting a velocity does not wake it.
void CColliderDynamic::SetVelocity(const Coord3f& v) {
    m_body->activate(true);
    m_body->setLinearVelocity(CollideBt(v));
}

// Writes the converted point even when it refuses it, so callers pass a local and copy it to
// m_target only on true.
bool CColliderDynamic::AcceptTarget(const CollidePoint& target, Coord3f* physics) const {
    *physics = GetScene()->SectionPointToWorldPhysics({CollideToPhysics({target.x, target.y, target.z}), target.section});
    return DATA_CHECK_OK(DynamicFinite(*physics) && GetScene()->IsWithinPositionLimitRaw(*physics),
                         "dynamic collider: target %f %f %f", target.x, target.y, target.z);
}

// Picks the flight time from the horizontal distance and speed, then the climb that fits. For a
// target 10 units off and 3 up at speed 5, t is 2 and the upward speed 1.5 + 9.8 = 11.3; after 2
// seconds gravity has taken 19.6 of the 22.6 climbed, leaving 3.
void CColliderDynamic::LaunchToTarget() {
    const btVector3 d = CollideBt(m_target) - m_body->getWorldTransform().getOrigin();
    const float horizontal = std::sqrt(d.x() * d.x() + d.y() * d.y());
    // Without a speed or a horizontal distance there is no flight time to divide by, so the body
    // is stopped instead.
    if (m_desiredSpeed <= 0 || horizontal <= 0) {
        SetVelocity({0, 0, 0});
        return;
    }
    const float t = horizontal / m_desiredSpeed;
    // Up by half of what gravity takes away over the flight: the body
    // arrives at the target's height.
    SetVelocity({d.x() / t, d.y() / t, d.z() / t + 4.9f * t});
}

void CColliderDynamic::HeadForTarget() {
    btVector3 d = CollideBt(m_target) - m_body->getWorldTransform().getOrigin();
    // A zero vector cannot be normalized; a body already on the target gets zero velocity.
    if (d.length2() > 0)
        d.normalize();
    SetVelocity(CollideCoord(d * m_desiredSpeed));
}

void CColliderDynamic::ThrowAt(const CollidePoint& target, float speed) {
    Coord3f physics;
    if (!AcceptTarget(target, &physics))
        return;
    // Speed and target must be stored before the launch, which reads both.
    m_desiredSpeed = DynamicSpeed(speed);
    m_mode = COLLIDER_DYNAMIC_THROWN;
    m_target = physics;
    m_targetSection = target.section;
    LaunchToTarget();
}

void CColliderDynamic::Launch(const Coord3f& velocity) {
    const Coord3f v = CollideToPhysics(velocity);
    if (!DATA_CHECK_OK(DynamicFinite(v) && v.x * v.x + v.y * v.y + v.z * v.z <= DYNAMIC_SPEED_MAX * DYNAMIC_SPEED_MAX,
                       "dynamic collider: launch %f %f %f", velocity.x, velocity.y, velocity.z))
        return;
    m_mode = COLLIDER_DYNAMIC_THROWN;
    // Only the horizontal part is kept, as LaunchToTarget uses it. After a launch straight up it
    // is 0, and SetTarget then refuses new targets.
    m_desiredSpeed = std::sqrt(v.x * v.x + v.y * v.y);
    SetVelocity(v);
}

void CColliderDynamic::WalkTo(const CollidePoint& target, float speed) {
    Coord3f physics;
    if (!AcceptTarget(target, &physics))
        return;
    m_desiredSpeed = DynamicSpeed(speed);
    m_mode = COLLIDER_DYNAMIC_WALKING;
    m_target = physics;
    m_targetSection = target.section;
    // This gives only the first velocity; from the next step on WalkStep replaces it to follow the
    // ground.
    HeadForTarget();
}

void CColliderDynamic::FlyTo(const CollidePoint& target, float speed) {
    WalkTo(target, speed);
    // Step has no branch for this mode, so the straight velocity is neither bent by gravity there
    // nor fitted to the ground, and nothing there ends the move at the target.
    m_mode = COLLIDER_DYNAMIC_FLYING;
}

void CColliderDynamic::SetTarget(const CollidePoint& target) {
    if (!DATA_CHECK_OK(m_desiredSpeed != 0, "dynamic collider: a new target without a speed"))
        return;
    Coord3f physics;
    if (!AcceptTarget(target, &physics))
        return;
    // A repeated target must not restart a throw in mid-air with a fresh climb. The stored target
    // stays unchanged here, so small shifts add up: two of 0.006 on one axis make 0.012 and the
    // second one counts.
    if (std::fabs(physics.x - m_target.x) <= DYNAMIC_TARGET_SAME && std::fabs(physics.y - m_target.y) <= DYNAMIC_TARGET_SAME &&
        std::fabs(physics.z - m_target.z) <= DYNAMIC_TARGET_SAME)
        return;
    m_target = physics;
    m_targetSection = target.section;
    if (m_mode == COLLIDER_DYNAMIC_THROWN)
        LaunchToTarget();
    else if (m_mode == COLLIDER_DYNAMIC_WALKING || m_mode == COLLIDER_DYNAMIC_FLYING)
        HeadForTarget();
    else
        SetVelocity({0, 0, 0});
}

// Places the body directly, keeping its rotation, velocity and mode. A point that is not finite is
// refused; one outside the map is logged and clamped.
void CColliderDynamic::SetPosition(const CollidePoint& position) {
    Coord3f at = GetScene()->SectionPointToWorldPhysics({CollideToPhysics({position.x, position.y, position.z}),
                                                         position.section});
    if (!DATA_CHECK_OK(DynamicFinite(at), "dynamic collider: position %f %f %f", position.x, position.y, position.z))
        return;
    if (GetScene()->ClampToMapBounds(&at))
        DataCheckFailed(__FILE__, __LINE__, "dynamic collider: position %f %f %f outside the map", position.x,
                        position.y, position.z);
    btTransform transform = m_body->getWorldTransform();
    transform.setOrigin(CollideBt(at));
    m_body->setWorldTransform(transform);
    // Bullet keeps a second transform for interpolation, which would otherwise still hold the old
    // place.
    m_body->setInterpolationWorldTransform(transform);
    // The handle exists only while the body is in the world. Refreshing its box lets queries find
    // the body at the new place before the next step.
    if (m_body->getBroadphaseHandle())
        GetScene()->GetWorld()->world->updateSingleAabb(m_body);
}

ColliderDynamicState CColliderDynamic::GetState() const {
    const Coord3f at = GetWorldPosition();
    const Coord3f target = CollideFromPhysics(m_target);
    // The target is kept in world space: its word keeps the section but
    // no longer says local.
    return {{at.x, at.y, at.z, 0},
            {target.x, target.y, target.z, m_targetSection & ~SECTION_FLAG_LOCAL},
            GetVelocity(),
            m_desiredSpeed * COLLIDE_UNITS,
            m_mode};
}

// Each field is checked on its own: a refused target keeps the old one while the rest is still
// restored. The velocity is set as saved instead of relaunching, so a throw goes on from the
// middle of its arc.
void CColliderDynamic::RestoreState(const ColliderDynamicState& state) {
    m_desiredSpeed = DynamicSpeed(state.desiredSpeed);
    m_mode = DATA_CHECK_OK(state.mode <= COLLIDER_DYNAMIC_FLYING, "dynamic collider: mode %u", state.mode)
                 ? state.mode
                 : static_cast<uint8_t>(COLLIDER_DYNAMIC_THROWN);
    Coord3f target;
    if (AcceptTarget(state.target, &target)) {
        m_target = target;
        m_targetSection = state.target.section;
    }
    SetPosition(state.position);
    const Coord3f v = CollideToPhysics(state.velocity);
    SetVelocity(DATA_CHECK_OK(DynamicFinite(v) && v.x * v.x + v.y * v.y + v.z * v.z <=
                                                    DYNAMIC_SPEED_MAX * DYNAMIC_SPEED_MAX,
                              "dynamic collider: velocity %f %f %f", state.velocity.x, state.velocity.y,
                              state.velocity.z)
                    ? v
                    : Coord3f{0, 0, 0});
}

void CColliderDynamic::WalkStep() {
    const float dt = COLLIDE_STEP_SECONDS, s = m_desiredSpeed;
    const btVector3 p = m_body->getWorldTransform().getOrigin();
    btVector3 c = CollideBt(m_target) - p;
    // Arrival and heading are judged on the horizontal only; the height comes from the ground.
    c.setZ(0);
    const float length = c.length();
    // Within two steps' travel: at speed 5 and a step of 0.04 seconds, that is 0.4 units. The
    // change of mode stops further calls of WalkStep, so the body does not turn back after passing
    // the target.
    if (length < 2 * s * dt) {
        // Close enough: coast on at the desired speed.
        m_mode = COLLIDER_DYNAMIC_FLYING;
        btVector3 v = m_body->getLinearVelocity();
        if (v.length2() > 0)
            v.normalize();
        SetVelocity(CollideCoord(v * s));
        return;
    }
    // One step ahead at the present height.
    const btVector3 n = p + c / length * (s * dt);
    CollideHit hit;
    btVector3 goal;
    // The ray runs from one step's travel above that point to the same distance plus 1 below it.
    // At a travel of 0.2 it finds ground down to 1.2 below, so a body riding 1 above the ground
    // can follow a 45 degree descent.
    if (CollideCastRayFirst(GetScene(), CollideCoord(n + btVector3(0, 0, s * dt)),
                            CollideCoord(n - btVector3(0, 0, s * dt + 1)), COLLIDE_LAYER_MASK_WORLD, &hit)) {
        goal = CollideBt(CollideToPhysics({hit.position.x, hit.position.y, hit.position.z})) + btVector3(0, 0, 1);
    } else {
        // No ground found: try sinking by half the step's travel. The path is tested 2 radii lower
        // than the body, and if the world blocks it the body goes on level.
        const btVector3 h = n - btVector3(0, 0, s * dt / 2);
        const btVector3 down(0, 0, 2 * m_radius);
        goal = CollideCastRayFirst(GetScene(), CollideCoord(p - down), CollideCoord(h - down), COLLIDE_LAYER_MASK_WORLD, &hit)
                   ? n
                   : h;
    }
    // The velocity covers the whole offset in one step. The horizontal part stays at the desired
    // speed, so on a slope the total is higher.
    SetVelocity(CollideCoord((goal - p) / dt));
}

void CColliderDynamic::Step(float, uint32_t) {
    const Coord3f at = CollideCoord(m_body->getWorldTransform().getOrigin());
    // Checked before any steering: a body outside the map leaves the scene and gets no new
    // velocity.
    if (!GetScene()->IsInsideMapBounds({at, 0})) {
        LeaveScene();
        return;
    }
    if (m_mode == COLLIDER_DYNAMIC_THROWN) {
        btVector3 v = m_body->getLinearVelocity();
        v.setZ(v.z() - DYNAMIC_GRAVITY_STEP);
        SetVelocity(CollideCoord(v));
    } else if (m_mode == COLLIDER_DYNAMIC_WALKING) {
        WalkStep();
    }
    UpdateVisibilityPhantom(at, false);
}
