#pragma once
// Dynamic colliders: small objects that move by themselves through the
// world, thrown toward a point under their own gravity (the world has
// none), walking along the ground toward a target or flying straight. Each
// step sets the body's velocity. Positions and speeds are game units.
// Requests that arrive with values out of range (from server movement) are
// logged and repaired: never an assertion.

#include <cstdint>

#include "Engine/Map/Collide/CoScene.h"

class btBoxShape;
class btRigidBody;

enum ColliderDynamicMode : uint8_t {
    COLLIDER_DYNAMIC_THROWN = 0,
    COLLIDER_DYNAMIC_WALKING = 1,
    COLLIDER_DYNAMIC_FLYING = 2,
};

// What puts a dynamic collider back as it was (game units).
struct ColliderDynamicState {
    CollidePoint position;
    CollidePoint target;
    Coord3f velocity;
    float desiredSpeed;
    uint8_t mode;
};

class CColliderDynamic final : public CCollider {
public:
    // Null (logged) when the position is not a point of the scene.
    static CColliderDynamic* Create(CCollideScene* scene, const CollidePoint& position, IColliderNotify* owner,
                                    float radius, float mass);
    ~CColliderDynamic() override;

    void EnterScene();
    void LeaveScene();
    // Thrown so as to arrive at the target after its horizontal distance
    // at the speed.
    void ThrowAt(const CollidePoint& target, float speed);
    void Launch(const Coord3f& velocity);
    void WalkTo(const CollidePoint& target, float speed);
    void FlyTo(const CollidePoint& target, float speed);
    void SetTarget(const CollidePoint& target);
    // Clamped into the scene's bounds.
    void SetPosition(const CollidePoint& position);

    uint8_t GetMode() const { return m_mode; }
    Coord3f GetWorldPosition() const;
    Coord3f GetVelocity() const;  // game units a second
    CollidePoint GetTarget() const;

    ColliderDynamicState GetState() const;
    // Values out of range are logged and repaired as the requests' are.
    void RestoreState(const ColliderDynamicState& state);

    void Step(float time, uint32_t step) override;
    void OnContact(const CollideHit& hit) override { Post(COLLIDER_NOTIFY_HIT, 0, &hit); }

private:
    friend struct MemAccess;
    CColliderDynamic(CCollideScene* scene, IColliderNotify* owner) : CCollider(COLLIDER_TYPE_DYNAMIC, scene, owner) {}
    bool AcceptTarget(const CollidePoint& target, Coord3f* physics) const;
    void SetVelocity(const Coord3f& v);
    void LaunchToTarget();
    void HeadForTarget();
    void WalkStep();

    btBoxShape* m_shape = nullptr;
    btRigidBody* m_body = nullptr;
    float m_desiredSpeed = 0;  // physics units a second
    uint8_t m_mode = COLLIDER_DYNAMIC_THROWN;
    float m_radius = 0;
    Coord3f m_target = {0, 0, 0};  // physics
    uint32_t m_targetSection = 0;
};
