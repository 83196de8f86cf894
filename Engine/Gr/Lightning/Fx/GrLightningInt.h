#pragma once
// The lightning records: the system, its bolt kinds with their render
// paths, nodes and the live bolts, shared by the update and the builder.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/Lightning/Fx/GrLightning.h"
#include "Engine/Gr/Lightning/GrLightningWin.h"
#include "Services/Random/RandomGenerators.h"

// Render parameters of one bolt kind.
struct LightningPath {
    float colorFalloff[2];
    uint8_t colorBegin[3][4];  // blue, green, red, alpha
    uint8_t colorEnd[3][4];
    uint32_t flags;
    uint32_t flipbookCount;
    float flipbookFps;
    uint32_t flipbookColumns;
    uint32_t flipbookStart;
    float groupMin, groupMax;
    float colorRate;
    float noise;
    float texRange[2];
    float texSpeed;
    float texScale;
    float thicknessRange[2];
    float variance;
    uint16_t pointCount;
    uint32_t presets;  // bits 0-4 opacity, 5-9 thickness, 10-14 variance, 15-17 type
};

inline uint32_t LightningOpacityPreset(const LightningPath& p) { return p.presets & 31; }
inline uint32_t LightningThicknessPreset(const LightningPath& p) { return (p.presets >> 5) & 31; }
inline uint32_t LightningVariancePreset(const LightningPath& p) { return (p.presets >> 10) & 31; }
inline uint32_t LightningPathType(const LightningPath& p) { return (p.presets >> 15) & 7; }

struct LightningChainPoint {
    Coord3f offset;
    const Matrix43* placement;
    float updatePos;
    Coord3f spawn;
};

struct LightningBoltInstance {
    LightningChainPoint* chain;
    Coord3f* world;
    uint32_t seed;
    float remaining, age, lifetime, opacity, texOffset;
    uint16_t chainCount;
    uint16_t kindIndex;
    float width;
};

class GrLightningNode final : public GrIdObject {
public:
    GrLightningBolt* m_owner = nullptr;
    TArray<GrLightningNode*> m_children{64};
    uint32_t m_shape = GR_LIGHTNING_SHAPE_BALL;
    float m_radiusMin = 0, m_radiusRange = 0;
    Matrix43 m_placement;
    uint32_t m_flags = 0;  // bit 0 disabled
    float m_probability = 1;
    float m_updatePos = 1;

    bool IsEnabled() const { return !(m_flags & 1); }

private:
    friend struct ::MemAccess;
    GrLightningNode() : GrIdObject(DDI_ID_LIGHTNING_LIST) { m_placement.SetIdentity(); }
    ~GrLightningNode() override = default;
};

class GrLightningBolt final : public GrIdObject {
public:
    float m_timer = 0;
    float m_opacityMin = 1, m_opacityRange = 0;
    uint32_t m_flags = 0;  // bit 0 clear live bolts, bit 1 a single shot has fired
    float m_lifetimeMin = 0.01f, m_lifetimeRange = 0;
    float m_reshapePeriod = 0;
    float m_interval = 1;
    float m_probability = 1;
    float m_texOffset = 0;
    uint16_t m_index = 0;
    LightningPath* m_path = nullptr;
    GrLightning* m_system = nullptr;
    TArray<GrLightningNode*> m_nodes{64};
    TArray<GrLightningNode*> m_roots{16};  // where emission starts, in order

private:
    friend struct ::MemAccess;
    GrLightningBolt() : GrIdObject(DDI_ID_LIGHTNING) {}
    ~GrLightningBolt() override;
};

class GrLightning final : public GrDynaset {
public:
    uint32_t GetFvf() override { return m_fvf; }
    bool LosesInformation(uint32_t) override { return true; }
    // The renderer's copy: every live bolt as a ribbon, in world space.
    uint32_t Output(const GrDynasetOutputArgs& args) override;
    uint32_t GetIndexCount() override { return m_data->indexCount; }
    uint32_t GetVertexCount() override { return m_data->vertexCount; }

    LightningBoltInstance* Bolts() { return static_cast<LightningBoltInstance*>(m_data->bolts); }
    LightningPath* Paths() { return static_cast<LightningPath*>(m_data->paths); }

    uintptr_t m_debugToken = 0;
    TArray<GrLightningBolt*> m_kinds{64};
    float m_remaining = 0;
    uint32_t m_fvf = 0;
    CRandom m_emission;
    CRandom m_builder;
    GrLightningPlatform* m_data = nullptr;

private:
    friend struct ::MemAccess;
    GrLightning() : GrDynaset(0, GR_DYNASET_LIGHTNING) {}
    ~GrLightning() override;
};

// The curve of a 5-bit preset (past the table: curve 0) at t, with the
// path's reverse and invert bits for it.
float LightningPreset(uint32_t preset, float t, bool reverse, bool invert);
// Frees one live bolt's arrays; the last live bolt moves into its slot.
void LightningFreeBolt(GrLightning* lightning, uint32_t index);
// Vertices and indices of one live bolt of points path points.
inline uint32_t LightningBoltVertices(uint32_t points) { return 2 * points; }
inline uint32_t LightningBoltIndices(uint32_t points) { return 6 * points - 6; }

// The builder (one per copy).
struct LightningBuilder {
    uint32_t fvf;
    Coord3f viewDir;
    float scale;
    CRandom* rand;
};
void LightningBuilderInit(LightningBuilder* builder, uint32_t fvf, const Coord3f& viewDir, float scale, CRandom* rand);
// Writes 2 × points vertices and 6 × (points − 1) indices; advances both
// cursors.
void LightningBuildBolt(LightningBuilder* builder, const LightningBoltInstance& bolt, const LightningPath& path,
                        uint32_t startVertex, uint8_t** vertices, uint16_t** indices);
