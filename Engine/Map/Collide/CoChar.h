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

class CColliderChar final : public CCollider {
public:
    static constexpr uint32_t FLAG_FACE_MOVEMENT = 0x80;
    static constexpr uint32_t FLAG_LAYER_TWO = 0x2000;
    static constexpr uint32_t FLAG_NO_SWIM = 0x100000;
    static constexpr uint32_t FLAG_JUMP_REQUEST = 0x200000;

    // Flags bit 0: layer 2. Null (logged) when the position is not a point
    // of the scene.
    static CColliderChar* Create(CCollideScene* scene, uint32_t flags, const CollidePoint& feet, float height,
                                 float radius, float maxSlopeDegrees, IColliderNotify* owner);
    ~CColliderChar() override;

    void EnterScene();
    void LeaveScene();
    // A unit direction in game axes, or zero to stop.
    void Move(const Coord3f& direction);
    void Jump();
    void Teleport(const CollidePoint& feet);
    void SetWalkSpeed(float speed);
    void SetSwimDisabled(bool disabled);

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
    void PlatformDetached() override;

private:
    friend struct MemAccess;
    CColliderChar(CCollideScene* scene, IColliderNotify* owner) : CCollider(COLLIDER_TYPE_CHAR, scene, owner) {}

    CharSupport CheckSupport(Coord3f* normal, CCollider** ground) const;
    void SetPlatform(CColliderKeyframed* platform);
    void Carry();
    void RememberOnPlatform();
    uint8_t Transition(CharSupport support) const;
    Coord3f Update(uint8_t state, CharSupport support, const Coord3f& normal);
    Coord3f Walk(bool grounded, CharSupport support, const Coord3f& normal, float gain, float acceleration);
    Coord3f Swim(float gain, float acceleration, bool fromAir);
    Coord3f Slide(const Coord3f& normal);
    void Integrate(const Coord3f& velocity);
    bool InWater() const;
    void SyncBody();

    CColliderKeyframed* m_platform = nullptr;
    Coord3f m_platformLocal = {0, 0, 0};  // the feet in the platform's frame
    btConvexShape* m_capsule = nullptr;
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
    uint8_t m_state = CHAR_STATE_ON_GROUND;
    uint8_t m_previous = CHAR_STATE_ON_GROUND;
    uint8_t m_unsupportedSteps = 0;
    uint8_t m_slidingSteps = 0;
};
