#pragma once
// Cloth: the render-side simulation of one model submodel (a cape, a banner,
// a skirt). The model runtime creates a cloth per cloth record of a model
// file, gives it parameters, constraint lists, an optional coarse level and
// colliders, and each frame calls GrClothUpdate and GrClothWriteVertices; the
// device then reads the written vertices like any dynaset's.
//
// The simulation is position based (Verlet) at a fixed 30 steps per second,
// at most one step per update: a slow frame rate slows the cloth down. The
// output interpolates the free vertices between the last two steps and skins
// the locked ones. Positions are world units, times seconds; gravity pulls
// 384 units/s² along +z times the gravity scale.
//
// Everything a creator hands over comes from model files and is checked: a
// record that would index past its arrays is refused with a log line (null
// or false), never asserted.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

class GrCloth;
class GrDynaset;
class IGrObstacle;
struct GrModel;

// Creation flags.
constexpr uint32_t GR_CLOTH_DOUBLE_SIDED = 0x1;
constexpr uint32_t GR_CLOTH_NORMALIZE_NORMALS = 0x2;
constexpr uint32_t GR_CLOTH_SKIN_ATTRACTION = 0x4;  // kept by the cloth itself
constexpr uint32_t GR_CLOTH_TANGENT_FRAME = 0x10;

// State bits.
constexpr uint32_t GR_CLOTH_STATE_NOT_PLACED = 0x1;
constexpr uint32_t GR_CLOTH_STATE_RESET_PENDING = 0x2;
constexpr uint32_t GR_CLOTH_STATE_PINNED = 0x4;

// Constraint types: 0 and 1 keep a distance (0 biased by the end bias), 2
// welds two vertices together. Welds come last in a list.
constexpr uint16_t GR_CLOTH_CONSTRAINT_BIASED = 0;
constexpr uint16_t GR_CLOTH_CONSTRAINT_DISTANCE = 1;
constexpr uint16_t GR_CLOTH_CONSTRAINT_WELD = 2;

// Collider shapes, as the obstacle's record names them.
constexpr uint32_t GR_CLOTH_COLLIDER_CAPSULE = 0;
constexpr uint32_t GR_CLOTH_COLLIDER_CYLINDER = 1;
constexpr uint32_t GR_CLOTH_COLLIDER_PLANE = 2;
constexpr uint32_t GR_CLOTH_COLLIDER_SPHERE = 3;

constexpr uint32_t GR_CLOTH_MAX_UV_SETS = 4;
constexpr float GR_CLOTH_STEP_SECONDS = 1.0f / 30.0f;
constexpr float GR_CLOTH_GRAVITY = 384.0f;
// A placement move longer than this in one update is followed fully.
constexpr float GR_CLOTH_TELEPORT_DISTANCE = 40.0f;

struct GrClothAttraction {
    uint16_t vertex;
    float weight;  // 0..1: how far the output blends toward the skinned pose
};

struct GrClothGroupMember {
    uint32_t boneSlot;
    float weight;
};

// The bones one locked vertex (or attraction entry) follows.
struct GrClothGroup {
    uint32_t memberCount;
    const GrClothGroupMember* members;
};

// One cloth record of a model file. Vertices are interleaved: a position
// (3 floats) then uvSets texture-coordinate pairs. The first lockedCount
// vertices follow the skeleton through the first lockedCount groups; the
// attraction entries use the groups after them, in entry order. Rest frames
// are packed normals (one 32-bit value per locked vertex: x, y, z in bits
// 16-23, 8-15, 0-7 mapping 0..255 to -1..1), each optional.
struct GrClothCreateData {
    uint32_t uvSets;  // 0..4
    uint32_t vertexCount;
    const float* vertices;
    uint32_t indexCount;  // three per triangle
    const uint16_t* indices;
    uint32_t lockedCount;
    const uint32_t* restNormals;
    const uint32_t* restTangents;    // read with GR_CLOTH_TANGENT_FRAME only
    const uint32_t* restBitangents;  // likewise
    uint32_t attractionCount;
    const GrClothAttraction* attractions;
    uint32_t groupCount;
    const GrClothGroup* groups;
    uint32_t boneCount;  // the geometry's bone slots, for the dynaset base
    const uint32_t* boneSlots;
    uint32_t flags;  // GR_CLOTH_DOUBLE_SIDED | GR_CLOTH_NORMALIZE_NORMALS | GR_CLOTH_TANGENT_FRAME
};

// A constraint record as model files store it.
struct GrClothConstraintRecord {
    uint16_t restLength;  // IEEE half float
    uint16_t type;
    uint16_t index0, index1;
};

// A submodel's skinning as the model runtime has it: bone matrices in world
// space and the table from bone slot to matrix index.
struct GrModelSkinning {
    const Matrix43* bones;
    uint32_t boneCount;
    const uint32_t* remap;
    uint32_t remapCount;
};
// Fills out; false when the submodel has no skinning. Without a procedure
// (or skinning), and for a bone slot the skinning lacks, a locked vertex
// follows the model's placement.
using GrModelGetSkinningProc = bool (*)(GrModel* model, uint32_t submodelIndex, GrModelSkinning* out);
void GrClothSetSkinningProc(GrModelGetSkinningProc proc);

// A cloth with one reference, or null (logged) for a record that does not
// hold together.
GrCloth* GrClothCreate(const GrClothCreateData& data);
GrDynaset* GrClothAsDynaset(GrCloth* cloth);
void GrClothRelease(GrCloth* cloth);

// Stores the parameters clamped: iterations 1..8, damping 0..1, gravity
// scale -2..2, inertia time 1..10 s, stretch and compression become
// stiffnesses 1 - stretch in 0..1 and 1 - compression in 0.3..1, end bias
// and follow 0..1, wind scale -2..2.
void GrClothSetParams(GrCloth* cloth, int iterations, float damping, float gravityScale, float inertiaTime,
                      float stretch, float compression, float endBias, float follow, float windScale);
// Replaces the constraints of level 0 or 1; false (logged, list unchanged)
// for a level the cloth lacks, an index past the level's vertices, an
// unknown type or a distance constraint after a weld.
bool GrClothSetConstraints(GrCloth* cloth, uint32_t level, uint32_t count, const GrClothConstraintRecord* records);
// Adds the coarse level: its vertices are the first vertexCount of level 0;
// each fine-only vertex i is rebuilt from weights[3i..3i+2] and coarse
// parents[3i..3i+2] when the cloth goes back to level 0. False (logged) when
// the cloth has two levels already or the data do not fit.
bool GrClothSetCoarseLod(GrCloth* cloth, uint32_t vertexCount, uint32_t indexCount, const uint16_t* indices,
                         const float* weights, const uint16_t* parents);
// Holds a reference until the cloth goes.
void GrClothAddCollider(GrCloth* cloth, IGrObstacle* collider);
// Levels above the last clamp to it; the current level changes nothing.
void GrClothSetLod(GrCloth* cloth, uint32_t level);
void GrClothPinToSkin(GrCloth* cloth);
void GrClothUnpinFromSkin(GrCloth* cloth);
// The process-wide switch (on at start). While off, updates do nothing and
// every cloth reports no vertices and no indices.
void GrClothSetEnabled(bool on);
bool GrClothIsEnabled();

// One frame: follows placement (a 3 × 4 matrix of the model), feeds the
// model's motion back as inertia and steps once when 1/30 s has run out.
// wind is a world acceleration before the wind scale.
void GrClothUpdate(GrCloth* cloth, GrModel* model, float frameSeconds, uint32_t submodelIndex, const Coord3f& wind,
                   const Matrix43& placement);
// Writes the output vertices of the current level.
void GrClothWriteVertices(GrCloth* cloth, GrModel* model, uint32_t submodelIndex);

// Queries (tests and tools).
uint32_t GrClothGetState(GrCloth* cloth);
uint32_t GrClothGetLod(GrCloth* cloth);
uint32_t GrClothGetPositionCount(GrCloth* cloth, uint32_t level);
// The current and previous simulated positions of the current level.
const Coord3f* GrClothGetPositions(GrCloth* cloth);
const Coord3f* GrClothGetPreviousPositions(GrCloth* cloth);
float GrClothGetStepRemaining(GrCloth* cloth);
uint32_t GrClothGetStepCount(GrCloth* cloth);
// The written vertex bytes and their stride.
const uint8_t* GrClothGetOutput(GrCloth* cloth, uint32_t* bytes);
uint32_t GrClothGetStride(GrCloth* cloth);
// The parameters after clamping.
struct GrClothParams {
    float damping, gravityScale, inertiaTime, stretchStiffness, compressionStiffness;
    int iterations;
    float endBias, follow, windScale;
};
GrClothParams GrClothGetParams(GrCloth* cloth);

// Debug drawing: flag 1 draws every constraint as a line of its rest length
// centred between its two vertices with small boxes at the ends (a weld as
// one box of half-size 0.15), flag 2 a unit line along every vertex's normal
// (and tangent and bitangent), flag 4 every collider (its axis and a box of
// its radius at each end; a sphere or plane as one box). Everything goes to
// the debug hooks, which the shipped program leaves empty.
constexpr uint32_t GR_CLOTH_DEBUG_CONSTRAINTS = 0x1;
constexpr uint32_t GR_CLOTH_DEBUG_NORMALS = 0x2;
constexpr uint32_t GR_CLOTH_DEBUG_COLLIDERS = 0x4;
struct GrClothDebugHooks {
    void (*line)(const Coord3f& from, const Coord3f& to, uint32_t color);
    void (*box)(const Coord3f& centre, float halfSize, uint32_t color);
};
void GrClothSetDebugHooks(const GrClothDebugHooks& hooks);
void GrClothDebugDraw(GrCloth* cloth, uint32_t flags);
