#pragma once
// One reach of a river as drawable water: a strip of triangles between the
// two bank splines along the reach's spline segment, ten vertices (five
// columns, two rows) per step, a material made for the river's material
// mode and a render model with the river's shader constants, all through
// MapHooks. Built on the first advance after the river's splines change;
// each frame scrolls the three texture-coordinate sets.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Map/River/RiRiver.h"

// Position, normal, diffuse colour, tangent, bitangent, three texture sets.
inline constexpr uint32_t RIVER_FVF = 0x779;
inline constexpr unsigned RIVER_VERTEX_BYTES = 76;
inline constexpr unsigned RIVER_STEP_VERTICES = 10;
inline constexpr unsigned RIVER_STEP_INDICES = 24;
// Ten vertices a step stay within 16-bit indices up to this many steps.
inline constexpr unsigned RIVER_STEPS_MAX = 65535 / RIVER_STEP_VERTICES;
// The steps all reaches of a map's rivers hold together (about 50 MB of
// vertices and indices): a step length is the file's word, so a file of
// many reaches with tiny steps would otherwise hold RIVER_STEPS_MAX steps
// in each. A reach built once the budget is spent gets one step.
inline constexpr unsigned RIVER_MODULE_STEPS_MAX = 65536;
inline constexpr uint32_t RIVER_MATERIAL_FLAGS = 0x84000;
inline constexpr unsigned RIVER_MODEL_LAYER = 12;

// Shader constant tokens of the reach models.
enum : uint32_t {
    RIVER_TOKEN_VALUE_A = 0x51970E74,
    RIVER_TOKEN_COLOUR = 0xD3937005,
    RIVER_TOKEN_VALUE_B = 0x8A3BB92A,
    RIVER_TOKEN_VALUE_C = 0x41E40684,
    RIVER_TOKEN_BOUNDS_MIN = 0x9D23286F,
    RIVER_TOKEN_BOUNDS_MAX = 0xE97B1B70,
};

#pragma pack(push, 1)
struct RiverVertex {
    float position[3];
    float normal[3];
    uint8_t colour[4];
    float tangent[3];
    float bitangent[3];
    float uv[3][2];
};
#pragma pack(pop)
static_assert(sizeof(RiverVertex) == RIVER_VERTEX_BYTES);

class CRiverReach {
public:
    CRiverReach(CRiver* river, unsigned index);
    ~CRiverReach();
    CRiverReach(const CRiverReach&) = delete;
    CRiverReach& operator=(const CRiverReach&) = delete;

    void ReadProperties(const PackMapRiverProperty* properties, uint32_t count);
    // Rebuilds when marked, scrolls the texture sets and sets the bounds constant.
    void Advance(RiverFrame* frame, float time, int32_t orderValue);
    void MarkRebuild() { m_rebuild = true; }

    void BuildMaterial();
    void BuildMesh(RiverFrame* frame, int32_t orderValue);

    const RiverReachSettings& Settings() const { return m_settings; }
    unsigned PrimitiveCount() const { return m_primitiveCount; }
    bool NeedsRebuild() const { return m_rebuild; }
    const Coord3f& BoundsMin() const { return m_min; }
    const Coord3f& BoundsMax() const { return m_max; }
    void* Model() const { return m_model; }
    void* Material() const { return m_material; }
    // The vertices of the last mesh build (kept for queries and tests).
    const TArray<RiverVertex>& Vertices() const { return m_vertices; }
    const TArray<uint16_t>& Indices() const { return m_indices; }

private:
    void ReleaseMesh();
    void GiveBackSteps();
    void CreateModel(int32_t orderValue);
    void* LoadReachTexture() const;

    void* m_geometry = nullptr;
    void* m_model = nullptr;
    void* m_material = nullptr;
    CRiver* m_river;
    unsigned m_index;
    unsigned m_primitiveCount = 0;
    unsigned m_steps = 0;  // taken from the module's budget
    bool m_rebuild = true;
    RiverReachSettings m_settings;
    Coord3f m_min = {0, 0, 0};
    Coord3f m_max = {0, 0, 0};
    TArray<RiverVertex> m_vertices;
    TArray<uint16_t> m_indices;
};
