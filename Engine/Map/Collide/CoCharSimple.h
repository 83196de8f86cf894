#pragma once
// The simple client character: no physics simulation. It walks a queue of
// path points at a constant speed, keeps to the ground with one downward
// box cast per step and keeps a box phantom around itself so that it is
// present in the world. Positions, speeds and facings are game units and
// axes. Values from movement messages that are out of range are logged and
// repaired (clamped, zeroed or dropped), never asserted on.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Map/Collide/CoScene.h"

class btConvexShape;
class btGhostObject;
class CColliderKeyframed;
struct CharCompactState;
struct CharSnapshot;

// A path point's section word bit: reached at once, without travelling.
constexpr uint32_t COLLIDE_PATH_POINT_AT_ONCE = 0x20000000;

class CColliderCharSimple final : public CCollider {
public:
    static constexpr uint32_t FLAG_FACE_MOVEMENT = 0x80;
    static constexpr uint32_t FLAG_LAYER_TWO = 0x2000;

    // Flags bit 0: layer 2. Null (logged) when the position is not a point
    // of the scene.
    static CColliderCharSimple* Create(CCollideScene* scene, uint32_t flags, const CollidePoint& position, float height,
                                       float radius, float maxSlopeDegrees, IColliderNotify* owner);
    ~CColliderCharSimple() override;

    void EnterScene();
    void LeaveScene();
    // Option bit 0: the facing follows the motion.
    void AppendPathPoint(const CollidePoint& point, uint32_t options);
    void AddPathPoints(const CollidePoint* points, unsigned count, uint32_t options);
    void Stop();
    void Teleport(const CollidePoint& position);
    // Nobody refuses this character's teleports: the same as Teleport.
    void TeleportForced(const CollidePoint& position) { Teleport(position); }
    // Only path requests move this character: no effect, -1.
    float Move(const Coord3f& direction, uint32_t options = 0) {
        (void)direction;
        (void)options;
        return -1.0f;
    }
    bool IsSimple() const { return true; }
    void SetWalkSpeed(float speed);
    void SetFacing(const Coord3f& facing);

    bool IsIdle() const { return m_path.Count() == 0; }
    // The feet, game units.
    CollidePoint GetBasePosition() const;
    Coord3f GetFeetPosition() const;
    Coord3f GetFacing() const { return CollideDirectionFromPhysics(m_facing); }
    Coord3f GetVelocity() const { return CollideFromPhysics(m_estimatedVelocity); }
    float GetWalkSpeed() const { return m_speed * COLLIDE_UNITS; }
    float GetHeight() const { return m_height * COLLIDE_UNITS; }
    // 3 (under water) when the feet lie at or below the swim line, else 0.
    uint32_t GetMovementState() const;
    CharCompactState GetCompactState() const;
    // The base position with its section and the estimated velocity; the
    // support counters are always 0 here.
    CharSnapshot GetSnapshot() const;
    // Back to a snapshot's base position (ignored, logged, when it is not a
    // point of the map); the path stays.
    void RestoreSnapshot(const CharSnapshot& snapshot, uint32_t step);
    // Relative to the platform ridden; a unit vector in game axes.
    void SetLocalFacing(const Coord3f& facing) { SetFacing(facing); }
    Coord3f GetWorldFacing() const;
    float GetRadius() const { return m_radius * COLLIDE_UNITS; }
    float GetMoveSpeed() const { return GetWalkSpeed(); }
    // Nothing smooths this character's speed: its current one.
    float GetSmoothedSpeed() const;
    // The feet between the last two steps at the render time, game units.
    Coord3f GetPosition() const;
    // This character reads no ground: straight up, and no surface.
    Coord3f GetGroundNormal() const { return {0, 0, -1}; }
    uint64_t GetSurfaceToken() const { return 0; }
    // The moving platform whose section the character walks in, or null.
    CColliderKeyframed* GetPlatform() const { return m_platform; }
    void PlatformMoved() override;
    void PlatformDetached() override;
    // The static world's bodies the phantom around the character overlaps
    // (the phantom passes on nothing else).
    unsigned GetStaticOverlapCount() const;

    void Step(float time, uint32_t step) override;

private:
    friend struct MemAccess;
    CColliderCharSimple(CCollideScene* scene, IColliderNotify* owner) : CCollider(COLLIDER_TYPE_CHAR, scene, owner) {}
    Coord3f GroundProbe(const Coord3f& at) const;
    Coord3f ToWorld(const Coord3f& position, uint32_t section) const;
    void Sync();
    void FollowPath();
    void ClearPath();
    void RefreshPhantom();
    // Becomes the rider of the platform the section names, or of none.
    void AttachToSection();

    TArray<CollidePoint> m_path;  // physics units with sections
    Coord3f m_facing = {1, 0, 0};
    Coord3f m_position = {0, 0, 0};  // the feet, physics, in the section's frame
    uint32_t m_section = 0;
    Coord3f m_reference = {0, 0, 0};  // ground-snapped centres
    Coord3f m_world = {0, 0, 0};
    Coord3f m_estimatedVelocity = {0, 0, 0};
    Coord3f m_velocity = {0, 0, 0};
    btConvexShape* m_shape = nullptr;
    btGhostObject* m_phantom = nullptr;
    CColliderKeyframed* m_platform = nullptr;
    float m_height = 0;
    float m_radius = 0;
    float m_speed = 7.625f;
    float m_slopeTangent = 0;
    uint32_t m_refreshCounter = 0;
};
