#pragma once
// The collision layer's vocabulary: units, layers, the hit records of the
// queries, the scene's step callbacks and the base of every collider.
//
// Units: the physics world uses game units / 32 with z negated (physics z
// points up where game z points down); pure extents are divided by 32
// without the sign change. Every interface of this layer takes and returns
// game units unless its name says physics.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

constexpr float COLLIDE_UNITS = 32.0f;
constexpr float COLLIDE_STEP_SECONDS = 0.04f;
constexpr unsigned COLLIDE_STEP_MILLISECONDS = 40;

// Collision layers of the overlap filter.
enum CollideLayer : uint32_t {
    COLLIDE_LAYER_NONE = 0,
    COLLIDE_LAYER_CHARACTER = 1,
    COLLIDE_LAYER_CHARACTER_2 = 2,
    COLLIDE_LAYER_DYNAMIC = 3,
    COLLIDE_LAYER_KEYFRAMED_MODEL = 4,
    COLLIDE_LAYER_KEYFRAMED_OBSTACLE = 5,
    COLLIDE_LAYER_KEYFRAMED_PRIMITIVE = 6,
    COLLIDE_LAYER_KEYFRAMED_PRIMITIVE_2 = 7,
    COLLIDE_LAYER_PROP = 11,
    COLLIDE_LAYER_TERRAIN = 12,
    COLLIDE_LAYER_ZONE = 13,
    COLLIDE_LAYER_OBSTACLE = 14,
    COLLIDE_LAYER_NO_SHAPE = 15,
    COLLIDE_LAYERS = 32,
};
constexpr uint32_t CollideLayerBit(uint32_t layer) { return 1u << layer; }
// The static world of the queries: layers 4, 5, 11, 12, 13 and 14.
constexpr uint32_t COLLIDE_LAYER_MASK_WORLD = 0x7830;

// Whether two layers may touch (the scene's overlap filter).
bool CollideLayersCollide(uint32_t a, uint32_t b);

// A position with its section word (bit 31: on a section, bit 30: local to
// it, bits 0..23: section id).
struct CollidePoint {
    float x, y, z;
    uint32_t section;
};

inline Coord3f CollideToPhysics(const Coord3f& p) {
    return {p.x / COLLIDE_UNITS, p.y / COLLIDE_UNITS, -p.z / COLLIDE_UNITS};
}
inline Coord3f CollideFromPhysics(const Coord3f& p) {
    return {p.x * COLLIDE_UNITS, p.y * COLLIDE_UNITS, -p.z * COLLIDE_UNITS};
}
// Directions change axes only.
inline Coord3f CollideDirectionFromPhysics(const Coord3f& d) { return {d.x, d.y, -d.z}; }

class CCollider;

// What a ray or shape cast hit, in game units.
struct CollideHit {
    uint32_t layer;
    uint64_t objectId;   // the prop's id for props, else 0
    float distance;      // game units from the query's start
    float fraction;      // of the clipped segment, 0..1
    CollidePoint position;  // the ray point or swept shape position at the hit
    CollidePoint contact;   // the contact point (for rays the position)
    Coord3f normal;         // unit, game axes
    CCollider* collider;  // the collider whose body was hit, or null
    uint16_t surface;    // the hit triangle's surface code, 0 when none
    uint16_t shapeKey;   // the hit triangle's index in its part
    uint16_t part;       // the part (sub-mesh) of the hit triangle
    const void* body;    // the kit body hit: tells hits on different bodies apart
};

struct CollideOverlap {
    uint32_t layer;
    uint64_t objectId;
    CCollider* collider;  // the collider whose body was hit, or null
};

// A module that wants to run around every fixed step.
class ICollideSceneCallback {
public:
    // Before the colliders step; stepMilliseconds is always 40.
    virtual void OnStepBegin(unsigned stepMilliseconds, uint32_t stepIndex) = 0;
    // After the colliders' steps, before the world simulates the step.
    virtual void OnStepColliders(unsigned stepMilliseconds, uint32_t stepIndex) = 0;
    // A keyframed collider became a moving platform.
    virtual void OnPlatformRegistered(uint32_t sectionId, uint64_t key) {
        (void)sectionId;
        (void)key;
    }

protected:
    ~ICollideSceneCallback() = default;
};
