#pragma once
// The morph region: a small render texture, wrapping around the world every
// 6144 units, into which soft splats are drawn each frame along the paths of
// moving sources near the camera; ground cover samples it to bend, so grass
// parts where characters walk. One object for the process (MorphRegionGet);
// only the thread that updates the map uses it. The device work goes through
// the map hooks (morph*); without them the region only builds its splats.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/List.h"

// One splat corner: position in texture space, weight and brush coordinates.
struct MorphVertex {
    float x, y, weight, u, v;
};
static_assert(sizeof(MorphVertex) == 20);

// What a source draws: a segment from p0 to p1 of a radius and strength; a
// radius or strength of 0 draws nothing.
class MorphSource {
public:
    virtual ~MorphSource() = default;
    virtual void Set(const Coord3f& p0, const Coord3f& p1, float radius, float strength);
    virtual void Clear();

    TLink<MorphSource> link;
    Coord3f p0{0, 0, 0};
    Coord3f p1{0, 0, 0};
    float radius = 0.0f;
    float strength = 0.0f;
};

constexpr float MORPH_TEXTURE_WORLD_SIZE = 6144.0f;
constexpr float MORPH_RADIUS = 3072.0f;
constexpr float MORPH_SPLAT_RADIUS_MAX = 768.0f;
constexpr float MORPH_SPLAT_RADIUS_MIN = 24.0f;
constexpr uint32_t MORPH_VERTEX_BYTES_MAX = 10000000;
// Splats of one draw: their 16-bit indices must reach every vertex.
constexpr uint32_t MORPH_SPLATS_PER_DRAW = 16384;
// The quality setting: 3 resolves from the device's capability word.
constexpr int MORPH_QUALITY_AUTO = 3;
constexpr uint32_t MORPH_CAPS_QUALITY_1 = 0x2000000;
constexpr uint32_t MORPH_CAPS_QUALITY_2 = 0x4000000;
// The brush: the project's own TTEX (DXT5) of a soft round splat.
constexpr uint32_t MORPH_BRUSH_BYTES = 756;
extern const uint8_t MORPH_BRUSH_TTEX[MORPH_BRUSH_BYTES];

class MorphRegion {
public:
    MorphRegion();
    virtual ~MorphRegion();
    // A cleared source, appended to the list; deleting it unlinks it.
    virtual MorphSource* CreateSource();
    // R: 0 until the resources first exist.
    virtual float GetRadius() const;
    virtual void ReleaseResources();
    // One frame: splats of every source and of the scene's moving objects
    // within R of the focus, drawn into the next texture; nothing unless
    // enabled.
    virtual void Update(float time, const Coord3f& focus, const Coord3f& viewDirection, bool enabled);

    // What the last update built (tests and tools).
    const TArray<MorphVertex>& Vertices() const { return m_vertices; }
    const TArray<uint16_t>& Indices() const { return m_indices; }
    bool IsCreated() const { return m_created != 0; }
    bool IsUsable() const { return m_usable != 0; }
    uint32_t TextureSize() const { return m_textureSize; }
    uint32_t CurrentTarget() const { return m_pingPong; }
    float GetTextureWorldSize() const { return m_textureWorldSize; }

    void AddSegment(const MorphSource& source, const Coord3f& focus, const Coord3f& viewDirection);
    void AddSplat(const Coord3f& point, float radius, float strength, const Coord3f& focus,
                  const Coord3f& viewDirection);

private:
    void CreateResources();
    void Draw(float time);

    uint32_t m_usable = 0;
    uint32_t m_created = 0;
    float m_textureWorldSize = 0.0f;
    float m_radius = 0.0f;
    float m_splatRadiusMax = 0.0f;
    float m_splatRadiusMin = 0.0f;
    TList<MorphSource> m_sources;
    TArray<uint16_t> m_indices;
    TArray<MorphVertex> m_vertices;
    void* m_resources = nullptr;  // the device side's
    uint32_t m_textureSize = 0;
    uint32_t m_format = 0;
    uint32_t m_pingPong = 0;
    uint32_t m_resetCount = 0;
};

MorphRegion& MorphRegionGet();
// The quality level (0 off, 1 and 2 on, MORPH_QUALITY_AUTO until resolved).
void MorphRegionSetQuality(int quality);
int MorphRegionGetQuality();
