#pragma once
// The character controller: walks a character through the map's collision
// with gravity, slopes, jumps and water. Each step a small state machine
// (on ground, jumping, in air, sliding, under water, at the surface) turns
// the request into a velocity, and the character's own proxy moves a capsule
// by it: linear casts against the static world, sliding along the planes it
// meets. A keyframed body follows the proxy so that other bodies feel the
// character. Positions (the feet), directions and speeds are game units
// and axes; requests out of range are logged and repaired.

#include <cstdint>

#include "Engine/Map/Collide/CoScene.h"

class CColliderKeyframed;
class btConvexShape;
class btRigidBody;

enum CharState : uint8_t {
    CHAR_STATE_ON_GROUND = 0,
    CHAR_STATE_JUMPING = 1,
    CHAR_STATE_IN_AIR = 2,
    CHAR_STATE_SWIM_UNDER = 5,
    CHAR_STATE_SWIM_SURFACE = 6,
    CHAR_STATE_SLIDE = 7,
};

// What the step's support check found under the feet.
enum CharSupport : uint8_t {
    CHAR_UNSUPPORTED = 0,
    CHAR_SLIDING = 1,
    CHAR_SUPPORTED = 2,
};

// Move options.
enum : uint32_t {
    CHAR_MOVE_FACE_MOVEMENT = 0x1,  // the facing follows the motion
    CHAR_MOVE_NO_SMOOTHING = 0x2,   // no acceleration limit, no velocity filter
    CHAR_MOVE_FACING_SPEED = 0x4,   // sideways and backwards moves are slower
};

// A targeted jump: where it lands (game units), its horizontal speed (game
// units a second), its apex (a game z) and its mode (0: a ballistic arc
// through the apex; else straight at the horizontal speed).
struct CharJumpTarget {
    Coord3f target;
    float speed;
    float apex;
    uint32_t mode;
};

// Enough of a character to put it back where it was (physics units).
struct CharSnapshot {
    Coord3f position;
    uint32_t section;
    Coord3f velocity;
    uint8_t slidingSteps;
    uint8_t unsupportedSteps;
};

// What the owner reads each frame: the feet (physics units, in the
// section's frame), the section, the reported movement state and the
// support bits.
struct CharCompactState {
    Coord3f position;
    uint32_t section;
    uint32_t state;
    uint32_t support;
};

// The surface token of the surfaces a character slides on.
constexpr uint64_t CHAR_SLIDE_TOKEN = 0x1000EE4912C99469ull;

// What carries a character: its position, velocity and facing (game units
// and axes).
class ICharCarrier {
public:
    virtual CollidePoint GetCarrierPosition() const = 0;
    virtual Coord3f GetCarrierVelocity() const = 0;
    virtual Coord3f GetCarrierFacing() const = 0;

protected:
    ~ICharCarrier() = default;
};

class CColliderChar final : public CCollider, public ICharCarrier {
public:
    static constexpr uint32_t FLAG_FACE_MOVEMENT = 0x80;
    static constexpr uint32_t FLAG_NO_SMOOTHING = 0x100;
    static constexpr uint32_t FLAG_MOVE_TO_POINT = 0x1000;
    static constexpr uint32_t FLAG_LAYER_TWO = 0x2000;
    static constexpr uint32_t FLAG_APPROACH = 0x4000;
    static constexpr uint32_t FLAG_FACING_SPEED = 0x8000;
    static constexpr uint32_t FLAG_FORCE_STEP = 0x80000;
    static constexpr uint32_t FLAG_NO_SWIM = 0x100000;
    static constexpr uint32_t FLAG_JUMP_REQUEST = 0x200000;
    static constexpr uint32_t FLAG_JUMP_VECTOR = 0x400000;
    static constexpr uint32_t FLAG_TARGETED_JUMP = 0x800000;
    static constexpr uint32_t FLAG_WOKEN = 0x1000000;
    static constexpr uint32_t FLAG_SKIP_MOVE_CHECK = 0x2000000;
    static constexpr uint32_t FLAG_CUSTOM_MOVEMENT = 0x8000000;
    // Clearing the move drops these.
    static constexpr uint32_t FLAG_MOVE_BITS = FLAG_FACE_MOVEMENT | FLAG_MOVE_TO_POINT | FLAG_APPROACH;

    // Flags bit 0: layer 2. Null (logged) when the position is not a point
    // of the scene.
    static CColliderChar* Create(CCollideScene* scene, uint32_t flags, const CollidePoint& feet, float height,
                                 float radius, float maxSlopeDegrees, IColliderNotify* owner);
    ~CColliderChar() override;

    void EnterScene();
    void LeaveScene();
    // A unit direction in game axes (relative to the platform when on
    // one), or zero to stop; options CHAR_MOVE_*.
    void Move(const Coord3f& direction, uint32_t options = 0);
    // Walks to the point; the owner hears COLLIDER_NOTIFY_VALUE (value 0)
    // on arrival. Ignored (logged) during a targeted jump.
    void MoveToPoint(const CollidePoint& point, uint32_t options = 0);
    void Stop();
    bool IsIdle() const;
    void Jump();
    // A jump with its velocity (game units a second); with a target, a
    // targeted jump whose landing the owner hears (value 1).
    void JumpWithVector(const Coord3f& velocity, const CharJumpTarget* target);
    void CancelTargetedJump() { m_flags &= ~FLAG_TARGETED_JUMP; }
    bool IsTargetedJumpActive() const { return m_flags & FLAG_TARGETED_JUMP; }
    bool CanJump() const;
    void SetJumpHeight(float height);
    float GetJumpHeight() const { return m_jumpHeight * COLLIDE_UNITS; }
    void SetMaxAirJumps(int count);
    int GetMaxAirJumps() const { return m_maxAirJumps; }
    int GetAirJumpsUsed() const { return m_airJumpsUsed; }
    // Falls no faster than the speed (game units a second); uses up the
    // air jumps.
    void LimitFallSpeed(float speed);
    void ClearFallSpeedLimit() { m_fallLimit = 0; }
    // Added to every step's velocity off supported ground (game units a second).
    void SetExtraVelocity(const Coord3f& velocity);
    void SetCustomMovement(bool custom);
    // Unit vectors in game axes; SetFacing's is relative to the world,
    // SetLocalFacing's to the platform.
    void SetFacing(const Coord3f& facing);
    void SetLocalFacing(const Coord3f& facing);
    Coord3f GetFacing() const { return CollideDirectionFromPhysics(m_facing); }
    Coord3f GetWorldFacing() const;
    float GetSmoothedSpeed() const { return m_smoothedSpeed * COLLIDE_UNITS; }
    float GetMoveSpeed() const { return m_moveSpeed * COLLIDE_UNITS; }
    // Bit 1: unsupported steps, bit 0: sliding steps.
    uint32_t GetSupportBits() const;
    CharSnapshot GetSnapshot() const;
    // Puts the character back; a position outside the map keeps the last
    // accepted one and stops it.
    void RestoreSnapshot(const CharSnapshot& snapshot);
    // The same for a snapshot taken at a step; the owner may refuse it
    // (AcceptRestore), and the character stays where it was.
    void RestoreSnapshot(const CharSnapshot& snapshot, uint32_t step);
    // The owner may refuse a teleport (AcceptTeleport).
    void Teleport(const CollidePoint& feet);
    // A teleport nobody may refuse, simulated in the next step.
    void TeleportForced(const CollidePoint& feet);
    // The owner's distance checks (game units); true without an owner.
    bool AcceptRestore(float distance, uint32_t stepsAgo);
    bool AcceptTeleport(float distance);
    // The feet with their section: in the frame of the platform ridden
    // (game units), or in the world with section 0.
    CollidePoint GetBasePosition() const;
    CharCompactState GetCompactState() const;
    // The feet between the last two steps at the render time, game units.
    Coord3f GetPosition() const;
    // The normal of the ground under the feet at the last change (game
    // axes, unit), or zero when there was none.
    Coord3f GetGroundNormal() const { return CollideDirectionFromPhysics(m_groundNormal); }
    // The token of the surface the character last stood on (the map's
    // surface data), 0 before any; surfaces of CHAR_SLIDE_TOKEN make it slide.
    uint64_t GetSurfaceToken() const { return m_surfaceToken; }
    // The character finds its own surfaces: ignored.
    void SetSurfaceToken(uint64_t token) { (void)token; }
    void SetWalkSpeed(float speed);
    void SetSwimDisabled(bool disabled);

    // The character's own queries (game units): its capsule swept between
    // two feet positions or from the feet by an offset, a line, and the
    // bodies the capsule overlaps with its feet at a point; the static world only.
    bool CastShape(const Coord3f& from, const Coord3f& to, CollideHit* hit) const;
    bool CastShapeBy(const Coord3f& offset, CollideHit* hit) const;
    bool QueryLine(const Coord3f& from, const Coord3f& to, CollideHit* hit) const;
    void QueryShapeAt(const Coord3f& feet, TArray<const void*>* bodies) const;
    float GetRadius() const { return m_radius * COLLIDE_UNITS; }
    float GetGravity() const { return -m_gravity * COLLIDE_UNITS; }
    // The velocity, zero below 0.01 physics units a second.
    Coord3f GetPhysicsVelocity() const {
        return m_velocity.x * m_velocity.x + m_velocity.y * m_velocity.y + m_velocity.z * m_velocity.z < 0.0001f
                   ? Coord3f{0, 0, 0}
                   : GetVelocity();
    }
    bool IsBelowSwimLine() const { return m_position.z <= -1.25f; }
    bool IsLayerTwo() const { return m_flags & FLAG_LAYER_TWO; }
    bool IsOnPlatform() const { return m_platform != nullptr; }
    bool IsSliding() const { return m_slidingSteps > 3; }
    bool IsSwimDisabled() const { return m_flags & FLAG_NO_SWIM; }
    bool IsSimple() const { return false; }
    Coord3f GetFeetPosition() const { return CollideFromPhysics(m_position); }
    Coord3f GetVelocity() const { return CollideFromPhysics(m_velocity); }
    uint8_t GetState() const { return m_state; }
    // 0 ground, 1 in air, 2 jumping, 3 under water, 4 at the surface, 5 sliding.
    uint32_t GetMovementState() const;
    float GetHeight() const { return m_height * COLLIDE_UNITS; }
    float GetWalkSpeed() const { return m_walkSpeed * COLLIDE_UNITS; }
    uint8_t GetUnsupportedSteps() const { return m_unsupportedSteps; }

    void Step(float time, uint32_t step) override;
    // The moving platform the character stands on, or null: it carries the
    // character in its frame from step to step.
    CColliderKeyframed* GetPlatform() const { return m_platform; }
    void PlatformMoved() override;
    // Characters carry one another.
    CollidePoint GetCarrierPosition() const override;
    Coord3f GetCarrierVelocity() const override { return GetVelocity(); }
    Coord3f GetCarrierFacing() const override { return GetWorldFacing(); }
    void PlatformDetached() override;

private:
    friend struct MemAccess;
    CColliderChar(CCollideScene* scene, IColliderNotify* owner) : CCollider(COLLIDER_TYPE_CHAR, scene, owner) {}

    CharSupport CheckSupport(Coord3f* normal, CCollider** ground, CollideHit* hit) const;
    // Reads the surface under the feet from the map's surface data.
    void DetectSurface();
    Coord3f SlideDrive(float* speed) const;
    void ClearMove() {
        m_direction = {0, 0, 0};
        m_flags &= ~FLAG_MOVE_BITS;
    }
    void SetMoveOptions(uint32_t options);
    // The world point of the move target (physics).
    Coord3f TargetWorld() const;
    uint32_t FacingClass(const Coord3f& forward) const;
    float SelectSpeed(float speed) const;
    Coord3f Flight(const Coord3f& velocity, bool landed);
    Coord3f Jumping();
    void PostStep();
    // Follows the owner's carrier; false without one.
    bool FollowCarrier();
    void ReportChanges();
    void SetPlatform(CColliderKeyframed* platform);
    void Carry();
    void RememberOnPlatform();
    uint8_t Transition(CharSupport support) const;
    Coord3f Update(uint8_t state, CharSupport support, const Coord3f& normal);
    // Steps without support and on too steep ground, counted before an update.
    void CountSupport(CharSupport support);
    Coord3f Walk(bool grounded, CharSupport support, const Coord3f& normal, float gain, float acceleration);
    Coord3f Swim(float gain, float acceleration, bool fromAir);
    Coord3f Slide(CharSupport support, const Coord3f& normal);
    Coord3f SlideInAir();
    void Integrate(const Coord3f& velocity);
    bool InWater() const;
    void SyncBody();
    bool IsTall(const void* body);

    CColliderKeyframed* m_platform = nullptr;
    Coord3f m_platformLocal = {0, 0, 0};  // the feet in the platform's frame
    btConvexShape* m_capsule = nullptr;
    btConvexShape* m_clearance = nullptr;  // from step height to the top, wider
    TArray<const void*> m_tall;            // the bodies reaching above step height this step
    bool m_tallKnown = false;
    btConvexShape* m_bodyShape = nullptr;
    btRigidBody* m_body = nullptr;
    Coord3f m_position = {0, 0, 0};  // the feet, physics
    Coord3f m_velocity = {0, 0, 0};
    Coord3f m_direction = {0, 0, 0};  // unit or zero, physics axes
    float m_height = 0, m_radius = 0;
    float m_slopeCos = 0;
    float m_walkSpeed = 7.625f;
    float m_gravity = -40.625f;
    float m_jumpHeight = 1.75f;
    Coord3f m_facing = {1, 0, 0};  // physics axes, on the platform when on one
    Coord3f m_facingFlat = {1, 0, 0};
    Coord3f m_lastPosition = {0, 0, 0};  // the last accepted position
    Coord3f m_previousStep = {0, 0, 0};  // the feet before the step
    Coord3f m_extraVelocity = {0, 0, 0};
    Coord3f m_jumpVector = {0, 0, 0};
    CoPoint m_target = {{0, 0, 0}, 0};
    float m_targetSpeed = 0, m_apex = 0;
    uint32_t m_targetMode = 0;
    float m_fallLimit = 0;
    float m_smoothedSpeed = 0, m_moveSpeed = 0;
    int m_maxAirJumps = 0, m_airJumpsUsed = 0;
    bool m_filter = true;
    uint8_t m_output = 0;  // 1: slow, 2: arrived
    uint32_t m_facingClass = 0;
    float m_forwardInput = 0;
    // What the owner last heard about.
    struct {
        uint32_t state = 6, support = 0;
        Coord3f position = {0, 0, 0}, direction = {0, 0, 0};
    } m_reported;
    CollideHit m_groundHit = {};
    bool m_grounded = false;            // the last support check found ground
    Coord3f m_groundNormal = {0, 0, 0};  // physics axes
    uint64_t m_surfaceToken = 0;
    uint8_t m_state = CHAR_STATE_ON_GROUND;
    uint8_t m_previous = CHAR_STATE_ON_GROUND;
    // This step entered m_state (from m_previous).
    bool m_stateEntered = false;
    uint8_t m_unsupportedSteps = 0;
    uint8_t m_slidingSteps = 0;
};
