#pragma once
// An environment's cloud layers: flat discs hung above the camera at their
// altitudes, scrolled by their wind, their day, night and under-water
// values blended by the time of day. One render model per layer over a
// shared disc mesh; the layer farthest from the camera's height draws first.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Map/Env/EnvData.h"

inline constexpr uint32_t SKY_FVF_CLOUD = 0x10011;  // position, colour, one half texture set
inline constexpr uint32_t SKY_TOKEN_CLOUD_PLACE = 0x36B8F56F;
inline constexpr uint32_t SKY_TOKEN_CLOUD_BODY = 0x3044592B;
inline constexpr uint32_t SKY_TOKEN_CLOUD_FADE = 0x30A68F22;

#pragma pack(push, 1)
struct SkyCloudVertex {
    float position[3];
    uint8_t fade[4];
    uint16_t uv[2];
};
#pragma pack(pop)
static_assert(sizeof(SkyCloudVertex) == 20);

class EnvCloudLayers {
public:
    EnvCloudLayers(EnvContext* context, const EnvEnvironment* environment);
    ~EnvCloudLayers();
    EnvCloudLayers(const EnvCloudLayers&) = delete;
    EnvCloudLayers& operator=(const EnvCloudLayers&) = delete;

    // A rendered frame: rebuilds on the first call, then places, blends,
    // scrolls and sorts every layer. The light direction need not be a unit
    // vector; the colour is red, green, blue.
    void Update(float dt, const EnvSky& sky, float intensity, const float lightDirection[3],
                const float lightColour[3], const Coord3f& camera);
    // The models made again from the environment's layers, offsets at 0.
    void Rebuild();

    // A (cells + 1)^2 vertex grid over -half..half in x and y, two
    // triangles a cell, each vertex's bytes fading to 0 at the disc's rim.
    static void BuildMesh(float half, unsigned cells, TArray<SkyCloudVertex>* vertices, TArray<uint16_t>* indices);

    unsigned LayerCount() const { return m_entries.Count(); }
    void* Model(unsigned layer) const { return m_entries[layer].model; }
    float OffsetU(unsigned layer) const { return m_entries[layer].offset[0]; }
    float OffsetV(unsigned layer) const { return m_entries[layer].offset[1]; }

private:
    struct Entry {
        EnvCloudLayer layer;
        float offset[2];
        void* model;
    };
    void ReleaseModels();
    void Sort(float height);

    EnvContext* m_context;
    const EnvEnvironment* m_environment;
    bool m_ready = false;
    void* m_defaultTexture = nullptr;
    TArray<Entry> m_entries;
    TArray<unsigned> m_order;
};

EnvCloudLayers* EnvCloudLayersCreate(EnvContext* context, const EnvEnvironment* environment);
void EnvCloudLayersDestroy(EnvCloudLayers* layers);
