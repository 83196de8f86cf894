#pragma once
// Keyframed colliders: solid objects whose motion the game dictates. One
// stands still, moves to a pose over a given time (MoveTo) or follows a rail
// of poses (MoveOnRail); every step the scene drives its body toward the
// collider's pose by velocity. One that carries a platform section id is a
// moving platform: section-local points convert through its frames.
// Positions and speeds in the public operations are game units; rotations
// are quaternions in game axes.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Map/Collide/CoScene.h"

class btCollisionShape;
class btRigidBody;
class CModelProp;
class CModelObstacle;

constexpr int POINT_INVALID_SECTION = -1;

// Owner notifications of rails.
enum : uint32_t {
    COLLIDER_NOTIFY_RAIL_ADVANCE = 10,
    COLLIDER_NOTIFY_RAIL_STOPPED = 11,
    COLLIDER_NOTIFY_RAIL_FINISHED = 12,
};

struct CollideRailPointSource {
    float position[3];  // game units
    uint32_t section;
    Quaternion rotation;  // game axes
    float speed;          // game units a second, 0: the rail's
    uint32_t durationMs;  // 0: from the speed
};

struct CollideRail {
    float speed;  // game units a second
    const CollideRailPointSource* points;
    uint32_t count;
};

// A game-axes quaternion in physics axes (and back: the same operation).
Quaternion CollideQuaternionToPhysics(const Quaternion& q);


class CColliderKeyframed final : public CCollider, public ICollidePlatform {
public:
    // A box (flags bit 2) or a cylinder standing on its base, of radius and
    // height in game units. Flags bit 0: movable; bit 1: layer 7 (else 6).
    static CColliderKeyframed* CreatePrimitive(CCollideScene* scene, const Coord3f& position,
                                               const Quaternion& rotation, uint32_t flags, uint64_t propId,
                                               float radius, float height, IColliderNotify* owner);
    // Takes the static prop of the key out of the static world and carries
    // it: on layer 4, or 5 with flags bit 1; flags bit 0: movable. The prop
    // goes back to the static world with the collider. Null (logged) when
    // the scene has no such prop.
    static CColliderKeyframed* CreateFromProp(CCollideScene* scene, uint64_t propKey, uint32_t flags,
                                              IColliderNotify* owner);
    // The collision of a model file, through the scene's manifest, as a
    // prop model of the collider's own at the scale: on layer 6, or 7 with
    // flags bit 1; flags bit 0: movable. A zero prop id takes a new one.
    // Null (logged) when the scene has no collision for the model.
    static CColliderKeyframed* CreateFromModel(CCollideScene* scene, const char16_t* modelFile,
                                               const Coord3f& position, const Quaternion& rotation, uint64_t propId,
                                               float scale, uint32_t settingsA, uint32_t settingsB, uint32_t flags,
                                               IColliderNotify* owner);
    // Takes the map obstacle of the id out of the static world and carries
    // it, at the given pose or (null) the obstacle's own: on layer 4, or 5
    // with flags bit 1; flags bit 3 draws it in the obstacle colour and puts
    // it on the primitives' layers 6 and 7. The obstacle returns to the
    // static world with the collider. Null (logged) without such an obstacle.
    static CColliderKeyframed* CreateFromObstacle(CCollideScene* scene, uint32_t obstacleId, const Coord3f* position,
                                                  const Quaternion* rotation, uint32_t settingsA, uint32_t settingsB,
                                                  uint32_t flags, IColliderNotify* owner);
    ~CColliderKeyframed() override;

    // The two words the game keeps with the collider; a change while the
    // scene steps waits for the collider's next step.
    void SetCollisionSettings(uint32_t a, uint32_t b);
    void GetCollisionSettings(uint32_t* a, uint32_t* b) const {
        *a = m_settings[0];
        *b = m_settings[1];
    }
    // Made from a model file or a map obstacle.
    bool IsObstacle() const { return m_flags & (FLAG_FROM_MODEL | FLAG_FROM_OBSTACLE); }
    CModelProp* GetModelProp() const { return m_model; }
    uint32_t GetDebugColour() const { return m_colour; }

    // The colliders standing on this moving platform.
    void AddRider(CCollider* rider);
    void RemoveRider(CCollider* rider);
    unsigned GetRiderCount() const { return m_riders.Count(); }
    // Physics units: the body's velocity at a world point.
    Coord3f GetPlatformVelocityAt(const Coord3f& point) const;

    uint64_t GetPropId() const { return m_propId; }
    bool IsMovable() const { return m_movable; }
    bool IsOnRail() const { return m_target < m_points.Count(); }
    bool IsMovingPlatform() const override { return m_sectionId != POINT_INVALID_SECTION; }
    // Makes the collider a moving platform under the id (and tells the
    // scene's callbacks); the scene remembers the id for the prop id.
    void SetPlatformSection(uint32_t sectionId);
    // Takes the id the scene remembers for the prop id, if any.
    void RegisterPlatform();
    int GetPlatformSectionId() const { return m_sectionId; }

    // Leaving resets the rail; an obstacle that moves drops its riders.
    void LeaveScene();

    // Game units. A movable collider's position runs on from its last step
    // at its estimated velocity to the render time; a still one's is its pose.
    Coord3f GetPosition() const;
    Coord3f GetVelocity() const;
    Coord3f GetBodyPosition() const;
    Coord3f GetInterpolatedBodyPosition() const;
    // Game axes.
    Quaternion GetRotation() const { return CollideQuaternionToPhysics(m_rotation); }
    Quaternion GetBodyRotation() const;
    Quaternion GetInterpolatedBodyRotation() const;
    // The body's box {min x, min y, min z, max x, max y, max z}, game units.
    void GetBounds(float out[6]) const;
    // The pose as a transform record (physics units and axes).
    CoTransform GetTransform() const { return {m_rotation, m_position, m_section}; }
    // Place the collider at once; both stop the rail.
    void SetRotation(const Quaternion& rotation) { SetPose(CollideFromPhysics(m_position), rotation); }
    void SetPosition(const Coord3f& position) { SetPose(position, GetRotation()); }
    // A record whose section names a moving platform puts the collider on
    // it: its pose is then in the platform's frame and it rides along.
    void SetTransform(const CoTransform& transform);
    // The platform this collider rides on, or null.
    CColliderKeyframed* GetParentPlatform() const { return m_parent; }
    void PlatformMoved() override;
    void PlatformDetached() override;
    void MoveOnRail(const CollideRail& rail);
    void MoveTo(const Coord3f& position, const Quaternion& rotation, uint32_t durationMs);
    // Places the collider at once; stops the rail.
    void SetPose(const Coord3f& position, const Quaternion& rotation);

    void Step(float time, uint32_t step) override;
    CoTransform GetPlatformTransform(CollidePlatformFrame frame) const override;

protected:
    void OnWoken() override;
    void OnSlept() override;

private:
    // Takes the key as its own and holds it in the scene until it goes.
    void HoldKey(uint64_t key);
    static constexpr uint32_t FLAG_ODD_LAYER = 0x80;
    static constexpr uint32_t FLAG_FROM_MODEL = 0x100;
    static constexpr uint32_t FLAG_FROM_OBSTACLE = 0x200;
    static constexpr uint32_t FLAG_SETTINGS_PENDING = 0x400;
    static constexpr uint32_t FLAG_OBSTACLE_COLOUR = 0x800;

    friend struct MemAccess;
    CColliderKeyframed(CCollideScene* scene, IColliderNotify* owner);
    void ApplySettings(uint32_t a, uint32_t b);

    struct RailPoint {
        Quaternion rotation;  // physics axes
        Coord3f position;     // physics units
        uint32_t section;
        uint32_t arrivalStep;
        float speed;          // physics units a second
        uint32_t durationSteps;
    };
    void ResetRail();
    // A still collider asked to move becomes movable (logged).
    void MakeMovable();
    void AdvanceRail(uint32_t now);
    void FollowRail(uint32_t now);
    void PlaceBody();
    // The pose in the world: through the parent platform's frame when the
    // section names one; stored: the platform's own target frame.
    CoTransform WorldPose(bool stored) const;
    // A world pose in the frame of the section's platform (or the world).
    CoTransform ToSection(const CoTransform& world, uint32_t section) const;
    void AttachToSection();
    // The body over the shape, fixed or (movable) keyframed, on the layer.
    void BuildBody(btCollisionShape* shape, uint32_t layer);

    btCollisionShape* m_primitive = nullptr;
    btCollisionShape* m_shape = nullptr;  // the primitive raised onto its base
    btRigidBody* m_body = nullptr;
    Coord3f m_position = {0, 0, 0};  // physics units
    Quaternion m_rotation = {0, 0, 0, 1};
    uint32_t m_section = 0;
    uint64_t m_propId = 0;
    int m_sectionId = POINT_INVALID_SECTION;
    bool m_movable = false;
    CCollideEntity* m_prop = nullptr;  // the static prop carried, given back at the end
    CColliderKeyframed* m_parent = nullptr;  // the platform ridden
    CModelProp* m_model = nullptr;           // owned: a model file's collision
    CModelObstacle* m_obstacle = nullptr;    // the map obstacle carried, given back at the end
    uint32_t m_settings[2] = {};
    uint32_t m_pendingSettings[2] = {};
    uint32_t m_colour = 0x80FFFF00;
    Coord3f m_lastPosition = {0, 0, 0};       // physics, movable colliders
    Coord3f m_estimatedVelocity = {0, 0, 0};  // physics units a second
    TArray<CCollider*> m_riders;
    TArray<RailPoint> m_points;
    unsigned m_target = 0;
    float m_railSpeed = 0;
};

// The transform record of a game position and a game quaternion.
CoTransform CollideMakeKeyframedTransform(const Coord3f& position, const Quaternion& rotation);
// The creations of game code, in the current map's scene (CollideGetScene);
// null without a scene or when the creation fails. A record whose section
// names a moving platform puts the collider on it. Obstacle flags bit 4:
// the obstacle is placed at the record, else it keeps its own pose.
CColliderKeyframed* CollideCreateKeyframedModel(const char16_t* modelFile, const CoTransform& transform,
                                                uint64_t propId, float scale, uint32_t settingsA, uint32_t settingsB,
                                                uint32_t flags, IColliderNotify* owner);
CColliderKeyframed* CollideCreateKeyframedObstacle(IColliderNotify* owner, const CoTransform& transform,
                                                   uint64_t obstacleId, uint32_t settingsA, uint32_t settingsB,
                                                   uint32_t flags);
CColliderKeyframed* CollideCreateKeyframedObstacle(IColliderNotify* owner, uint64_t obstacleId, uint32_t settingsA,
                                                   uint32_t settingsB, uint32_t flags);
CColliderKeyframed* CollideCreateKeyframedPrimitive(const CoTransform& transform, uint32_t flags, uint64_t propId,
                                                    float radius, float height, uint32_t settingsA,
                                                    uint32_t settingsB, IColliderNotify* owner);
