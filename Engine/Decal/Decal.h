#pragma once
// Decals: textured patches projected onto the world's geometry (the terrain
// and the objects a decal lists). A decal manager owns a ring of dynamic
// decals (recycled, may expire), a table of static decals (live until
// removed, can be hidden) and a grid that sorts every shown decal into
// square world cells, builds its geometry against the triangles the map
// environment reports and batches it into render models per cell and
// material. Client context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"

class GrScene;

// Bit 63 holds the kind (1 = static); the other 63 bits are the key.
using DecalId = uint64_t;
constexpr DecalId DECAL_ID_INVALID = ~uint64_t{0};
constexpr DecalId DECAL_ID_STATIC_BIT = uint64_t{1} << 63;

enum DecalType : int32_t {
    DECAL_TYPE_DYNAMIC = 0,
    DECAL_TYPE_STATIC = 1,
};

enum DecalProjection : int32_t {
    DECAL_PROJECTION_PLANAR = 0,
    DECAL_PROJECTION_SPHERICAL = 1,
    DECAL_PROJECTION_CYLINDRICAL = 2,
};

// Flag bits of a decal.
enum : uint32_t {
    DECAL_FLAG_EXCLUSIVE = 0x1,      // a static group of its own
    DECAL_FLAG_HIDDEN = 0x2,         // static decals: not in the grid
    DECAL_FLAG_FRAMES = 0x4,         // per-vertex frames from the triangles, then weld
    DECAL_FLAG_NO_RENDER_FLAG = 0x8,  // clear on any decal of a static group: its model's draw bit 1
    // Read by the environment's triangle collector only.
    DECAL_FLAG_NO_TERRAIN = 1u << 18,
    DECAL_FLAG_IGNORE_TARGETS = 1u << 19,
    DECAL_FLAG_ALWAYS_COLLECT = 1u << 20,
};

constexpr int32_t DECAL_MATERIAL_KEY_NONE = -1;

// The description a decal is created from; the manager copies what it keeps.
struct DecalArgs {
    Coord3f position{0, 0, 0};
    Coord3f halfSize{0, 0, 0};  // along axis1, axis2, axis3
    Coord3f axis1{1, 0, 0};     // texture u, expected orthonormal to axis2
    Coord3f axis2{0, 1, 0};     // texture v
    // Key of the material description; decals with equal keys share
    // material and groups, so the caller derives it from the whole
    // description. -1: none.
    int32_t materialKey = DECAL_MATERIAL_KEY_NONE;
    Coord2f uvScale0{1, 1}, uvOffset0{0, 0};
    Coord2f uvScale1{1, 1}, uvOffset1{0, 0};
    // Non-zero: texture coordinates animate every update (exclusive).
    uint16_t animated = 0;
    Coord2f scrollRate{0, 0};                  // offset change per second
    float scaleLimits[4] = {1, 1, 1, 1};       // min u, max u, min v, max v
    Coord2f scaleRate{0, 0};                   // scale change per second
    float rotationSpeed = 0;                   // radians per second
    const uint32_t* shaderTokens = nullptr;    // each paired with a value
    const float (*shaderValues)[4] = nullptr;
    uint32_t shaderCount = 0;
    const uint64_t* targetFilter = nullptr;  // objects to project onto; empty: terrain only
    uint32_t targetCount = 0;
    float sortPriority = 1.0f;  // orders decals with a group of their own
    float lifetime = 0;         // seconds; above 0 a dynamic decal expires
    uint32_t flags = 0;
    int32_t projection = DECAL_PROJECTION_PLANAR;
    int32_t type = DECAL_TYPE_DYNAMIC;
    uint64_t userValue = 0;  // not read by the decal code
    const char16_t* materialName = nullptr;  // empty: a default material
    const char16_t* const* textureNames = nullptr;  // a null name: solid magenta
    uint32_t textureCount = 0;
};

// What the map environment supplies to the grid.
class IDecalEnvironment {
public:
    virtual ~IDecalEnvironment() = default;
    // Appends world-space triangles (three points each) that may lie under
    // the decal box; non-zero when geometry was collected.
    virtual uint32_t CollectTriangles(const Coord3f& position, float radius, const Matrix43& worldToBox,
                                      const TArray<uint64_t>& targetFilter, uint32_t flags,
                                      TArray<Coord3f>* triangles) = 0;
    // The render scene decal models go into (kind 1).
    virtual GrScene* GetScene(uint32_t kind) = 0;
    // Whether a static decal over these objects may be rebuilt now.
    virtual bool AcceptsRefresh(const TArray<uint64_t>& targetFilter) = 0;
};
