// Keyframed colliders, their rails and their platform frames.

#include "Engine/Map/Collide/CoKeyframed.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Collide/CoBullet.h"

namespace {

constexpr uint32_t KEYFRAMED_MOVABLE = 0x1;
constexpr uint32_t KEYFRAMED_ODD_LAYER = 0x2;
constexpr uint32_t KEYFRAMED_BOX = 0x4;
constexpr uint32_t KEYFRAMED_SECTION_BITS = SECTION_FLAG_SECTION | SECTION_FLAG_LOCAL;

float KeyframedDistance(const Coord3f& a, const Coord3f& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

Quaternion CollideQuaternionToPhysics(const Quaternion& q) {
    Coord3f axis;
    float angle;
    MathQuaternionToAxisAngle(q, &axis, &angle);
    return MathQuaternionFromAxisAngle({axis.x, axis.y, -axis.z}, angle);
}

CColliderKeyframed::CColliderKeyframed(CCollideScene* scene, IColliderNotify* owner)
    : CCollider(COLLIDER_TYPE_KEYFRAMED, scene, owner) {}

CColliderKeyframed::~CColliderKeyframed() {
    Sleep();
    if (IsInScene())
        LeaveScene();
    if (GetVisibilityPhantom())
        DestroyVisibilityPhantom();
    if (IsMovingPlatform())
        GetScene()->UnregisterPlatform(static_cast<uint32_t>(m_sectionId));
    ClearBody();
    delete m_body;
    delete m_shape;
    delete m_primitive;
}

CColliderKeyframed* CColliderKeyframed::CreatePrimitive(CCollideScene* scene, const Coord3f& position,
                                                        const Quaternion& rotation, uint32_t flags, uint64_t propId,
                                                        float radius, float height, IColliderNotify* owner) {
    auto* collider = MemNew<CColliderKeyframed>(MemCategoryGetCollide(), scene, owner);
    collider->m_propId = propId ? propId : scene->NewPropKey();
    collider->m_movable = flags & KEYFRAMED_MOVABLE;
    collider->m_position = CollideToPhysics(position);
    collider->m_rotation = CollideQuaternionToPhysics(rotation);
    const float r = radius / COLLIDE_UNITS, h = height / COLLIDE_UNITS;
    // Both stand on their base point: the shape's centre lies half its height up.
    if (flags & KEYFRAMED_BOX)
        collider->m_primitive = new btBoxShape(btVector3(r, r, h / 2));
    else
        collider->m_primitive = new btCylinderShapeZ(btVector3(r, r, h / 2));
    auto* compound = new btCompoundShape(false, 1);
    compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0, h / 2)), collider->m_primitive);
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, compound);
    info.m_friction = 0.5f;
    info.m_restitution = 0;
    collider->m_body = new btRigidBody(info);
    collider->m_shape = compound;
    collider->m_body->setCollisionFlags(collider->m_body->getCollisionFlags() |
                                        (collider->m_movable ? btCollisionObject::CF_KINEMATIC_OBJECT
                                                             : btCollisionObject::CF_STATIC_OBJECT));
    collider->m_body->setActivationState(DISABLE_DEACTIVATION);
    collider->PlaceBody();
    collider->SetBody(collider->m_body, flags & KEYFRAMED_ODD_LAYER ? COLLIDE_LAYER_KEYFRAMED_PRIMITIVE_2
                                                                   : COLLIDE_LAYER_KEYFRAMED_PRIMITIVE);
    return collider;
}

void CColliderKeyframed::SetPlatformSection(uint32_t sectionId) {
    if (IsMovingPlatform())
        GetScene()->UnregisterPlatform(static_cast<uint32_t>(m_sectionId));
    m_sectionId = static_cast<int>(sectionId & SECTION_ID_MASK);
    GetScene()->SetPlatformSection(m_propId, sectionId);
    GetScene()->RegisterPlatform(sectionId & SECTION_ID_MASK, this);
    GetScene()->NotifyPlatformRegistered(sectionId & SECTION_ID_MASK, m_propId);
}

void CColliderKeyframed::RegisterPlatform() {
    const int remembered = GetScene()->FindSectionByKey(m_propId);
    if (remembered >= 0 && !IsMovingPlatform())
        SetPlatformSection(static_cast<uint32_t>(remembered));
}

Coord3f CColliderKeyframed::GetBodyPosition() const {
    return CollideFromPhysics(CollideCoord(m_body->getWorldTransform().getOrigin()));
}

void CColliderKeyframed::PlaceBody() {
    const btTransform pose(btQuaternion(m_rotation.x, m_rotation.y, m_rotation.z, m_rotation.w), CollideBt(m_position));
    m_body->setWorldTransform(pose);
    m_body->setInterpolationWorldTransform(pose);
    m_body->setLinearVelocity(btVector3(0, 0, 0));
    m_body->setAngularVelocity(btVector3(0, 0, 0));
    if (m_body->getBroadphaseHandle())
        GetScene()->GetWorld()->world->updateSingleAabb(m_body);
}

void CColliderKeyframed::ResetRail() {
    m_points.Clear();
    m_target = 0;
    m_railSpeed = 0;
}

void CColliderKeyframed::SetPose(const Coord3f& position, const Quaternion& rotation) {
    const bool hadRail = m_railSpeed != 0 || IsOnRail();
    ResetRail();
    if (hadRail)
        Post(COLLIDER_NOTIFY_RAIL_STOPPED);
    m_position = CollideToPhysics(position);
    m_rotation = CollideQuaternionToPhysics(rotation);
    PlaceBody();
}

void CColliderKeyframed::MakeMovable() {
    if (m_movable)
        return;
    LogPrintfA(0, "CColliderKeyframed::MoveTo called on non-movable collider: propId=%I64u", m_propId);
    m_movable = true;
    m_body->setCollisionFlags((m_body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                              btCollisionObject::CF_KINEMATIC_OBJECT);
}

void CColliderKeyframed::MoveTo(const Coord3f& position, const Quaternion& rotation, uint32_t durationMs) {
    ASSERT(durationMs);
    MakeMovable();
    ResetRail();
    const uint32_t now = GetScene()->GetStepCount();
    m_points.Add({m_rotation, m_position, m_section, now, 0, 0});
    const uint32_t steps = (durationMs + 20) / 40;
    m_points.Add({CollideQuaternionToPhysics(rotation), CollideToPhysics(position), 0, 0, 0, steps ? steps : 1});
    Wake();
}

void CColliderKeyframed::MoveOnRail(const CollideRail& rail) {
    if (rail.count < 2) {
        LogPrintfA(0, "CColliderKeyframed::MoveOnRail rail contains fewer than 2 points: propId=%I64u", m_propId);
        return;
    }
    MakeMovable();
    ResetRail();
    m_railSpeed = rail.speed / COLLIDE_UNITS;
    for (uint32_t i = 0; i < rail.count; ++i) {
        const CollideRailPointSource& p = rail.points[i];
        m_points.Add({CollideQuaternionToPhysics(p.rotation), CollideToPhysics({p.position[0], p.position[1], p.position[2]}),
                      p.section, 0, p.speed / COLLIDE_UNITS, p.durationMs / 40});
    }
    m_position = m_points[0].position;
    m_rotation = m_points[0].rotation;
    PlaceBody();
    Wake();
}

void CColliderKeyframed::AdvanceRail(uint32_t now) {
    ASSERT(m_target + 1 < m_points.Count());
    ++m_target;
    RailPoint& point = m_points[m_target];
    if (point.durationSteps) {
        point.arrivalStep = now + point.durationSteps;
    } else {
        const float speed = point.speed != 0 ? point.speed : m_railSpeed;
        ASSERT(speed);
        const float distance = KeyframedDistance(m_points[m_target - 1].position, point.position);
        point.arrivalStep = now + static_cast<uint32_t>(std::lround(distance / speed * 25.0f));
    }
    Post(COLLIDER_NOTIFY_RAIL_ADVANCE, point.arrivalStep - now);
}

void CColliderKeyframed::FollowRail(uint32_t now) {
    if (m_target == 0) {
        m_position = m_points[0].position;
        m_rotation = m_points[0].rotation;
        AdvanceRail(now);
    }
    if (now >= m_points[m_target].arrivalStep) {
        if (m_target + 1 == m_points.Count()) {
            m_position = m_points[m_target].position;
            m_rotation = m_points[m_target].rotation;
            ResetRail();
            Post(COLLIDER_NOTIFY_RAIL_FINISHED);
            return;
        }
        AdvanceRail(now);
    }
    const RailPoint& target = m_points[m_target];
    if (target.arrivalStep <= now)
        return;  // due now: reached at the next step
    const float share = 1.0f / static_cast<float>(target.arrivalStep - now);
    m_position = {m_position.x + (target.position.x - m_position.x) * share,
                  m_position.y + (target.position.y - m_position.y) * share,
                  m_position.z + (target.position.z - m_position.z) * share};
    m_rotation = MathQuaternionSlerp(m_rotation, target.rotation, share);
}

void CColliderKeyframed::Step(float, uint32_t step) {
    if (IsOnRail())
        FollowRail(step);
    if (!m_movable)
        return;
    // Both drives run every step.
    const bool moving = DrivePosition(m_position);
    const bool turning = DriveRotation(m_rotation);
    if (!moving && !turning && !IsOnRail())
        Sleep();
}

CoTransform CColliderKeyframed::GetPlatformTransform(CollidePlatformFrame frame) const {
    CoTransform out;
    if (frame == COLLIDE_FRAME_STORED) {
        out.rotation = m_rotation;
        out.translation = m_position;
    } else if (frame == COLLIDE_FRAME_INTERPOLATED) {
        out = GetScene()->InterpolateBodyTransform(m_body);
    } else {
        const btTransform& t = m_body->getWorldTransform();
        const btQuaternion q = t.getRotation();
        out.rotation = {q.x(), q.y(), q.z(), q.w()};
        out.translation = CollideCoord(t.getOrigin());
    }
    out.section = static_cast<uint32_t>(m_sectionId) | KEYFRAMED_SECTION_BITS;
    return out;
}
