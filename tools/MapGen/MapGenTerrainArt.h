#pragma once
// vl2-mapgen's terrain art: four tiling ground textures made from seeded
// noise (grass, dirt, rock, sand: 256 x 256 DXT1 with every mip level),
// the terrain image that chooses between them (a 256 x 256 ARGB blend
// mask: red grass, green dirt, blue rock, alpha sand; two texels a terrain
// vertex over the map's first 128 x 128 texels, as the terrain's world
// texture set spans four chunks), from the ground's height and slope: sand
// on the lake's shore and bed, rock on steep slopes and the hill tops,
// grass elsewhere with dirt where the noise says; and the terrain material
// file that blends them (the grounds at the chunk's tiling, the mask at the
// world set, times the vertex colour the client lights the ground with).
// The terrain reads the grounds as three channel planes: the red plane
// holds the four grounds' red channels in the mask's order (grass in red,
// dirt in green, rock in blue, sand in alpha), the green and blue planes
// likewise, each texel what the ground's DXT1 texel decodes to, level by
// level. A plane's channel filters as the ground's own channel does, so
// the blend is one weighted sum a colour channel, taken in the order the
// four grounds' blend takes it: three texture reads a pixel where the four
// grounds took four. Every file goes
// to DIR/content under its file id, and the map's terrain materials name
// them so.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Collections/Array.h"
#include "Engine/Gr/D3d9/Gl/GlFormat.h"
#include "Engine/Gr/D3d9/Tok/TokTypes.h"
#include "Engine/Gr/D3d9/Tok/TokText.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Map/Format/MapFormatTerrain.h"
#include "Engine/Map/Format/MapFormatTerrainImage.h"
#include "Engine/Map/Format/MapWriter.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Vara/Main/MainWorldLight.h"
#include "Vara/Main/MainWorldMaterial.h"
#include "tools/MapGen/MapGenArt.h"
#include "tools/MapGen/MapGenGround.h"

constexpr uint32_t MAPGEN_ART_GRASS_ID = 291000;
constexpr uint32_t MAPGEN_ART_DIRT_ID = 291001;
constexpr uint32_t MAPGEN_ART_ROCK_ID = 291002;
constexpr uint32_t MAPGEN_ART_SAND_ID = 291003;
constexpr uint32_t MAPGEN_ART_TERRAIN_IMAGE_ID = 291004;
constexpr uint32_t MAPGEN_ART_TERRAIN_MATERIAL_ID = 291005;
// The grounds' red, green and blue planes.
constexpr uint32_t MAPGEN_ART_GROUND_PLANE_IDS[3] = {291006, 291007, 291008};
constexpr uint32_t MAPGEN_ART_SEED = 0x5EED1;
constexpr uint32_t MAPGEN_ART_TEXTURE_SIDE = 256;
constexpr uint32_t MAPGEN_ART_MASK_SIDE = 256;

// The terrain material's textures in its order: the mask, then the red,
// green and blue planes of the grounds.
constexpr uint32_t MAPGEN_TERRAIN_TEXTURES = 4;

// The ground textures, each a function of its noise.
inline uint32_t MapGenGroundTexel(unsigned kind, const CMapGenNoise& noise, uint32_t x, uint32_t y) {
    const float u = static_cast<float>(x) / MAPGEN_ART_TEXTURE_SIDE, v = static_cast<float>(y) / MAPGEN_ART_TEXTURE_SIDE;
    const float coarse = noise.Fractal(u, v, 4, 4), fine = noise.Fractal(u, v, 32, 2);
    switch (kind) {
    case 0: {  // grass: greens with lighter blades
        const float blade = noise.Value(u * 128, v * 32, 128);
        const float g = 0.38f + 0.22f * coarse + 0.12f * blade;
        return MapGenArgb(0.16f + 0.10f * fine, g, 0.08f + 0.06f * coarse);
    }
    case 1: {  // dirt: browns with dark pebbles
        const float pebble = noise.Value(u * 64, v * 64, 64) > 0.82f ? 0.6f : 1.0f;
        const float b = (0.55f + 0.35f * coarse + 0.15f * fine) * pebble;
        return MapGenArgb(0.50f * b, 0.36f * b, 0.22f * b);
    }
    case 2: {  // rock: greys with cracks
        const float ridge = 1.0f - std::fabs(2.0f * noise.Fractal(u, v, 8, 3) - 1.0f);
        const float g = 0.35f + 0.25f * coarse + 0.2f * fine - (ridge > 0.92f ? 0.18f : 0.0f);
        return MapGenArgb(g, g * 0.98f, g * 0.95f);
    }
    default: {  // sand: pale yellow with ripples
        const float ripple = 0.5f + 0.5f * std::sin(6.2831853f * (v * 24 + 0.6f * coarse));
        const float b = 0.82f + 0.08f * fine + 0.05f * ripple;
        return MapGenArgb(0.86f * b, 0.76f * b, 0.54f * b);
    }
    }
}

// The blend weights at a terrain vertex, (grass, dirt, rock, sand) summing to one.
inline void MapGenGroundWeights(float half, float column, float row, const CMapGenNoise& noise, float w[4]) {
    const float x = -half + TRN_TILE_SIZE * column, y = half - TRN_TILE_SIZE * row;
    const float h = MapGenGroundHeight(x, y);
    const float dx = MapGenGroundHeight(x + 48, y) - MapGenGroundHeight(x - 48, y);
    const float dy = MapGenGroundHeight(x, y + 48) - MapGenGroundHeight(x, y - 48);
    const float slope = std::sqrt(dx * dx + dy * dy) / 96.0f;
    const float patch = noise.Fractal(column / 64.0f, row / 64.0f, 4, 3);
    // Up is -z: the hill tops have the most negative heights.
    float sand = std::fmin(1.0f, std::fmax(0.0f, (h + 40.0f) / 30.0f));
    float rock = std::fmin(1.0f, std::fmax(0.0f, (slope - 0.22f) / 0.12f));
    rock = std::fmax(rock, std::fmin(1.0f, std::fmax(0.0f, (-h - 250.0f) / 20.0f)));
    float dirt = std::fmin(1.0f, std::fmax(0.0f, (patch - 0.55f) / 0.1f));
    rock *= 1.0f - sand;
    dirt *= (1.0f - sand) * (1.0f - rock);
    const float grass = std::fmax(0.0f, 1.0f - sand - rock - dirt);
    const float sum = grass + dirt + rock + sand;
    w[0] = grass / sum, w[1] = dirt / sum, w[2] = rock / sum, w[3] = sand / sum;
}

// The terrain material: the mask at texture set 0, the grounds' planes at set 1,
// lit by the environment's sun and sky on the ground's normal (which the
// client hands over as the vertex colour, 0.5 + 0.5 n: c1 the direction
// toward the sun, c2 its colour, c3 the ambient light), darkened where the
// sun's near shadow map (the device's stage 7, read at the shadow
// projection) holds a caster nearer the sun; the map's lamps and spots add
// their light on top, unshadowed.
inline bool MapGenTerrainMaterialImage(TArray<uint8_t>* image) {
    static const char* const PIXEL = R"(ps_2_0
dcl t0.xy
dcl t1.xy
dcl t2
dcl t3.xyz
dcl v0
dcl_2d s0
dcl_2d s1
dcl_2d s2
dcl_2d s3
dcl_2d s4
def c0, 0.45, 0.55, 2, -1
def c4, 0, 0, 0, 0
texld r0, t0, s0
texld r2, t1, s1
texld r3, t1, s2
texld r4, t1, s3
mul r1.x, r2.x, r0.x
mad r1.x, r2.y, r0.y, r1.x
mad r1.x, r2.z, r0.z, r1.x
mad r1.x, r2.w, r0.w, r1.x
mul r1.y, r3.x, r0.x
mad r1.y, r3.y, r0.y, r1.y
mad r1.y, r3.z, r0.z, r1.y
mad r1.y, r3.w, r0.w, r1.y
mul r1.z, r4.x, r0.x
mad r1.z, r4.y, r0.y, r1.z
mad r1.z, r4.z, r0.z, r1.z
mad r1.z, r4.w, r0.w, r1.z
mad r6.xyz, v0, c0.z, c0.w
dp3 r7.w, r6, r6
rsq r7.w, r7.w
mul r7.xyz, r6, r7.w
dp3 r6.x, r7, c1
max r6.x, r6.x, c4.x
mad r6.xyz, c2, r6.x, c3
min r6.xyz, r6, c0.z
texld r5, t2, s4
mad r5, r5.x, c0.x, c0.y
mul r6.xyz, r6, r5
add r6.xyz, r6, t3
mul r1.xyz, r1, r6
mov r1.w, v0.w
mov oC0, r1
)";
    TArray<uint32_t> pixel;
    D3d9TokError error{};
    if (!D3d9TokAssemble(PIXEL, &pixel, &error))
        return false;
    // Texture sets 0 and 1 to t0 and t1 (each a register of its own), the
    // shadow projection to t2, the sum of the local lights that reach the
    // vertex to t3, the vertex colour to v0 (the extra outputs come last: a
    // vs_3_0 shader places them after the others).
    const uint32_t texGen[5] = {0, 1, 30, MAIN_TEXGEN_LIGHT_SUM, 25 | VS_TEXGEN_EXTRA};
    MainMaterialDesc desc = {};
    desc.pixelShader = pixel.Data();
    desc.pixelWords = pixel.Count();
    desc.texGen = texGen;
    desc.texGenCount = 5;
    desc.vsGenFlags = VS_GEN_NO_PACKING;
    const MainShaderConstant light[3] = {
        {CPS_LIGHT_SUN_DIRECTION_TOKEN, 1, 1}, {CPS_LIGHT_SUN_COLOUR_TOKEN, 2, 1}, {CPS_LIGHT_AMBIENT_TOKEN, 3, 1}};
    desc.pixelConstants = light;
    desc.pixelConstantCount = 3;
    desc.textureCount = MAPGEN_TERRAIN_TEXTURES;
    desc.globalCount = 1;
    desc.globalStages[0] = 7;  // the near shadow map
    desc.depthWrite = true;
    return MainMaterialWriteImage(desc, image);
}

// The map's terrain materials over the generated art: per chunk a high and
// a low-detail material of the same file and textures, no fader.
struct MapGenTerrainArt {
    const MapGenArtName material{MAPGEN_ART_TERRAIN_MATERIAL_ID};
    const MapGenArtName image{MAPGEN_ART_TERRAIN_IMAGE_ID};
    const MapGenArtName planes[3] = {MapGenArtName(MAPGEN_ART_GROUND_PLANE_IDS[0]),
                                     MapGenArtName(MAPGEN_ART_GROUND_PLANE_IDS[1]),
                                     MapGenArtName(MAPGEN_ART_GROUND_PLANE_IDS[2])};
    PackMapTerrainTexV14 textures[MAPGEN_TERRAIN_TEXTURES] = {};
    uint32_t textureIndices[MAPGEN_TERRAIN_TEXTURES] = {0, 1, 2, 3};
    std::vector<PackMapTerrrainChunkMaterialV14> materials;
    // The terrain image chunk: one layer of one page, the mask.
    PagedImageLayerV3 layers[1] = {{{21, 21, 21}, {MAPGEN_ART_MASK_SIDE, MAPGEN_ART_MASK_SIDE}, {128, 128}}};
    PagedImagePageV2 pages[1] = {};
    PagedImageTableDataV3 table = {};
    PagedImageEmbeddedPagesDataV3 embedded = {0, nullptr, 0, nullptr};

    explicit MapGenTerrainArt(unsigned chunks) {
        // The mask is a paged layer of the terrain image, at its size (the
        // layer's size words are four times the texels).
        textures[0] = {0x7E03, 0, nullptr, {4 * MAPGEN_ART_MASK_SIDE, 4 * MAPGEN_ART_MASK_SIDE}, 0};
        for (unsigned i = 0; i < 3; ++i)
            textures[1 + i] = {0x7E10 + i, 0, planes[i].text, {0, 0}, 0};
        materials.resize(chunks);
        for (PackMapTerrrainChunkMaterialV14& m : materials) {
            m = {};
            m.tiling[0] = 8;
            m.tiling[1] = 4;  // the grounds repeat every 8 vertices (768 units)
            m.tiling[2] = 2;
            constexpr uint32_t FVF_TWO_SETS = GR_FVF_POSITION | GR_FVF_NORMAL | 3 * GR_FVF_TEXCOORD_SET;  // sets 0 and 1
            m.hiResMaterial = {material.text, FVF_TWO_SETS, 0, nullptr, MAPGEN_TERRAIN_TEXTURES, textureIndices};
            m.loResMaterial = m.hiResMaterial;
            m.faderMaterial = {nullptr, FVF_TWO_SETS, 0, nullptr, 0, nullptr};
        }
        pages[0] = {0, {0, 0}, image.text, 0, 0xFF808080};
        table = {0, 1, layers, 0, nullptr, 1, pages};
    }
    PackMapTerrainMaterialsV14 Chunk() {
        return {image.text, 0, nullptr, MAPGEN_TERRAIN_TEXTURES, textures, static_cast<uint32_t>(materials.size()),
                materials.data(), {0.25f, 0.5f}, {0.75f, 1.0f}};
    }
    void Write(CMapWriter* writer, PackMapTerrainV14 terrain) {
        PackMapTerrainMaterialsV14 chunk = Chunk();
        terrain.materials = &chunk;
        writer->WriteTerrain(terrain);
        const MapTerrainImgV3 imageChunk = {&table, &embedded};
        writer->WriteChunk(MAP_CHUNK_TRNI, MAP_TRNI_VERSION, MAP_TERRAIN_IMG_V3, &imageChunk);
    }
};

// The grounds' red, green and blue planes (see the top of the file) as
// DDS files in ARGB 8888, with the DXT1 grounds' levels; empty on failure.
inline std::vector<std::vector<uint8_t>> MapGenGroundPlanes() {
    constexpr uint32_t side = MAPGEN_ART_TEXTURE_SIDE;
    // planes[level][texel][channel (B, G, R)]: the four grounds' bytes as a
    // texel's A, R, G, B (sand, grass, dirt, rock).
    std::vector<std::vector<uint32_t>> planes[3];
    unsigned levels = 0;
    for (unsigned kind = 0; kind < 4; ++kind) {
        const CMapGenNoise noise(MAPGEN_ART_SEED + kind);
        const std::vector<std::vector<uint32_t>> argb = MapGenTextureLevels(
            side, GR_FORMAT_DXT1, [&](uint32_t x, uint32_t y) { return MapGenGroundTexel(kind, noise, x, y); });
        levels = static_cast<unsigned>(argb.size());
        const unsigned shift = kind == 3 ? 24 : 16 - 8 * kind;
        for (std::vector<std::vector<uint32_t>>& plane : planes)
            plane.resize(levels);
        for (unsigned l = 0; l < levels; ++l) {
            const uint32_t s = side >> l, blocks = (s + 3) / 4;
            for (std::vector<std::vector<uint32_t>>& plane : planes)
                plane[l].resize(size_t{s} * s);
            for (uint32_t by = 0; by < blocks; ++by)
                for (uint32_t bx = 0; bx < blocks; ++bx) {
                    uint32_t texels[DXT_TEXELS];
                    MapGenBlockTexels(argb[l], s, bx, by, texels);
                    uint8_t block[8], bgra[DXT_TEXELS][4];
                    ImgDxtEncodeColorBlock(block, texels);
                    GlDecodeDxtBlock(D3DFMT_DXT1, block, bgra);
                    for (uint32_t i = 0; i < DXT_TEXELS; ++i) {
                        const uint32_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
                        if (x >= s || y >= s)
                            continue;
                        for (unsigned c = 0; c < 3; ++c)  // red, green, blue: bytes 2, 1, 0
                            planes[c][l][y * s + x] |= uint32_t{bgra[i][2 - c]} << shift;
                    }
                }
        }
    }
    // Below the grounds' last level of whole blocks, the box average of the
    // level above, down to 1 x 1 (the chain an ARGB texture loads with).
    for (std::vector<std::vector<uint32_t>>& plane : planes) {
        for (uint32_t s = side >> (plane.size() - 1); s > 1; s /= 2) {
            const std::vector<uint32_t>& up = plane.back();
            std::vector<uint32_t> down(size_t{s / 2} * (s / 2));
            for (uint32_t y = 0; y < s / 2; ++y)
                for (uint32_t x = 0; x < s / 2; ++x) {
                    uint32_t out = 0;
                    for (uint32_t c = 0; c < 4; ++c) {
                        uint32_t sum = 2;
                        for (uint32_t k = 0; k < 4; ++k)
                            sum += up[(2 * y + k / 2) * s + 2 * x + k % 2] >> (8 * c) & 0xFF;
                        out |= sum / 4 << (8 * c);
                    }
                    down[y * (s / 2) + x] = out;
                }
            plane.push_back(std::move(down));
        }
    }
    levels = static_cast<unsigned>(planes[0].size());
    std::vector<std::vector<uint8_t>> files;
    for (const std::vector<std::vector<uint32_t>>& plane : planes) {
        ImgBits bits = ImgMemAlloc(GR_FORMAT_ARGB_8888, {side, side}, levels, MemCategoryGetMapTex());
        if (!bits)
            return {};
        for (unsigned l = 0; l < levels; ++l)
            std::memcpy(bits[l], plane[l].data(), plane[l].size() * 4);
        TArray<uint8_t> out;
        const bool ok = ImgDdsWrite(bits, GR_FORMAT_ARGB_8888, side, side, levels, &out, TARGET_PLATFORM_WIN32,
                                    IMG_TEXTURE_FLAG_NO_AUTO_DOWNSIZE);
        ImgMemFree(bits);
        if (!ok)
            return {};
        files.emplace_back(out.begin(), out.end());
    }
    return files;
}

// Writes the terrain's files into DIR/content; false when one could not be written.
inline bool MapGenWriteTerrainArt(const std::string& dir, float half) {
    // The grounds themselves (the rock dresses props and characters too).
    const uint32_t ids[4] = {MAPGEN_ART_GRASS_ID, MAPGEN_ART_DIRT_ID, MAPGEN_ART_ROCK_ID, MAPGEN_ART_SAND_ID};
    for (unsigned kind = 0; kind < 4; ++kind) {
        const CMapGenNoise noise(MAPGEN_ART_SEED + kind);
        const std::vector<uint8_t> file = MapGenTextureDds(MAPGEN_ART_TEXTURE_SIDE, GR_FORMAT_DXT1,
                                                           [&](uint32_t x, uint32_t y) {
                                                               return MapGenGroundTexel(kind, noise, x, y);
                                                           },
                                                           IMG_TEXTURE_FLAG_NO_AUTO_DOWNSIZE);
        if (file.empty() || !MapGenWriteContent(dir, ids[kind], file))
            return false;
    }
    const std::vector<std::vector<uint8_t>> planes = MapGenGroundPlanes();
    if (planes.size() != 3)
        return false;
    for (unsigned c = 0; c < 3; ++c)
        if (!MapGenWriteContent(dir, MAPGEN_ART_GROUND_PLANE_IDS[c], planes[c]))
            return false;
    const CMapGenNoise patches(MAPGEN_ART_SEED + 10);
    const std::vector<uint8_t> mask =
        MapGenTextureDds(MAPGEN_ART_MASK_SIDE, GR_FORMAT_ARGB_8888, [&](uint32_t x, uint32_t y) {
            // Two texels a vertex over the map; the rest repeats it.
            float w[4];
            MapGenGroundWeights(half, static_cast<float>(x % 128) * 0.5f, static_cast<float>(y % 128) * 0.5f,
                                patches, w);
            return MapGenArgb(w[0], w[1], w[2], w[3]);
        }, IMG_TEXTURE_FLAG_NO_AUTO_DOWNSIZE);  // the terrain reads it at its size
    TArray<uint8_t> material;
    if (mask.empty() || !MapGenWriteContent(dir, MAPGEN_ART_TERRAIN_IMAGE_ID, mask) ||
        !MapGenTerrainMaterialImage(&material))
        return false;
    return MapGenWriteContent(dir, MAPGEN_ART_TERRAIN_MATERIAL_ID, material);
}
