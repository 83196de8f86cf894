// The character controller: its state machine and its proxy.

#include "Engine/Map/Collide/CoChar.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Collide/CoBullet.h"
#include "Engine/Map/Collide/CoKeyframed.h"
#include "Engine/Map/Collide/CoQuery.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/Surface/Surface.h"

namespace {

// Turns speeds per second into the move of one step. Flight, Swim and PostStep use the literals
// 0.04 and 25 for the same conversion, so a change of the step length has to reach them as well.
constexpr float CHAR_DT = COLLIDE_STEP_SECONDS;
constexpr float CHAR_SWIM_LINE = -1.25f;
constexpr float CHAR_SURFACE_LINE = -1.45f;
// Gap kept between capsule and world. Without it a cast along a surface just touched would start
// in contact and be stopped at once.
constexpr float CHAR_SKIN = 0.01f;
constexpr float CHAR_SUPPORT_REACH = 0.1f;
// Also the size of Integrate's plane array. Each cast adds at most one plane, so the loop and the
// array have to share this number.
constexpr unsigned CHAR_CAST_ITERATIONS = 4;
// In physics units per second, like the speeds held in members. What comes from outside is divided
// by COLLIDE_UNITS before it is compared with this.
constexpr float CHAR_SPEED_MAX = 32.0f;
// What rises less than this over the feet is a step to climb, unless the
// same body reaches higher within this much beyond the capsule.
constexpr float CHAR_STEP_HEIGHT = 0.75f;
constexpr float CHAR_CLEARANCE_WIDEN = 0.64f;
const btVector3 CHAR_UP(0, 0, 1);

btVector3 CharHorizontal(const btVector3& v) { return btVector3(v.x(), v.y(), 0); }

// A vector of no length gives zero instead of a division by zero. Callers lean on that: a missing
// direction or the crease of two parallel planes simply drops out of their sums.
btVector3 CharNormalized(const btVector3& v) {
    const btScalar length = v.length();
    return length > 0 ? v / length : btVector3(0, 0, 0);
}

// Stops at 255. A wrap to 0 would make a character that has fallen for 256 steps look supported to
// GetSupportBits and to the four-step test in Transition.
uint8_t CharCount(uint8_t count) { return count == 255 ? count : static_cast<uint8_t>(count + 1); }

}  // namespace

// Takes feet and sizes in game units and returns null, with nothing allocated, when the start lies
// outside the map or a size is out of range. Bad proportions are repaired instead: the height
// grows until the capsule fits its radius. The caller still has to bring the result into the
// scene, as Move, Jump and Step do nothing before that.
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
    // At least 0.85, so that the clearance cylinder, which is CHAR_STEP_HEIGHT shorter than the
    // capsule, keeps a height of 0.1 or more. A radius of 0.5 gives a minimum of 1.1, a radius of
    // 0.2 gives 0.85.
    const float minimum = std::fmax(0.75f, 2 * c->m_radius) + 0.1f;
    if (c->m_height < minimum)
        c->m_height = minimum;
    // Kept as a cosine because the z of a unit normal is the cosine of the slope. CheckSupport and
    // Integrate then compare the two without trigonometry.
    c->m_slopeCos = std::cos(maxSlopeDegrees * 0.017453292f);
    if (flags & 1)
        c->m_flags |= FLAG_LAYER_TWO;
    c->m_position = c->m_lastPosition = c->m_previousStep = start;
    // The two query shapes come from the scene and are not deleted here. The body's own shape
    // below belongs to the character and is freed in the destructor.
    c->m_capsule = scene->GetCapsuleShape(c->m_radius, c->m_height);
    c->m_clearance = scene->GetCylinderShape(c->m_radius + CHAR_CLEARANCE_WIDEN, c->m_height - CHAR_STEP_HEIGHT);
    const float segment = std::fmax(c->m_height - 2 * c->m_radius, 0.0f);
    // Bullet's capsule takes the length between the centres of its caps, so the diameter is taken
    // off: height 2 and radius 0.5 give a segment of 1.
    c->m_bodyShape = new btCapsuleShapeZ(c->m_radius, segment);
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, c->m_bodyShape);
    c->m_body = new btRigidBody(info);
    // A kinematic body without mass is not moved by the solver; its place comes from SyncBody
    // alone. Deactivation is disabled so that Bullet does not put it to sleep while it is moved
    // from outside.
    c->m_body->setCollisionFlags(c->m_body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    c->m_body->setActivationState(DISABLE_DEACTIVATION);
    c->SyncBody();
    c->SetBody(c->m_body, flags & 1 ? COLLIDE_LAYER_CHARACTER_2 : COLLIDE_LAYER_CHARACTER);
    // A first guess, which Transition corrects in the first steps: to swimming at the surface for
    // feet between the two lines, or to falling once four steps have passed without support.
    c->m_state = c->InWater() ? CHAR_STATE_SWIM_UNDER : CHAR_STATE_ON_GROUND;
    return c;
}

// The order matters: the platform drops its rider, the body leaves the scene and the base class
// lets go of it, and then the body is deleted before the shape it points to.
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

// Clears the direction, since it otherwise lasts until the next Move and the character would walk
// off by itself on coming back. The platform is let go so that it keeps no rider outside the
// scene.
void CColliderChar::LeaveScene() {
    ASSERT(IsInScene());
    Sleep();
    m_direction = {0, 0, 0};
    SetPlatform(nullptr);
    CCollider::LeaveScene();
}

namespace {

// A game direction from outside: near unit or near zero is taken, anything
// else is logged and made unit (or zero). Physics axes out.
Coord3f CharRepairDirection(const Coord3f& direction, const char* what) {
    const Coord3f d = CollideDirectionFromPhysics(direction);
    const float length2 = d.x * d.x + d.y * d.y + d.z * d.z;
    // Testing the squared length catches a component that is not a number or infinite, and also
    // finite ones so large that their squares overflow.
    if (!std::isfinite(length2)) {
        DataCheckFailed(__FILE__, __LINE__, "character: %s %f %f %f", what, direction.x, direction.y, direction.z);
        return {0, 0, 0};
    }
    // The bounds are squares of 0.01, 0.99 and 1.01. A length of 0.005 counts as zero, 0.5 is
    // logged and scaled to 1, and 1.005 is scaled without a word.
    if (length2 <= 0.0001f)
        return {0, 0, 0};
    if (length2 < 0.9801f || length2 > 1.0201f)
        DataCheckFailed(__FILE__, __LINE__, "character: %s %f %f %f is not unit", what, direction.x, direction.y,
                        direction.z);
    const float scale = 1.0f / std::sqrt(length2);
    return {d.x * scale, d.y * scale, d.z * scale};
}

bool CharFinite(const Coord3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A speed from outside (physics units), kept within 0 and the largest speed.
float CharRepairSpeed(float physics, const char* what) {
    // Too fast becomes the largest speed, while negative, infinite or not a number becomes 0: 40
    // gives 32, -3 gives 0.
    if (DATA_CHECK_OK(std::isfinite(physics) && physics >= 0 && physics <= CHAR_SPEED_MAX, "character: %s %f", what,
                      physics * COLLIDE_UNITS))
        return physics;
    return std::isfinite(physics) && physics > 0 ? CHAR_SPEED_MAX : 0;
}

}  // namespace

// Each call replaces all three options, so one that is left out is switched off. m_filter is the
// working copy of the smoothing choice: a targeted jump turns it off in flight and takes it back
// from FLAG_NO_SMOOTHING at the end.
void CColliderChar::SetMoveOptions(uint32_t options) {
    m_filter = !(options & CHAR_MOVE_NO_SMOOTHING);
    m_flags = options & CHAR_MOVE_NO_SMOOTHING ? m_flags | FLAG_NO_SMOOTHING : m_flags & ~FLAG_NO_SMOOTHING;
    m_flags = options & CHAR_MOVE_FACE_MOVEMENT ? m_flags | FLAG_FACE_MOVEMENT : m_flags & ~FLAG_FACE_MOVEMENT;
    m_flags = options & CHAR_MOVE_FACING_SPEED ? m_flags | FLAG_FACING_SPEED : m_flags & ~FLAG_FACING_SPEED;
}

// Sets a direction that holds until another call changes it; Step does the moving. It ends a move
// to point but not a targeted jump, during which Step sets the direction back to zero.
void CColliderChar::Move(const Coord3f& direction, uint32_t options) {
    if (!IsInScene())
        return;
    SetMoveOptions(options);
    if (m_flags & FLAG_MOVE_TO_POINT)
        ClearMove();
    Coord3f d = CharRepairDirection(direction, "direction");
    // Directions on a platform are the platform's.
    if (m_platform)
        d = m_platform->GetPlatformTransform(COLLIDE_FRAME_CURRENT).Rotate(d);
    m_direction = d;
    Wake();
}

void CColliderChar::MoveToPoint(const CollidePoint& point, uint32_t options) {
    if (!IsInScene())
        return;
    // Both kinds of move keep their goal in m_target, so a new point would redirect the jump in
    // mid-air.
    if (m_flags & FLAG_TARGETED_JUMP) {
        LogPrintfA(0, "Attempted to start move to point during targeted jump. Aborting move to point.");
        return;
    }
    // The target keeps its section and TargetWorld converts it anew on each use, so a point given
    // in a section that moves is followed there. All checks come before the first change: a
    // refused point leaves the current move running.
    const CoPoint target = {CollideToPhysics({point.x, point.y, point.z}), point.section};
    const Coord3f world = GetScene()->SectionPointToWorldPhysics(target);
    if (!DATA_CHECK_OK(CharFinite(world) && GetScene()->IsInsideMapBounds({world, 0}),
                       "character: move to %f %f %f outside the map", point.x, point.y, point.z))
        return;
    SetMoveOptions(options);
    m_target = target;
    m_flags |= FLAG_MOVE_TO_POINT;
    const btVector3 to = CollideBt(world) - CollideBt(m_position);
    // Right on the point there is no direction to normalize, so an arbitrary one stands in. Walk
    // then finds 0.02 or less remaining, drops the drive and reports the arrival.
    m_direction = to.length() < 0.01f ? Coord3f{1, 0, 0} : CollideCoord(to.normalized());
    Wake();
}

void CColliderChar::Stop() {
    if (!IsInScene())
        return;
    Wake();
    ClearMove();
}

// A move to point or a targeted jump is never idle, even with a zero direction. Step relies on
// this to keep the drive on for them.
bool CColliderChar::IsIdle() const {
    return !(m_flags & (FLAG_MOVE_TO_POINT | FLAG_TARGETED_JUMP)) && std::fabs(m_direction.x) <= 0.01f &&
           std::fabs(m_direction.y) <= 0.01f && std::fabs(m_direction.z) <= 0.01f;
}

Coord3f CColliderChar::TargetWorld() const { return GetScene()->SectionPointToWorldPhysics(m_target); }

// Records the jump for the next full step. With a target, FLAG_TARGETED_JUMP and m_target outlive
// the take-off and steer the flight in Walk until landing or water ends it; the request flags last
// until Update has run. A bad velocity or target is refused before anything is changed.
void CColliderChar::JumpWithVector(const Coord3f& velocity, const CharJumpTarget* target) {
    if (!IsInScene())
        return;
    Coord3f v = CollideToPhysics(velocity);
    if (!DATA_CHECK_OK(CharFinite(v) && v.x * v.x + v.y * v.y + v.z * v.z <= CHAR_SPEED_MAX * CHAR_SPEED_MAX * 4,
                       "character: jump velocity %f %f %f", velocity.x, velocity.y, velocity.z))
        return;
    if (target) {
        const Coord3f at = CollideToPhysics(target->target);
        if (!DATA_CHECK_OK(CharFinite(at) && GetScene()->IsInsideMapBounds({at, 0}) && std::isfinite(target->apex),
                           "character: jump target %f %f %f", target->target.x, target->target.y, target->target.z))
            return;
        if (m_flags & FLAG_MOVE_TO_POINT) {
            LogPrintfA(0, "Targeted jump started during move to point. Resetting movement.");
            ClearMove();
        }
        m_flags |= FLAG_TARGETED_JUMP;
        m_target = {at, 0};
        m_targetSpeed = CharRepairSpeed(target->speed / COLLIDE_UNITS, "jump speed");
        // The apex comes as a game height and is negated and scaled to the upward physics z that
        // Flight compares with the feet.
        m_apex = std::clamp(-target->apex / COLLIDE_UNITS, -1.0e5f, 1.0e5f);
        m_targetMode = target->mode;
    }
    m_jumpVector = v;
    Wake();
    m_flags |= FLAG_JUMP_REQUEST | FLAG_JUMP_VECTOR;
}

// The cases are the numbers GetMovementState reports, not values of m_state. Jump and
// JumpWithVector do not ask this, so a caller that wants the limits kept has to. With one air jump
// allowed, 1 and 2 give true until one has been counted in Step.
bool CColliderChar::CanJump() const {
    switch (GetMovementState()) {
    case 0:
    case 5:
        return m_slidingSteps == 0;
    case 1:
    case 2:
        return m_airJumpsUsed < m_maxAirJumps;
    case 4:
        return true;
    default:
        return false;
    }
}

void CColliderChar::SetJumpHeight(float height) {
    // Jumping uses this height under custom movement and its own 1.75 otherwise.
    const float h = height / COLLIDE_UNITS;
    m_jumpHeight = DATA_CHECK_OK(std::isfinite(h) && h >= 0 && h <= 100, "character: jump height %f", height)
                       ? h
                       : std::isfinite(h) && h > 0 ? 100.0f : 0.0f;
}

void CColliderChar::SetMaxAirJumps(int count) {
    m_maxAirJumps = DATA_CHECK_OK(count >= 0 && count <= 100, "character: air jumps %d", count) ? count
                    : count > 0                                                                   ? 100
                                                                                                  : 0;
}

void CColliderChar::LimitFallSpeed(float speed) {
    // Marks the air jumps as spent, so CanJump refuses more of them until Step sees a state
    // outside the air. The limit is stored negative to compare directly with a falling z velocity;
    // a speed of 0 fails Walk's test for below zero and so means no limit.
    m_airJumpsUsed = m_maxAirJumps;
    m_fallLimit = -CharRepairSpeed(speed / COLLIDE_UNITS, "fall speed");
}

void CColliderChar::SetExtraVelocity(const Coord3f& velocity) {
    const Coord3f v = CollideToPhysics(velocity);
    // A velocity that is too fast or not finite becomes zero here, unlike a speed, which is cut to
    // the largest.
    m_extraVelocity = DATA_CHECK_OK(CharFinite(v) && v.x * v.x + v.y * v.y + v.z * v.z <= CHAR_SPEED_MAX * CHAR_SPEED_MAX,
                                    "character: extra velocity %f %f %f", velocity.x, velocity.y, velocity.z)
                          ? v
                          : Coord3f{0, 0, 0};
    if (IsInScene())
        Wake();
}

void CColliderChar::SetCustomMovement(bool custom) {
    m_flags = custom ? m_flags | FLAG_CUSTOM_MOVEMENT : m_flags & ~FLAG_CUSTOM_MOVEMENT;
}

// Keeps the facing twice: as given, for the reported state 3, and flattened, for the others. A
// facing straight up or down has no level part, so the old flat one stays.
void CColliderChar::SetLocalFacing(const Coord3f& facing) {
    Coord3f f = CharRepairDirection(facing, "facing");
    if (f.x == 0 && f.y == 0 && f.z == 0)
        return;  // a facing of no length keeps the old one
    m_facing = f;
    const btVector3 flat = CharHorizontal(CollideBt(f));
    if (flat.length2() > 0)
        m_facingFlat = CollideCoord(flat.normalized());
}

void CColliderChar::SetFacing(const Coord3f& facing) {
    if (!m_platform) {
        SetLocalFacing(facing);
        return;
    }
    // Stored in the platform's frame.
    const Coord3f f = CharRepairDirection(facing, "facing");
    // RotateInverse works on physics axes while SetLocalFacing expects game axes, hence the
    // conversion back. CollideDirectionFromPhysics serves both ways here and throughout, so it has
    // to be its own inverse.
    const Coord3f local = m_platform->GetPlatformTransform(COLLIDE_FRAME_CURRENT).RotateInverse(f);
    SetLocalFacing(CollideDirectionFromPhysics(local));
}

Coord3f CColliderChar::GetWorldFacing() const {
    const Coord3f f = m_platform ? m_platform->GetPlatformTransform(COLLIDE_FRAME_CURRENT).Rotate(m_facing) : m_facing;
    return CollideDirectionFromPhysics(f);
}

// Both bits can be set together, because CountSupport clears the counts just on a supported step:
// one sliding step followed by one without support gives 3.
uint32_t CColliderChar::GetSupportBits() const {
    return (m_unsupportedSteps ? 2u : 0u) | (m_slidingSteps ? 1u : 0u);
}

CharSnapshot CColliderChar::GetSnapshot() const {
    return {m_position, 0, m_velocity, m_slidingSteps, m_unsupportedSteps};
}

void CColliderChar::RestoreSnapshot(const CharSnapshot& snapshot) {
    RestoreSnapshot(snapshot, GetScene()->GetStepCount());
}

// Puts the character at the snapshot first and asks the owner afterwards, so the owner sees the
// new position while deciding; a refusal moves it back to where it stood, at rest. A snapshot that
// is not finite or lies outside the map falls back to m_lastPosition. The ride ends either way,
// and the next support check can start it again.
void CColliderChar::RestoreSnapshot(const CharSnapshot& snapshot, uint32_t step) {
    if (!IsInScene())
        return;
    const Coord3f before = m_position;
    const Coord3f world = GetScene()->SectionPointToWorldPhysics({snapshot.position, snapshot.section});
    if (DATA_CHECK_OK(CharFinite(world) && CharFinite(snapshot.velocity) && GetScene()->IsInsideMapBounds({world, 0}),
                      "character: snapshot %f %f %f outside the map", snapshot.position.x, snapshot.position.y,
                      snapshot.position.z)) {
        m_position = m_lastPosition = world;
        m_slidingSteps = snapshot.slidingSteps;
        m_unsupportedSteps = snapshot.unsupportedSteps;
        const btVector3 v = CollideBt(snapshot.velocity);
        m_velocity = v.length() > CHAR_SPEED_MAX ? CollideCoord(v.normalized() * CHAR_SPEED_MAX) : snapshot.velocity;
    } else {
        m_position = m_lastPosition;
        m_velocity = {0, 0, 0};
    }
    m_previousStep = m_position;
    SetPlatform(nullptr);
    Wake();
    SyncBody();
    // The skip flag counts for one restore or teleport. It is cleared before the owner is called,
    // so a nested call from there is checked as usual.
    const bool skip = m_flags & FLAG_SKIP_MOVE_CHECK;
    m_flags &= ~FLAG_SKIP_MOVE_CHECK;
    const float distance = CollideBt(CollideFromPhysics(m_position)).distance(CollideBt(CollideFromPhysics(before)));
    const uint32_t now = GetScene()->GetStepCount();
    // A step number ahead of the scene's gives an age of 0; the unsigned subtraction would wrap,
    // turning 10 - 12 into more than four billion.
    if (!skip && !AcceptRestore(distance, now > step ? now - step : 0)) {
        m_position = m_lastPosition = m_previousStep = before;
        m_velocity = {0, 0, 0};
        SyncBody();
    }
}

// Leaves a request that Transition weighs against water and the current state. It is dropped once
// a step reaches Update, whether or not a jump came of it; steps that return early keep it.
void CColliderChar::Jump() {
    if (!IsInScene())
        return;
    Wake();
    m_flags |= FLAG_JUMP_REQUEST;
}

// Unlike a restore, asks the owner before moving. All three positions are set together, so
// GetPosition sees no motion between steps and does not extrapolate across the jump, and a later
// bad snapshot does not fall back to the old place.
void CColliderChar::Teleport(const CollidePoint& feet) {
    Coord3f p = GetScene()->SectionPointToWorldPhysics({CollideToPhysics({feet.x, feet.y, feet.z}), feet.section});
    if (!DATA_CHECK_OK(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z), "character: teleport %f %f %f",
                       feet.x, feet.y, feet.z))
        return;
    // Outside the map the character stays where it was.
    if (!DATA_CHECK_OK(GetScene()->IsInsideMapBounds({p, 0}), "character: teleport %f %f %f outside the map", feet.x,
                       feet.y, feet.z))
        return;
    const bool skip = m_flags & FLAG_SKIP_MOVE_CHECK;
    m_flags &= ~FLAG_SKIP_MOVE_CHECK;
    if (!skip && !AcceptTeleport(CollideBt(CollideFromPhysics(p)).distance(CollideBt(GetFeetPosition()))))
        return;
    m_position = m_lastPosition = m_previousStep = p;
    m_velocity = {0, 0, 0};
    SetPlatform(nullptr);
    SyncBody();
    Wake();
}

void CColliderChar::TeleportForced(const CollidePoint& feet) {
    m_flags |= FLAG_SKIP_MOVE_CHECK | FLAG_FORCE_STEP;
    Teleport(feet);
    // Teleport clears this flag itself, but not when it returns early for a bad point. Left set,
    // it would let the next ordinary teleport pass unchecked.
    m_flags &= ~FLAG_SKIP_MOVE_CHECK;
    Wake();
}

bool CColliderChar::AcceptRestore(float distance, uint32_t stepsAgo) {
    return !GetOwner() || GetOwner()->AcceptRestore(this, distance, stepsAgo);
}

bool CColliderChar::AcceptTeleport(float distance) {
    return !GetOwner() || GetOwner()->AcceptTeleport(this, distance);
}

// On a moving platform the position is given in the platform's own section, so it stays true while
// the platform moves; elsewhere it is a world point with section 0.
CollidePoint CColliderChar::GetBasePosition() const {
    if (!m_platform || !m_platform->IsMovingPlatform())
        return {CollideFromPhysics(m_position).x, CollideFromPhysics(m_position).y, CollideFromPhysics(m_position).z, 0};
    const Coord3f local = CollideFromPhysics(m_platformLocal);
    return {local.x, local.y, local.z,
            static_cast<uint32_t>(m_platform->GetPlatformSectionId()) | SECTION_FLAG_SECTION | SECTION_FLAG_LOCAL};
}

CharCompactState CColliderChar::GetCompactState() const {
    const CollidePoint base = GetBasePosition();
    return {CollideToPhysics({base.x, base.y, base.z}), base.section, GetMovementState(), GetSupportBits()};
}

Coord3f CColliderChar::GetPosition() const {
    // The speed is taken from the way really covered in the last step, not from m_velocity. Step
    // sets m_previousStep after the platform's carry, so the carry is not part of it.
    const btVector3 moved = (CollideBt(m_position) - CollideBt(m_previousStep)) / CHAR_DT;
    return CollideFromPhysics(GetScene()->ExtrapolatePosition(CollideCoord(moved), m_previousStep));
}

void CColliderChar::SetWalkSpeed(float speed) {
    m_walkSpeed = CharRepairSpeed(speed / COLLIDE_UNITS, "walk speed");
}

void CColliderChar::SetSwimDisabled(bool disabled) {
    m_flags = disabled ? m_flags | FLAG_NO_SWIM : m_flags & ~FLAG_NO_SWIM;
}

uint32_t CColliderChar::GetMovementState() const {
    // Indexed by m_state, so a new or reordered state needs its entry here. Step, CanJump,
    // FacingClass and ReportChanges test the reported numbers.
    static const uint32_t REPORTED[8] = {0, 2, 1, 6, 6, 3, 4, 5};
    return m_state < 8 ? REPORTED[m_state] : 6;
}

bool CColliderChar::InWater() const { return !(m_flags & FLAG_NO_SWIM) && m_position.z <= CHAR_SWIM_LINE; }

// Keeps both sides of the ride in step: the old platform loses the rider before the new one gains
// it, and the place on the new one is recorded at once for the next Carry. Naming the current
// platform again changes nothing.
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
    // Works from the stored local point instead of adding a movement, so running it twice, from
    // PlatformMoved and then from Step, gives the same place as running it once. If that place is
    // off the map or not finite, the ride ends and the position stays.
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

// Calls RemoveRider on the platform in turn, so a platform that goes through its riders here must
// stand one being removed meanwhile.
void CColliderChar::PlatformDetached() { SetPlatform(nullptr); }

CharSupport CColliderChar::CheckSupport(Coord3f* normal, CCollider** ground, CollideHit* found) const {
    CollideHit& hit = *found;
    hit = {};
    // The cast begins 0.05 above the feet, so that a capsule resting on the ground or slightly in
    // it does not start in contact, and ends 0.1 below them.
    const Coord3f from = {m_position.x, m_position.y, m_position.z + CHAR_SKIN * 5};
    const Coord3f to = {m_position.x, m_position.y, m_position.z - CHAR_SUPPORT_REACH};
    *ground = nullptr;
    if (!CollideCastShapeFirst(GetScene(), m_capsule, from, to, COLLIDE_LAYER_MASK_WORLD, &hit)) {
        hit = {};
        *normal = {0, 0, 1};
        return CHAR_UNSUPPORTED;
    }
    *ground = hit.collider;
    *normal = CollideDirectionFromPhysics(hit.normal);
    // With a largest slope of 45 degrees the cosine is 0.707: ground tilted 30 degrees has a
    // normal z of 0.866 and supports, ground tilted 60 degrees has 0.5 and counts as sliding.
    return normal->z >= m_slopeCos ? CHAR_SUPPORTED : CHAR_SLIDING;
}

// Picks the state for this step and changes nothing itself. On the ground and in the air, water
// comes before a jump and a jump before support. Steep ground alone does not lead to the slide
// state: that takes the surface token, which DetectSurface stored in an earlier step.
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
        // Four steps of grace, so that a small drop or gap does not count as a fall. Walk raises
        // the count after this test, so the fifth step without support is the first in the air.
        if (!supported && m_unsupportedSteps >= 4)
            return CHAR_STATE_IN_AIR;
        return static_cast<uint8_t>(m_surfaceToken == CHAR_SLIDE_TOKEN ? CHAR_STATE_SLIDE : CHAR_STATE_ON_GROUND);
    case CHAR_STATE_JUMPING:
        // The jump state lasts a single step, enough for Jumping to set the velocity; support is
        // ignored because the feet may still be within reach of the ground.
        return water ? swim : static_cast<uint8_t>(CHAR_STATE_IN_AIR);
    case CHAR_STATE_IN_AIR:
        if (water)
            return swim;
        if (jump)
            return CHAR_STATE_JUMPING;
        if (!supported)
            return CHAR_STATE_IN_AIR;
        return static_cast<uint8_t>(m_surfaceToken == CHAR_SLIDE_TOKEN ? CHAR_STATE_SLIDE : CHAR_STATE_ON_GROUND);
    case CHAR_STATE_SWIM_UNDER:
        if (!water)
            return static_cast<uint8_t>(supported ? CHAR_STATE_ON_GROUND : CHAR_STATE_IN_AIR);
        // A character that heads down stays under even when its feet are above the surface line,
        // so a dive is not turned back into surface swimming.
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

// Sorts the move against the facing: 0 up to 60 degrees off (cosine 0.5), 1 from 112.5 degrees on
// (cosine -0.3827), 2 for the sides between. SelectSpeed turns the class into a limit.
uint32_t CColliderChar::FacingClass(const Coord3f& forward) const {
    const Coord3f f = GetMovementState() == 3 ? m_facing : m_facingFlat;
    const btVector3 facing = m_platform ? CollideBt(m_platform->GetPlatformTransform(COLLIDE_FRAME_CURRENT).Rotate(f))
                                        : CollideBt(f);
    const float d = facing.dot(CollideBt(forward));
    if (d >= 0.5f)
        return 0;
    return d <= -0.38268343f ? 1 : 2;
}

float CColliderChar::SelectSpeed(float speed) const {
    // Once a move has begun its last stretch it keeps the speed it has; choosing the full speed
    // again would undo the slowing that Walk or Flight has applied.
    if (m_flags & FLAG_APPROACH)
        return CharHorizontal(CollideBt(m_velocity)).length();
    if ((m_flags & FLAG_FACING_SPEED) && !(m_flags & FLAG_CUSTOM_MOVEMENT)) {
        // These are upper limits, not speeds of their own: a walk speed of 7 drops to 3.28125 when
        // moving backwards, one of 3 stays 3.
        if (m_facingClass == 2)
            return std::fmin(speed, 5.625f);
        if (m_facingClass == 1)
            return std::fmin(speed, 3.28125f);
    }
    return speed;
}

// The flight of a targeted jump: the horizontal velocity that lands it on
// its target, slowed for the last steps.
Coord3f CColliderChar::Flight(const Coord3f& velocity, bool landed) {
    if (landed) {
        m_filter = !(m_flags & FLAG_NO_SMOOTHING);
        m_output |= 2;
        return velocity;
    }
    const btVector3 target = CollideBt(TargetWorld());
    const btVector3 toTarget = CharHorizontal(target - CollideBt(m_position));
    const float distance = toTarget.length();
    const btVector3 dT = CharNormalized(toTarget);
    const btVector3 horizontal = CharHorizontal(CollideBt(velocity));
    const float speed = horizontal.length();
    const btVector3 dV = CharNormalized(horizontal);
    const float g = std::fabs(m_gravity);
    const float vz = velocity.z, z0 = m_position.z, zT = target.z();
    // The time left until the target, in seconds; -1 stands for unknown and leaves the velocity
    // alone.
    float w = -1;
    if (m_targetMode != 0) {
        // The cosine is that of 15 degrees. Distance over speed means something only while the
        // flight already heads for the target.
        if (dT.dot(dV) >= 0.9659258f && speed > 0)
            w = distance / speed;
    } else if (std::fabs(zT - m_apex) <= 0.01f) {
        w = g > 0 ? vz / g : -1;
    } else {
        // Solves zT - z0 = vz w - g w w / 2. Choosing q with the sign of vz avoids subtracting
        // near-equal numbers, and the larger root is the pass on the way down. With g 10, vz 5 and
        // a target at the same height, b is 25, q is 5 and the roots are 1 and 0, so w is 1
        // second. A negative b means the flight cannot get that high.
        const float b = vz * vz - 2 * g * (zT - z0);
        if (b >= 0) {
            const float q = vz >= 0 ? (vz + std::sqrt(b)) / 2 : (vz - std::sqrt(b)) / 2;
            if (q != 0 && g > 0)
                w = std::fmax(2 * q / g, (zT - z0) / q);
        }
    }
    if (!(w > 0) || !std::isfinite(w))
        return velocity;
    if (vz > 0 && m_apex > z0 && g > 0) {
        const float b = m_apex > zT ? std::sqrt(2 * g * (m_apex - zT)) : 0;
        // The time to the apex, rounded up to whole steps: all of w less the fall from the apex to
        // the target. A rise faster than that time calls for just marks the approach; the velocity
        // is not changed here.
        const float t = 0.04f * std::ceil((w - b / g) * 25);
        if (t > 0 && vz > (m_apex - z0) / t + g * t / 2)
            m_output |= 1;
    }
    // The way covered in the remaining whole steps at the present speed. At speed 5 with w 0.1
    // that is 3 steps or 0.6, so with 0.45 left the speed becomes 3.75. When more distance is
    // left, just the heading is turned to the target.
    const float reach = 0.04f * std::ceil(25 * w) * speed;
    float chosen = speed;
    if (reach > 0 && distance < reach + 0.02f) {
        m_output |= 1;
        chosen = std::fmin(speed * distance / reach, m_targetSpeed);
    }
    const btVector3 h = dT * chosen;
    return {h.x(), h.y(), velocity.z};
}

// Each count runs on its own and a supported step alone clears them, so brief changes between
// sliding and no support do not restart the other count.
void CColliderChar::CountSupport(CharSupport support) {
    if (support == CHAR_UNSUPPORTED)
        m_unsupportedSteps = CharCount(m_unsupportedSteps);
    else if (support == CHAR_SLIDING)
        m_slidingSteps = CharCount(m_slidingSteps);
    else
        m_unsupportedSteps = m_slidingSteps = 0;
}

// The velocity for ground and air alike. gain is the share of the difference to the wanted
// velocity taken up per step, acceleration the limit on that change per second. It also brings a
// move to point to its end through m_output, which PostStep reads.
Coord3f CColliderChar::Walk(bool grounded, CharSupport support, const Coord3f& normal, float gain, float acceleration) {
    CountSupport(support);
    const btVector3 current = CollideBt(m_velocity);
    float forwardInput = m_forwardInput;
    // To a point: the distance left decides; the direction is the input's.
    float remaining = 0;
    const bool toPoint = m_flags & FLAG_MOVE_TO_POINT;
    if (toPoint) {
        remaining = CharHorizontal(CollideBt(TargetWorld()) - CollideBt(m_position)).length();
        // Arrived: bit 2 makes PostStep end the move, and the drive is dropped so that the
        // character brakes instead of circling the point.
        if (remaining <= 0.02f) {
            m_output |= 2;
            forwardInput = 0;
        }
    }
    btVector3 direction = CharHorizontal(CollideBt(m_direction));
    if (direction.length() < 0.01f || forwardInput == 0) {
        direction = btVector3(0, 0, 0);
        forwardInput = 0;
    } else {
        direction.normalize();
    }
    const float speed = SelectSpeed(m_flags & FLAG_TARGETED_JUMP ? m_targetSpeed : m_walkSpeed);
    m_moveSpeed = forwardInput * speed;
    const btVector3 n = support != CHAR_UNSUPPORTED ? CollideBt(normal) : CHAR_UP;
    btVector3 v;
    if (m_flags & FLAG_TARGETED_JUMP) {
        v = CollideBt(Flight(m_velocity, m_state == CHAR_STATE_ON_GROUND));
    } else {
        // Steer the velocity along the surface toward the wanted one; what
        // moves along the normal is kept.
        btVector3 desired = direction * m_moveSpeed;
        if (desired.length2() > 0) {
            // Projecting onto the surface shortens the vector, so it is scaled back to the full
            // speed; otherwise walking on a slope would be slower than on the level.
            desired -= n * desired.dot(n);
            desired = CharNormalized(desired) * m_moveSpeed;
        }
        const btVector3 along = n * current.dot(n);
        const btVector3 tangent = current - along;
        btVector3 change = (desired - tangent) * gain;
        const float limit = acceleration * CHAR_DT;
        if (!(m_flags & FLAG_NO_SMOOTHING) && change.length() > limit)
            change = CharNormalized(change) * limit;
        v = tangent + change + along;
    }
    if (grounded && support == CHAR_SUPPORTED) {
        // Kept on the surface: a velocity that would lift off it turns into
        // the surface plane with its length.
        if (v.dot(CHAR_UP) > 0.001f) {
            const btVector3 d = CharNormalized(v);
            // The two cross products leave a level vector of length |v| / n.z. Integrate's cast
            // then meets the slope and takes off the part going into it, which brings the length
            // back to |v|: at 6 up a 30 degree slope this gives 6.93 level, and 6 along the slope.
            v = ((n.cross(d)).cross(CHAR_UP)) * (v.length() / n.dot(CHAR_UP));
        }
    } else {
        // Threefold gravity in the ground state pulls the character back onto ground falling away
        // within the steps of grace, or down a slope too steep to stand on.
        const float gravitySteps = grounded ? 3.0f : 1.0f;
        v.setZ(current.z() + m_gravity * CHAR_DT * gravitySteps);
        if (m_fallLimit < 0 && v.z() < m_fallLimit)
            v.setZ(0.05f * v.z() + 0.95f * m_fallLimit);
        v += CollideBt(m_extraVelocity);
    }
    // The last step of a move to point ends on the point, on the ground as
    // in the air.
    if (toPoint && !(m_output & 2)) {
        const float step = CHAR_DT * CharHorizontal(v).length();
        if (step > 0 && remaining < step + 0.02f) {
            m_output |= 1;
            // Shortens the last step to what is left: with 0.1 remaining and a step of 0.2 the
            // level velocity is halved. The next step finds the point reached and reports it.
            const float share = remaining / step;
            v.setX(v.x() * share);
            v.setY(v.y() * share);
        }
    }
    return CollideCoord(v);
}

Coord3f CColliderChar::Jumping() {
    // How far the feet are below the swim line. It is added to the height to reach, so a jump out
    // of water still rises as high above that line.
    const float depth = InWater() ? -(m_position.z - CHAR_SWIM_LINE) : 0.0f;
    const float g = std::fabs(m_gravity);
    float vz;
    if (m_flags & FLAG_JUMP_VECTOR) {
        vz = m_jumpVector.z + std::sqrt(2 * g * depth);
        // The horizontal velocity is the jump's own here, and the filter stays off during the
        // flight, since limiting the change would spoil the arc planned to the target.
        if (m_flags & FLAG_TARGETED_JUMP) {
            m_filter = false;
            return {m_jumpVector.x, m_jumpVector.y, vz};
        }
    } else {
        const float h = m_flags & FLAG_CUSTOM_MOVEMENT ? m_jumpHeight : 1.75f;
        // sqrt(2 g h) is the speed that gravity uses up over the height h: with g 10 and 1.75 it
        // is about 5.92.
        vz = std::sqrt(2 * g * (h + depth));
    }
    Coord3f v = m_velocity;
    // Raises the upward speed but never lowers it, so a jump does not slow a character that
    // already rises faster. The level velocity is kept.
    if (v.z < vz)
        v.z = vz;
    return v;
}

Coord3f CColliderChar::Swim(float gain, float acceleration, bool fromAir) {
    // Water ends a targeted jump just as ground does in Flight: the filter is restored and
    // PostStep reports the end.
    if (m_flags & FLAG_TARGETED_JUMP) {
        m_filter = !(m_flags & FLAG_NO_SMOOTHING);
        m_output |= 2;
    }
    const btVector3 current = CollideBt(m_velocity);
    m_moveSpeed = m_forwardInput * SelectSpeed(m_walkSpeed);
    const btVector3 desired = CollideBt(m_direction) * m_moveSpeed;
    btVector3 e = desired - current;
    const float limit = CHAR_DT * acceleration;
    if (!(m_flags & FLAG_NO_SMOOTHING) && e.length2() * gain > limit * limit)
        e = CharNormalized(e) * (limit / gain);
    btVector3 v = current + e * gain;
    if (fromAir)
        v.setZ(v.z() * 0.35f);
    if (m_direction.z > 0 && m_position.z >= -2.75f)
        v.setZ(std::fmin(v.z(), (-1.3f - m_position.z) * 0.98f * 25.0f));
    return CollideCoord(v);
}

// The drive of the slides: the horizontal part of the move's direction, or
// zero without a move; speed is the speed chosen for it.
Coord3f CColliderChar::SlideDrive(float* speed) const {
    const btVector3 flat = CharHorizontal(CollideBt(m_direction));
    *speed = SelectSpeed(m_walkSpeed);
    if (flat.length() < 0.01f || std::fabs(m_forwardInput) < 0.01f)
        return {0, 0, 0};
    return CollideCoord(flat.normalized());
}

Coord3f CColliderChar::SlideInAir() {
    float speed = 0;
    const btVector3 w = CollideBt(SlideDrive(&speed));
    btVector3 v = CollideBt(m_velocity);
    m_moveSpeed = 0;
    if (w.length2() > 0) {
        m_moveSpeed = speed;
        // Adds just what is missing along w and never brakes: faster motion that way clamps to 0.
        // From rest the full speed is reached in half a second.
        v += w * std::clamp(speed - v.dot(w), 0.0f, 2 * CHAR_DT * speed);
    }
    v.setZ(v.z() + m_gravity * CHAR_DT);
    return CollideCoord(v);
}

Coord3f CColliderChar::Slide(CharSupport support, const Coord3f& normal) {
    CountSupport(support);
    btVector3 v = CollideBt(m_velocity);
    // Friction of 0.28 per step, with a full stop below that so it cannot reverse the motion. The
    // 7 in the drive's limit below makes up for it: 7 times a step of 0.04 is 0.28.
    v = v.length() < 0.28f ? btVector3(0, 0, 0) : v - CharNormalized(v) * 0.28f;
    float speed = 0;
    const btVector3 w = CollideBt(SlideDrive(&speed));
    m_moveSpeed = 0;
    if (w.length2() > 0) {
        m_moveSpeed = speed;
        v += w * std::clamp(speed - v.dot(w), 0.0f, (speed + 7) * CHAR_DT);
    }
    const float tilt = std::acos(std::clamp(normal.z, -1.0f, 1.0f));
    // Above 15 degrees of tilt gravity pulls in full; on flatter ground it is scaled by another
    // step length and hardly counts, so that friction can bring the slide to rest.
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
        // Firm ground answers at once; after four sliding steps the response turns sluggish, so
        // the character cannot push its way up a slope it slides on. The air has the same pair,
        // with the quick one kept for a move to point, which has to hit its target.
        return m_slidingSteps < 4 ? Walk(true, support, normal, 1.0f, 800) : Walk(true, support, normal, 0.95f, 50);
    case CHAR_STATE_IN_AIR:
        if (m_surfaceToken == CHAR_SLIDE_TOKEN)
            return SlideInAir();
        return m_flags & FLAG_MOVE_TO_POINT ? Walk(false, support, normal, 1.0f, 800)
                                            : Walk(false, support, normal, 0.95f, 50);
    case CHAR_STATE_JUMPING:
        return Jumping();
    case CHAR_STATE_SLIDE:
        return Slide(support, normal);
    case CHAR_STATE_SWIM_UNDER:
        // Swim damps the plunge just on the step that enters water from the air, which Step marks
        // through m_stateEntered and m_previous before calling this.
        return Swim(0.75f, 20, m_stateEntered && m_previous == CHAR_STATE_IN_AIR);
    case CHAR_STATE_SWIM_SURFACE:
        return Swim(0.9f, 600, m_stateEntered && m_previous == CHAR_STATE_IN_AIR);
    default:
        return m_velocity;
    }
}

// Moves the capsule by casting it along the step, stopping short of each contact and spending the
// rest of the move along what it hit. The velocity is clipped by the same planes, so speed into a
// wall is lost and not stored up. What is left after the last cast is dropped.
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
        // A contact nearer than the skin gives no travel instead of a step backwards.
        const btScalar travel = std::max<btScalar>(0, hit.fraction * length - CHAR_SKIN);
        btVector3 n = CollideBt(CollideDirectionFromPhysics(hit.normal));
        // Too steep to walk but low: a step, met as a ramp leaning back
        // against the move so that the character rides up onto it.
        const float c = n.dot(CHAR_UP);
        // A normal leaning slightly upward comes from the capsule's round end on an edge; an
        // upright wall has a z near 0 and stays a wall.
        if (c >= 0.01f && c <= m_slopeCos && !IsTall(hit.body)) {
            const btVector3 back = CharNormalized(-CharHorizontal(CollideBt(m_direction)));
            // For a move along x the ramp's normal is (-0.707, 0, 0.707), so a remaining move of
            // (1, 0, 0) becomes (0.5, 0, 0.5). With no direction set it is straight up and gives
            // no push.
            n = CharNormalized(back + CHAR_UP);
        }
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

// Compares addresses and never looks into a body. The list serves all casts of one step; Step
// resets m_tallKnown, without which a step would judge by bodies around an older position.
bool CColliderChar::IsTall(const void* body) {
    // The bodies around the step's start that reach above step height,
    // gathered the first time a step asks.
    if (!m_tallKnown) {
        m_tall.Clear();
        CollideOverlapBodies(GetScene(), m_clearance,
                             {m_previousStep.x, m_previousStep.y, m_previousStep.z + CHAR_STEP_HEIGHT},
                             COLLIDE_LAYER_MASK_WORLD, &m_tall);
        m_tallKnown = true;
    }
    for (const void* tall : m_tall)
        if (tall == body)
            return true;
    return false;
}

// Has to follow each change of m_position, or other queries meet the body at its old place. The
// position is at the feet and Bullet's capsule is centred, hence half the height. The bounds are
// refreshed only with a broadphase handle, which the body lacks until it is in the world.
void CColliderChar::SyncBody() {
    const btTransform at(btQuaternion::getIdentity(), CollideBt(m_position) + btVector3(0, 0, m_height / 2));
    m_body->setWorldTransform(at);
    m_body->setInterpolationWorldTransform(at);
    if (m_body->getBroadphaseHandle())
        GetScene()->GetWorld()->world->updateSingleAabb(m_body);
}

CollidePoint CColliderChar::GetCarrierPosition() const {
    const Coord3f at = GetFeetPosition();
    return {at.x, at.y, at.z, 0};
}

// Places the character relative to its carrier; true means the step is used up and no physics
// runs. That holds for an impossible position too, so a carried character does not start to fall
// on its own. It takes the carrier's velocity, so it moves on with it when released.
bool CColliderChar::FollowCarrier() {
    ICharCarrier* carrier = GetOwner() ? GetOwner()->GetCarrier(this) : nullptr;
    if (!carrier || carrier == this)
        return false;
    const CollidePoint at = carrier->GetCarrierPosition();
    const Coord3f base = GetScene()->SectionPointToWorldPhysics({CollideToPhysics({at.x, at.y, at.z}), at.section});
    const Coord3f offset = CollideToPhysics(GetOwner()->GetCarrierOffset(this));
    const Coord3f facing = CollideDirectionFromPhysics(carrier->GetCarrierFacing());
    btVector3 heading = CharHorizontal(CollideBt(facing));
    heading = heading.length2() > 0 && std::isfinite(heading.length2()) ? heading.normalized() : btVector3(0, 1, 0);
    // The offset's y runs along the heading, its x to the heading's right.
    const Coord3f turned = {offset.x * heading.y() + offset.y * heading.x(),
                            -offset.x * heading.x() + offset.y * heading.y(), offset.z};
    const Coord3f p = {base.x + turned.x, base.y + turned.y, base.z + turned.z};
    const Coord3f v = CollideToPhysics(carrier->GetCarrierVelocity());
    // A carrier somewhere impossible leaves the character where it is.
    if (!DATA_CHECK_OK(CharFinite(p) && CharFinite(v) && GetScene()->IsInsideMapBounds({p, 0}),
                       "character: carried to %f %f %f", p.x, p.y, p.z))
        return true;
    SetPlatform(nullptr);
    m_position = m_lastPosition = p;
    m_velocity = v;
    SyncBody();
    return true;
}

// One step, in a fixed order: the carrier or platform places the character, the drive and support
// are found, Transition chooses the state, Update gives the velocity, Integrate moves, PostStep
// ends moves and ReportChanges tells the owner. Each stage reads what earlier ones left in
// members. The early returns still report, but leave requests for a later step.
void CColliderChar::Step(float, uint32_t) {
    if (!IsInScene())
        return;
    if (FollowCarrier()) {
        ReportChanges();
        return;
    }
    if (m_platform)
        Carry();
    Coord3f clamped = m_position;
    if (GetScene()->ClampToMapBounds(&clamped)) {
        m_position = clamped;
        m_velocity = {0, 0, 0};
        m_moveSpeed = 0;
        SyncBody();
        ReportChanges();
        return;
    }
    m_previousStep = m_position;
    // Air jumps count requests made in the air; anything else resets them.
    const uint32_t reported = GetMovementState();
    if (reported != 1 && reported != 2)
        m_airJumpsUsed = 0;
    else if (m_flags & FLAG_JUMP_REQUEST)
        ++m_airJumpsUsed;
    // The drive: along the direction, or to the target of a move to point.
    m_forwardInput = 1;
    if (m_flags & FLAG_MOVE_TO_POINT) {
        const btVector3 to = CollideBt(TargetWorld()) - CollideBt(m_position);
        m_direction = to.length() < 0.01f ? Coord3f{1, 0, 0} : CollideCoord(to.normalized());
    } else if (m_flags & FLAG_TARGETED_JUMP) {
        m_direction = {0, 0, 0};
        // A zero direction would be classed as sideways by FacingClass, and the limit for that
        // must not touch the flight. It stays off until SetMoveOptions sets it again.
        m_flags &= ~FLAG_FACING_SPEED;
    }
    m_facingClass = 0;
    if (IsIdle())
        m_forwardInput = 0;
    else if (!(m_flags & (FLAG_CUSTOM_MOVEMENT | FLAG_MOVE_TO_POINT)))
        m_facingClass = FacingClass(m_direction);
    m_tallKnown = false;
    Coord3f normal;
    CCollider* ground = nullptr;
    const CharSupport support = CheckSupport(&normal, &ground, &m_groundHit);
    // Nothing under the feet because the ground there is still being read:
    // the character keeps its place until it is in, rather than falling
    // through the terrain it is meant to stand on.
    if (support == CHAR_UNSUPPORTED && GetScene()->IsGroundPendingAt(GetFeetPosition())) {
        m_velocity = {0, 0, 0};
        m_unsupportedSteps = 0;
        m_grounded = false;
        SyncBody();
        ReportChanges();
        return;
    }
    m_grounded = support != CHAR_UNSUPPORTED;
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
    m_stateEntered = next != m_state;
    if (m_stateEntered) {
        m_previous = m_state;
        m_state = next;
    }
    m_output = 0;
    const Coord3f input = m_velocity;
    Coord3f velocity = Update(m_state, support, normal);
    // Cleared after Update, since Transition reads the request and Jumping reads the vector flag.
    // Left set, one request would jump again and again.
    m_flags &= ~(FLAG_JUMP_REQUEST | FLAG_JUMP_VECTOR);
    // The velocity filter: no faster than the largest speed, no change
    // beyond the acceleration limit; a jump's own change passes.
    if (m_filter && m_state != CHAR_STATE_JUMPING) {
        btVector3 change = CollideBt(velocity) - CollideBt(input);
        if (change.length() > 800 * CHAR_DT)
            change = change.normalized() * (800 * CHAR_DT);
        btVector3 v = CollideBt(input) + change;
        if (v.length() > CHAR_SPEED_MAX)
            v = v.normalized() * CHAR_SPEED_MAX;
        velocity = CollideCoord(v);
    }
    Integrate(velocity);
    if (m_platform)
        RememberOnPlatform();
    PostStep();
    SyncBody();
    ReportChanges();
}

// Closes the step from the bits in m_output: 2 ends the move, 1 marks its last stretch for
// SelectSpeed.
void CColliderChar::PostStep() {
    m_lastPosition = m_position;
    if (m_output & 2) {
        // Read before the flag is cleared, as it decides the value posted: 1 for a targeted jump,
        // 0 for a move to point. The old move ends before Post, so a new one started in answer is
        // not wiped out.
        const bool targeted = m_flags & FLAG_TARGETED_JUMP;
        m_flags &= ~FLAG_TARGETED_JUMP;
        ClearMove();
        Post(COLLIDER_NOTIFY_VALUE, targeted ? 1 : 0);
    } else if (m_output & 1) {
        m_flags |= FLAG_APPROACH;
    }
    // The facing follows the motion of the step: in water in three
    // dimensions, else on the level.
    if (m_flags & FLAG_FACE_MOVEMENT) {
        const btVector3 moved = (CollideBt(m_position) - CollideBt(m_previousStep)) * 25;
        const btVector3 flat = CharHorizontal(moved);
        if (m_position.z <= CHAR_SWIM_LINE ? moved.length2() >= 0.0001f : flat.length2() > 0) {
            const btVector3 f = m_position.z <= CHAR_SWIM_LINE ? moved.normalized() : flat.normalized();
            m_facing = m_facingFlat = CollideCoord(f);
        }
    }
    const float speed = CollideBt(m_velocity).length();
    // Rises by half the gap and falls by an eighth: from 0 toward 8 it goes 4, 6, 7, and from 8
    // toward 0 it goes 7, 6.125. Short stops therefore hardly show.
    m_smoothedSpeed += (speed - m_smoothedSpeed) * (speed > m_smoothedSpeed ? 0.5f : 0.125f);
    m_smoothedSpeed = std::clamp(m_smoothedSpeed, 0.0f, CHAR_SPEED_MAX);
}

// Keeps the surface token that Transition and Update use to choose sliding, so a change takes
// effect in the next step. Without a surface module or an attribute the old token stays. The owner
// hears of a token when it changes, but of a sound each time one is found.
void CColliderChar::DetectSurface() {
    CMap* map = GetScene()->GetMap();
    auto* surface = map ? dynamic_cast<CSurface*>(map->GetModule(MAP_MODULE_SURFACE)) : nullptr;
    if (!surface)
        return;
    // The ground as the map's queries report it: props own their surfaces,
    // anything else is ground; nothing under the feet is no record at all.
    MapCollideHit ground = {};
    if (m_grounded) {
        ground.kind = m_groundHit.layer == COLLIDE_LAYER_PROP ? 9 : MapCollideHit::KIND_TERRAIN;
        ground.surfaceIndex = m_groundHit.surface;
        ground.propId = m_groundHit.objectId;
        ground.partNumber = m_groundHit.part;
        ground.position = {m_groundHit.contact.x, m_groundHit.contact.y, m_groundHit.contact.z};
    }
    SurfaceAttribute attribute = {};
    if (!surface->GetSurfaceAttributesAt(GetFeetPosition(), &attribute, false, &ground))
        return;
    if (attribute.id != m_surfaceToken) {
        m_surfaceToken = attribute.id;
        if (GetOwner())
            GetOwner()->OnSurfaceTokenChanged(this, attribute.id);
    }
    if (attribute.sound && GetOwner())
        GetOwner()->OnSurfaceDetail(this, attribute.sound);
}

// Tells the owner when state, support, position or direction differ at all from the last report. A
// resting character costs nothing here and its surface is not looked up again; a change of
// velocity alone is not reported.
void CColliderChar::ReportChanges() {
    const uint32_t state = GetMovementState(), support = GetSupportBits();
    const Coord3f& p = m_position;
    const Coord3f& d = m_direction;
    const auto same = [](const Coord3f& a, const Coord3f& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    if (state == m_reported.state && support == m_reported.support && same(p, m_reported.position) &&
        same(d, m_reported.direction))
        return;
    // Stored before the calls below, so a nested report from the owner finds nothing new and ends
    // there.
    m_reported.state = state;
    m_reported.support = support;
    m_reported.position = p;
    m_reported.direction = d;
    m_groundNormal = m_grounded ? CollideDirectionFromPhysics(m_groundHit.normal) : Coord3f{0, 0, 0};
    if (state == 0 || state == 5)
        DetectSurface();
    if (GetOwner())
        GetOwner()->OnColliderChanged(this);
}

// Takes feet positions in game units and uses the character's own capsule, with the same layers as
// Integrate, so the answer matches what would stop a real move. The step handling and the skin are
// not part of it.
bool CColliderChar::CastShape(const Coord3f& from, const Coord3f& to, CollideHit* hit) const {
    return CollideCastShapeFirst(GetScene(), m_capsule, CollideToPhysics(from), CollideToPhysics(to),
                                 COLLIDE_LAYER_MASK_WORLD, hit);
}

bool CColliderChar::CastShapeBy(const Coord3f& offset, CollideHit* hit) const {
    const Coord3f feet = GetFeetPosition();
    return CastShape(feet, {feet.x + offset.x, feet.y + offset.y, feet.z + offset.z}, hit);
}

bool CColliderChar::QueryLine(const Coord3f& from, const Coord3f& to, CollideHit* hit) const {
    return CollideCastRayFirst(GetScene(), CollideToPhysics(from), CollideToPhysics(to), COLLIDE_LAYER_MASK_WORLD, hit);
}

// Does not empty bodies beforehand; IsTall clears its own list before the same query.
void CColliderChar::QueryShapeAt(const Coord3f& feet, TArray<const void*>* bodies) const {
    CollideOverlapBodies(GetScene(), m_capsule, CollideToPhysics(feet), COLLIDE_LAYER_MASK_WORLD, bodies);
}
