// The character controller: its state machine and its proxy.

#include "Engine/Map/Collide/CoChar.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Collide/CoBullet.h"
#include "Engine/Map/Collide/CoKeyframed.h"
#include "Engine/Map/Collide/CoQuery.h"

namespace {

constexpr float CHAR_DT = COLLIDE_STEP_SECONDS;
constexpr float CHAR_SWIM_LINE = -1.25f;
constexpr float CHAR_SURFACE_LINE = -1.45f;
constexpr float CHAR_SKIN = 0.01f;
constexpr float CHAR_SUPPORT_REACH = 0.1f;
constexpr unsigned CHAR_CAST_ITERATIONS = 4;
constexpr float CHAR_SPEED_MAX = 32.0f;
const btVector3 CHAR_UP(0, 0, 1);

btVector3 CharHorizontal(const btVector3& v) { return btVector3(v.x(), v.y(), 0); }

btVector3 CharNormalized(const btVector3& v) {
    const btScalar length = v.length();
    return length > 0 ? v / length : btVector3(0, 0, 0);
}

uint8_t CharCount(uint8_t count) { return count == 255 ? count : static_cast<uint8_t>(count + 1); }

}  // namespace

CColliderChar* CColliderChar::Create(CCollideScene* scene, uint32_t flags, const CollidePoint& feet, float height,
                                     float radius, float maxSlopeDegrees, IColliderNotify* owner) {
    const Coord3f start = scene->SectionPointToWorldPhysics({CollideToPhysics({feet.x, feet.y, feet.z}), feet.section});
    if (!DATA_CHECK_OK(std::isfinite(start.x) && std::isfinite(start.y) && std::isfinite(start.z) &&
                           scene->IsInsideMapBounds({start, 0}),
                       "character: start %f %f %f", feet.x, feet.y, feet.z) ||
        !DATA_CHECK_OK(height > 0 && height < 1.0e4f && radius > 0 && radius < 1.0e4f &&
                           maxSlopeDegrees >= 0 && maxSlopeDegrees <= 90,
                       "character: height %f radius %f slope %f", height, radius, maxSlopeDegrees))
        return nullptr;
    auto* c = MemNew<CColliderChar>(MemCategoryGetCollide(), scene, owner);
    if (2 * radius > height)
        height = 2 * radius + 0.1f;
    c->m_height = height / COLLIDE_UNITS;
    c->m_radius = radius / COLLIDE_UNITS;
    const float minimum = std::fmax(0.75f, 2 * c->m_radius) + 0.1f;
    if (c->m_height < minimum)
        c->m_height = minimum;
    c->m_slopeCos = std::cos(maxSlopeDegrees * 0.017453292f);
    if (flags & 1)
        c->m_flags |= FLAG_LAYER_TWO;
    c->m_position = start;
    c->m_capsule = scene->GetCapsuleShape(c->m_radius, c->m_height);
    const float segment = std::fmax(c->m_height - 2 * c->m_radius, 0.0f);
    c->m_bodyShape = new btCapsuleShapeZ(c->m_radius, segment);
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, c->m_bodyShape);
    c->m_body = new btRigidBody(info);
    c->m_body->setCollisionFlags(c->m_body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    c->m_body->setActivationState(DISABLE_DEACTIVATION);
    c->SyncBody();
    c->SetBody(c->m_body, flags & 1 ? COLLIDE_LAYER_CHARACTER_2 : COLLIDE_LAYER_CHARACTER);
    c->m_state = c->InWater() ? CHAR_STATE_SWIM_UNDER : CHAR_STATE_ON_GROUND;
    return c;
}

CColliderChar::~CColliderChar() {
    SetPlatform(nullptr);
    if (IsInScene())
        LeaveScene();
    ClearBody();
    delete m_body;
    delete m_bodyShape;
}

void CColliderChar::EnterScene() {
    ASSERT(!IsInScene());
    CCollider::EnterScene();
    Wake();
}

void CColliderChar::LeaveScene() {
    ASSERT(IsInScene());
    Sleep();
    m_direction = {0, 0, 0};
    SetPlatform(nullptr);
    CCollider::LeaveScene();
}

void CColliderChar::Move(const Coord3f& direction) {
    if (!IsInScene())
        return;
    const Coord3f d = CollideDirectionFromPhysics(direction);
    const float length2 = d.x * d.x + d.y * d.y + d.z * d.z;
    // Directions from movement messages: near unit or near zero are taken,
    // anything else is logged and made unit (or zero).
    if (!std::isfinite(length2)) {
        DataCheckFailed(__FILE__, __LINE__, "character: direction %f %f %f", direction.x, direction.y, direction.z);
        m_direction = {0, 0, 0};
    } else if (length2 <= 0.0001f) {
        m_direction = {0, 0, 0};
    } else {
        if (length2 < 0.9801f || length2 > 1.0201f)
            DataCheckFailed(__FILE__, __LINE__, "character: direction %f %f %f is not unit", direction.x, direction.y,
                            direction.z);
        const float scale = 1.0f / std::sqrt(length2);
        m_direction = {d.x * scale, d.y * scale, d.z * scale};
    }
    Wake();
}

void CColliderChar::Jump() {
    if (!IsInScene())
        return;
    Wake();
    m_flags |= FLAG_JUMP_REQUEST;
}

void CColliderChar::Teleport(const CollidePoint& feet) {
    Coord3f p = GetScene()->SectionPointToWorldPhysics({CollideToPhysics({feet.x, feet.y, feet.z}), feet.section});
    if (!DATA_CHECK_OK(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z), "character: teleport %f %f %f",
                       feet.x, feet.y, feet.z))
        return;
    // Outside the map the character stays where it was.
    if (!DATA_CHECK_OK(GetScene()->IsInsideMapBounds({p, 0}), "character: teleport %f %f %f outside the map", feet.x,
                       feet.y, feet.z))
        return;
    m_position = p;
    m_velocity = {0, 0, 0};
    SyncBody();
    Wake();
}

void CColliderChar::SetWalkSpeed(float speed) {
    const float physics = speed / COLLIDE_UNITS;
    if (DATA_CHECK_OK(std::isfinite(physics) && physics >= 0 && physics <= CHAR_SPEED_MAX,
                      "character: walk speed %f", speed))
        m_walkSpeed = physics;
    else
        m_walkSpeed = std::isfinite(physics) && physics > 0 ? CHAR_SPEED_MAX : 0;
}

void CColliderChar::SetSwimDisabled(bool disabled) {
    m_flags = disabled ? m_flags | FLAG_NO_SWIM : m_flags & ~FLAG_NO_SWIM;
}

uint32_t CColliderChar::GetMovementState() const {
    static const uint32_t REPORTED[8] = {0, 2, 1, 6, 6, 3, 4, 5};
    return m_state < 8 ? REPORTED[m_state] : 6;
}

bool CColliderChar::InWater() const { return !(m_flags & FLAG_NO_SWIM) && m_position.z <= CHAR_SWIM_LINE; }

void CColliderChar::SetPlatform(CColliderKeyframed* platform) {
    if (platform == m_platform)
        return;
    if (m_platform)
        m_platform->RemoveRider(this);
    m_platform = platform;
    if (m_platform) {
        m_platform->AddRider(this);
        RememberOnPlatform();
    }
}

void CColliderChar::RememberOnPlatform() {
    const CoTransform frame = m_platform->GetPlatformTransform(COLLIDE_FRAME_CURRENT);
    m_platformLocal = frame.InverseTransformPoint(m_position).v;
}

// The platform moved since the last step (or was placed): the feet keep
// their place on it.
void CColliderChar::Carry() {
    const CoTransform frame = m_platform->GetPlatformTransform(COLLIDE_FRAME_CURRENT);
    const Coord3f world = frame.TransformPoint({m_platformLocal, frame.section});
    if (!std::isfinite(world.x) || !std::isfinite(world.y) || !std::isfinite(world.z) ||
        !GetScene()->IsInsideMapBounds({world, 0})) {
        SetPlatform(nullptr);
        return;
    }
    m_position = world;
}

void CColliderChar::PlatformMoved() {
    if (!m_platform)
        return;
    Carry();
    SyncBody();
}

void CColliderChar::PlatformDetached() { SetPlatform(nullptr); }

CharSupport CColliderChar::CheckSupport(Coord3f* normal, CCollider** ground) const {
    CollideHit hit;
    const Coord3f from = {m_position.x, m_position.y, m_position.z + CHAR_SKIN * 5};
    const Coord3f to = {m_position.x, m_position.y, m_position.z - CHAR_SUPPORT_REACH};
    *ground = nullptr;
    if (!CollideCastShapeFirst(GetScene(), m_capsule, from, to, COLLIDE_LAYER_MASK_WORLD, &hit)) {
        *normal = {0, 0, 1};
        return CHAR_UNSUPPORTED;
    }
    *ground = hit.collider;
    *normal = CollideDirectionFromPhysics(hit.normal);
    return normal->z >= m_slopeCos ? CHAR_SUPPORTED : CHAR_SLIDING;
}

uint8_t CColliderChar::Transition(CharSupport support) const {
    const bool water = InWater();
    const bool jump = m_flags & FLAG_JUMP_REQUEST;
    const bool supported = support != CHAR_UNSUPPORTED;
    const uint8_t swim = m_position.z >= CHAR_SURFACE_LINE ? CHAR_STATE_SWIM_SURFACE : CHAR_STATE_SWIM_UNDER;
    switch (m_state) {
    case CHAR_STATE_ON_GROUND:
    case CHAR_STATE_SLIDE:
        if (water)
            return swim;
        if (jump)
            return CHAR_STATE_JUMPING;
        if (!supported && m_unsupportedSteps >= 4)
            return CHAR_STATE_IN_AIR;
        // No surface here carries the slide token: a slide ends on ground.
        return CHAR_STATE_ON_GROUND;
    case CHAR_STATE_JUMPING:
        return water ? swim : static_cast<uint8_t>(CHAR_STATE_IN_AIR);
    case CHAR_STATE_IN_AIR:
        if (water)
            return swim;
        if (jump)
            return CHAR_STATE_JUMPING;
        return static_cast<uint8_t>(supported ? CHAR_STATE_ON_GROUND : CHAR_STATE_IN_AIR);
    case CHAR_STATE_SWIM_UNDER:
        if (!water)
            return static_cast<uint8_t>(supported ? CHAR_STATE_ON_GROUND : CHAR_STATE_IN_AIR);
        if (m_position.z >= CHAR_SURFACE_LINE && m_direction.z >= 0)
            return CHAR_STATE_SWIM_SURFACE;
        return static_cast<uint8_t>(jump ? CHAR_STATE_JUMPING : CHAR_STATE_SWIM_UNDER);
    case CHAR_STATE_SWIM_SURFACE:
        if (!water)
            return static_cast<uint8_t>(supported ? CHAR_STATE_ON_GROUND : CHAR_STATE_IN_AIR);
        if (m_position.z < CHAR_SURFACE_LINE)
            return CHAR_STATE_SWIM_UNDER;
        return static_cast<uint8_t>(jump ? CHAR_STATE_JUMPING : CHAR_STATE_SWIM_SURFACE);
    default:
        return CHAR_STATE_ON_GROUND;
    }
}

Coord3f CColliderChar::Walk(bool grounded, CharSupport support, const Coord3f& normal, float gain, float acceleration) {
    if (support == CHAR_UNSUPPORTED)
        m_unsupportedSteps = CharCount(m_unsupportedSteps);
    else if (support == CHAR_SLIDING)
        m_slidingSteps = CharCount(m_slidingSteps);
    else
        m_unsupportedSteps = m_slidingSteps = 0;
    const btVector3 current = CollideBt(m_velocity);
    const btVector3 direction = CharNormalized(CharHorizontal(CollideBt(m_direction)));
    const btVector3 n = support != CHAR_UNSUPPORTED ? CollideBt(normal) : CHAR_UP;
    // Steer the velocity along the surface toward the wanted one; what
    // moves along the normal is kept.
    btVector3 desired = direction * m_walkSpeed;
    if (desired.length2() > 0) {
        desired -= n * desired.dot(n);
        desired = CharNormalized(desired) * m_walkSpeed;
    }
    const btVector3 along = n * current.dot(n);
    const btVector3 tangent = current - along;
    btVector3 change = (desired - tangent) * gain;
    const float limit = acceleration * CHAR_DT;
    if (change.length() > limit)
        change = CharNormalized(change) * limit;
    btVector3 v = tangent + change + along;
    if (grounded && support == CHAR_SUPPORTED) {
        // Kept on the surface: a velocity that would lift off it turns into
        // the surface plane with its length.
        if (v.dot(CHAR_UP) > 0.001f) {
            const btVector3 d = CharNormalized(v);
            v = ((n.cross(d)).cross(CHAR_UP)) * (v.length() / n.dot(CHAR_UP));
        }
        return CollideCoord(v);
    }
    const float gravitySteps = grounded ? 3.0f : 1.0f;
    v.setZ(current.z() + m_gravity * CHAR_DT * gravitySteps);
    return CollideCoord(v);
}

Coord3f CColliderChar::Swim(float gain, float acceleration, bool fromAir) {
    const btVector3 current = CollideBt(m_velocity);
    const btVector3 desired = CollideBt(m_direction) * m_walkSpeed;
    btVector3 e = desired - current;
    const float limit = CHAR_DT * acceleration;
    if (e.length2() * gain > limit * limit)
        e = CharNormalized(e) * (limit / gain);
    btVector3 v = current + e * gain;
    if (fromAir)
        v.setZ(v.z() * 0.35f);
    if (m_direction.z > 0 && m_position.z >= -2.75f)
        v.setZ(std::fmin(v.z(), (-1.3f - m_position.z) * 0.98f * 25.0f));
    return CollideCoord(v);
}

Coord3f CColliderChar::Slide(const Coord3f& normal) {
    btVector3 v = CollideBt(m_velocity);
    v = v.length() < 0.28f ? btVector3(0, 0, 0) : v - CharNormalized(v) * 0.28f;
    const float tilt = std::acos(std::clamp(normal.z, -1.0f, 1.0f));
    v.setZ(v.z() + m_gravity * (tilt > 0.2617994f ? CHAR_DT : CHAR_DT * CHAR_DT));
    const float h2 = v.x() * v.x() + v.y() * v.y();
    if (h2 > 169) {
        v.setX(v.x() * 169 / h2);
        v.setY(v.y() * 169 / h2);
    }
    return CollideCoord(v);
}

Coord3f CColliderChar::Update(uint8_t state, CharSupport support, const Coord3f& normal) {
    switch (state) {
    case CHAR_STATE_ON_GROUND:
        return m_slidingSteps < 4 ? Walk(true, support, normal, 1.0f, 800) : Walk(true, support, normal, 0.95f, 50);
    case CHAR_STATE_IN_AIR:
        return Walk(false, support, normal, 0.95f, 50);
    case CHAR_STATE_JUMPING: {
        const float depth = InWater() ? -(m_position.z - CHAR_SWIM_LINE) : 0.0f;
        const float vz = std::sqrt(2 * std::fabs(m_gravity) * (m_jumpHeight + depth));
        Coord3f v = m_velocity;
        if (v.z < vz)
            v.z = vz;
        return v;
    }
    case CHAR_STATE_SLIDE:
        return Slide(normal);
    case CHAR_STATE_SWIM_UNDER:
        return Swim(0.75f, 20, m_previous == CHAR_STATE_IN_AIR && m_state != m_previous);
    case CHAR_STATE_SWIM_SURFACE:
        return Swim(0.9f, 600, m_previous == CHAR_STATE_IN_AIR && m_state != m_previous);
    default:
        return m_velocity;
    }
}

void CColliderChar::Integrate(const Coord3f& velocity) {
    btVector3 v = CollideBt(velocity);
    btVector3 position = CollideBt(m_position);
    btVector3 move = v * CHAR_DT;
    // The planes met this step: a move into two of them follows their
    // crease, into three it stops.
    btVector3 planes[CHAR_CAST_ITERATIONS];
    unsigned planeCount = 0;
    for (unsigned i = 0; i < CHAR_CAST_ITERATIONS && move.length2() > 1e-12f; ++i) {
        CollideHit hit;
        if (!CollideCastShapeFirst(GetScene(), m_capsule, CollideCoord(position), CollideCoord(position + move),
                                   COLLIDE_LAYER_MASK_WORLD, &hit)) {
            position += move;
            break;
        }
        // Up to the contact less a skin, and a skin off the surface so that
        // the next cast along it starts free.
        const btScalar length = move.length();
        const btScalar travel = std::max<btScalar>(0, hit.fraction * length - CHAR_SKIN);
        const btVector3 n = CollideBt(CollideDirectionFromPhysics(hit.normal));
        position += move / length * travel + n * CHAR_SKIN;
        planes[planeCount++] = n;
        btVector3 rest = move * (1 - hit.fraction);
        for (unsigned k = 0; k < planeCount; ++k) {
            const btVector3& plane = planes[k];
            if (rest.dot(plane) < 0)
                rest -= plane * rest.dot(plane);
            if (v.dot(plane) < 0)
                v -= plane * v.dot(plane);
        }
        for (unsigned k = 0; k + 1 < planeCount; ++k)
            if (rest.dot(planes[k]) < -1e-6f) {
                const btVector3 crease = CharNormalized(planes[k].cross(n));
                rest = crease * rest.dot(crease);
                v = crease * v.dot(crease);
            }
        move = rest;
    }
    m_position = CollideCoord(position);
    m_velocity = CollideCoord(v);
}

void CColliderChar::SyncBody() {
    const btTransform at(btQuaternion::getIdentity(), CollideBt(m_position) + btVector3(0, 0, m_height / 2));
    m_body->setWorldTransform(at);
    m_body->setInterpolationWorldTransform(at);
    if (m_body->getBroadphaseHandle())
        GetScene()->GetWorld()->world->updateSingleAabb(m_body);
}

void CColliderChar::Step(float, uint32_t) {
    if (!IsInScene())
        return;
    if (m_platform)
        Carry();
    Coord3f clamped = m_position;
    if (GetScene()->ClampToMapBounds(&clamped)) {
        m_position = clamped;
        m_velocity = {0, 0, 0};
        SyncBody();
        return;
    }
    Coord3f normal;
    CCollider* ground = nullptr;
    const CharSupport support = CheckSupport(&normal, &ground);
    // Standing on a moving platform makes the character its rider; ground
    // of any other kind, or none, ends the ride.
    if (support != CHAR_UNSUPPORTED) {
        CColliderKeyframed* platform = nullptr;
        if (ground && ground->GetKind() == COLLIDER_TYPE_KEYFRAMED && ground->IsMovingPlatform())
            platform = static_cast<CColliderKeyframed*>(ground);
        SetPlatform(platform);
    } else {
        SetPlatform(nullptr);
    }
    const uint8_t next = Transition(support);
    if (next != m_state) {
        m_previous = m_state;
        m_state = next;
    }
    const Coord3f velocity = Update(m_state, support, normal);
    m_flags &= ~FLAG_JUMP_REQUEST;
    Integrate(velocity);
    if (m_platform)
        RememberOnPlatform();
    SyncBody();
}
