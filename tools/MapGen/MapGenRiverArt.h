#pragma once
// vl2-mapgen's river as the map holds it, and its art: ten points along
// its course (MapGenRiver.h) on its surface, nine reaches widening
// downstream, and its own material file and textures (the river's two
// ripple textures, the third set reading the first again): the water's
// colour between a deep and a light green-blue by the two ripples, one of
// them read at a finer scale, with 30% of the sky the map's reflection
// cube shows in the mirrored view direction, and the vertex alpha, which
// the river fades out towards its banks and its shallows; blended, seen
// from both sides.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Collections/Array.h"
#include "Engine/Gr/D3d9/Tok/TokText.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "Engine/Map/Format/MapFormatAudioRivers.h"
#include "Engine/Map/Format/MapWriter.h"
#include "Engine/Map/River/RiRiver.h"
#include "Vara/Main/MainWorldMaterial.h"
#include "tools/MapGen/MapGenArt.h"
#include "tools/MapGen/MapGenGround.h"

constexpr uint32_t MAPGEN_ART_RIVER_MATERIAL_ID = 291080;
constexpr uint32_t MAPGEN_ART_RIVER_RIPPLE_ID = 291081;
constexpr uint32_t MAPGEN_ART_RIVER_FLOW_ID = 291082;
constexpr unsigned MAPGEN_RIVER_POINTS = 10;

// The river's material: two ripple textures (sets 0 and 1) and the vertex
// colour's alpha, in the environment's light over the one its colours were
// picked in (c3); the reach's own texture (the fourth) is not read.
inline bool MapGenRiverMaterialImage(TArray<uint8_t>* image) {
    static const char* const PIXEL = R"(ps_2_0
def c0, 0.10, 0.27, 0.33, 1
def c1, 0.42, 0.62, 0.66, 1
def c2, 0.5, 2.3, 0.3, 0
dcl t0.xy
dcl t1.xy
dcl t2.xyz
dcl v0
dcl_2d s0
dcl_2d s1
dcl_cube s4
mul r4.xy, t1, c2.y
texld r0, t0, s0
texld r1, r4, s1
texld r5, t2, s4
add r2.x, r0.x, r1.x
mul r2.x, r2.x, c2.x
lrp r3, r2.x, c1, c0
lrp r3.xyz, c2.z, r5, r3
mul r3.xyz, r3, c3
mov r3.w, v0.w
mov oC0, r3
)";
    TArray<uint32_t> pixel;
    D3d9TokError error{};
    if (!D3d9TokAssemble(PIXEL, &pixel, &error))
        return false;
    // Sets 0 and 1 to t0 and t1, the view direction reflected about the
    // world normal to t2, the vertex colour to v0.
    const uint32_t texGen[4] = {0, 1, 8 | 3u << 5 | VS_TEXGEN_REFLECT | VS_TEXGEN_THREE, 25 | VS_TEXGEN_EXTRA};
    MainMaterialDesc desc = {};
    desc.pixelShader = pixel.Data();
    desc.pixelWords = pixel.Count();
    desc.texGen = texGen;
    desc.texGenCount = 4;
    const MainShaderConstant scale = {CPS_LIGHT_ART_SCALE_TOKEN, 3, 1};
    desc.pixelConstants = &scale;
    desc.pixelConstantCount = 1;
    desc.textureCount = 4;
    desc.blend = MAIN_BLEND_ALPHA;
    desc.twoSided = true;
    // The map's reflection cube, which the cube-map module binds to stage 1.
    desc.globalCount = 1;
    desc.globalStages[0] = 1;
    return MainMaterialWriteImage(desc, image);
}

// A ripple: tiling noise as grey levels, the flow's stretched along v.
inline uint32_t MapGenRippleTexel(const CMapGenNoise& noise, bool flow, uint32_t x, uint32_t y) {
    const float u = static_cast<float>(x) / 128, v = static_cast<float>(y) / 128;
    const float n = flow ? noise.Fractal(u, v, 2, 4) * 0.6f + noise.Fractal(u, v, 8, 2) * 0.4f : noise.Fractal(u, v, 4, 4);
    const float level = std::fmin(1.0f, std::fmax(0.0f, (n - 0.3f) * 1.8f));
    return MapGenArgb(level, level, level);
}

// Writes the river's files into DIR/content; false when one could not be written.
inline bool MapGenWriteRiverArt(const std::string& dir) {
    for (const bool flow : {false, true}) {
        const CMapGenNoise noise(MAPGEN_ART_SEED + 40 + (flow ? 1 : 0));
        const std::vector<uint8_t> file =
            MapGenTextureDds(128, GR_FORMAT_DXT1, [&](uint32_t x, uint32_t y) { return MapGenRippleTexel(noise, flow, x, y); },
                             IMG_TEXTURE_FLAG_NO_AUTO_DOWNSIZE);
        if (file.empty() || !MapGenWriteContent(dir, flow ? MAPGEN_ART_RIVER_FLOW_ID : MAPGEN_ART_RIVER_RIPPLE_ID, file))
            return false;
    }
    TArray<uint8_t> material;
    return MapGenRiverMaterialImage(&material) && MapGenWriteContent(dir, MAPGEN_ART_RIVER_MATERIAL_ID, material);
}

// The river chunk: the points on the surface, each reach's width, and the
// river's material and texture files.
inline void MapGenWriteRiver(CMapWriter* writer) {
    static const MapGenArtName material(MAPGEN_ART_RIVER_MATERIAL_ID), ripple(MAPGEN_ART_RIVER_RIPPLE_ID),
        flow(MAPGEN_ART_RIVER_FLOW_ID);
    float points[MAPGEN_RIVER_POINTS][3];
    for (unsigned i = 0; i < MAPGEN_RIVER_POINTS; ++i) {
        const float x = MAPGEN_RIVER_WEST + (MAPGEN_RIVER_EAST - MAPGEN_RIVER_WEST) * static_cast<float>(i) /
                                                static_cast<float>(MAPGEN_RIVER_POINTS - 1);
        const float y = MapGenRiverCentreY(x);
        points[i][0] = x, points[i][1] = y, points[i][2] = MapGenHillHeight(x, y) + MAPGEN_RIVER_SINK;
    }
    PackMapRiverProperty reachProperties[MAPGEN_RIVER_POINTS - 1];
    MapRiverReach reaches[MAPGEN_RIVER_POINTS - 1];
    for (unsigned i = 0; i + 1 < MAPGEN_RIVER_POINTS; ++i) {
        const float width = MapGenRiverWidth(points[i][0]);
        uint32_t bits;
        std::memcpy(&bits, &width, sizeof(bits));
        reachProperties[i] = {MAP_RIVER_PROPERTY_WIDTH, bits, nullptr};
        reaches[i] = {1, &reachProperties[i]};
    }
    PackMapRiverProperty properties[4] = {{RIVER_PROP_MATERIAL_FILE, 0, material.text},
                                          {RIVER_PROP_TEXTURE_FILE0, 0, ripple.text},
                                          {RIVER_PROP_TEXTURE_FILE1, 0, flow.text},
                                          {RIVER_PROP_TEXTURE_FILE2, 0, ripple.text}};
    MapRiver river = {0x5151, u"the river", 4, properties, MAPGEN_RIVER_POINTS, points, MAPGEN_RIVER_POINTS - 1, reaches};
    writer->WriteRivers({1, &river});
}
