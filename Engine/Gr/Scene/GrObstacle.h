#pragma once
// Obstacles that particles and cloth collide with: rectangles (planes with
// extents) and spheres placed by models and maps. Each obstacle object
// carries a fixed record that the clouds copy whole before an advance, so
// the per-particle tests read one contiguous array. The object itself is
// the render extras'; this is the part the scene's effects rely on.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

constexpr uint32_t GR_OBSTACLE_SHAPE_PLANE = 2;
constexpr uint32_t GR_OBSTACLE_SHAPE_SPHERE = 3;

// Responses of a particle in contact.
enum GrObstacleResponse : uint32_t {
    GR_OBSTACLE_BOUNCE = 0,
    GR_OBSTACLE_DIE = 1,
    GR_OBSTACLE_NONE = 2,
    GR_OBSTACLE_STOP = 3,
    GR_OBSTACLE_FREEZE = 4,
    GR_OBSTACLE_ATTRACT = 5,        // spheres only
    GR_OBSTACLE_DIE_OUTSIDE = 6,    // spheres only: the sphere is a container
};

constexpr uint32_t GR_OBSTACLE_FLAG_DISABLED = 0x8;
// One word, two readers: particles are not pushed out of a plane or sphere
// they stay inside; the render extras' own code reads it as "visibility
// changed".
constexpr uint32_t GR_OBSTACLE_FLAG_NO_PUSH_OUT = 0x10;
constexpr uint32_t GR_OBSTACLE_FLAG_VISIBILITY_CHANGED = 0x10;

// In obstacle space a plane is the rectangle |x| <= halfWidth,
// |y| <= halfLength at z = 0, solid on the side z > 0; a sphere is centred
// at the origin.
struct GrObstacleRecord {
    uint32_t mask;      // matched against emitter affinities
    uint32_t shape;     // GR_OBSTACLE_SHAPE_
    uint32_t response;  // GrObstacleResponse
    float friction;     // velocity loss per second in contact
    uint32_t flags;     // GR_OBSTACLE_FLAG_
    float halfWidth, halfLength;
    uint32_t reserved;  // carried along, not read by particles
    float radius;
    float radialForce;
    Matrix43 toWorld;
    Matrix43 toObstacle;
    // Plane: a world point bounding the depth that still counts as contact.
    Coord3f reference;
};
static_assert(sizeof(GrObstacleRecord) == 37 * 4);

// The obstacle object as effects see it: counted references, its mask and
// its record.
class IGrObstacle {
public:
    virtual void Release() = 0;
    virtual void AddRef() = 0;
    virtual uint32_t GetMask() const = 0;
    virtual const GrObstacleRecord& GetRecord() const = 0;

protected:
    ~IGrObstacle() = default;
};
