#pragma once
// Terrain materials and a terrain image chunk for map files that tests and
// the map tools write: per chunk a high-detail material with two constants
// and two textures (an image file and a paged layer), a low-detail one with
// the same image file under another token, and a fader. Chunk 0's UVs move.

#include <cstdint>
#include <vector>

#include "Engine/Map/Format/MapFormatTerrain.h"
#include "Engine/Map/Format/MapFormatTerrainImage.h"
#include "Engine/Map/Format/MapWriter.h"

namespace trntest {

inline constexpr uint32_t CONST_TOKEN_A = 0xC0A1, CONST_TOKEN_B = 0xC0B2;
inline constexpr uint32_t TEX_TOKEN_HI = 0x7E01, TEX_TOKEN_LO = 0x7E02, TEX_TOKEN_LAYER = 0x7E03;
// Position, normal and two texture sets; three sets for the fader.
inline constexpr uint32_t FVF_TWO_SETS = 0x309, FVF_THREE_SETS = 0x709, FVF_ONE_SET = 0x109;

struct MaterialFixture {
    PackMapTerrainConstV14 constants[3] = {};
    PackMapTerrainTexV14 textures[3] = {};
    uint32_t hiConsts[2] = {0, 1};
    uint32_t hiTextures[2] = {0, 2};
    uint32_t loConsts[1] = {2};
    uint32_t loTextures[1] = {1};
    PackMapTerrainChunkUVDataV14 uv = {{0.25f, 0.0f}, {0.5f, 2.0f}, {1.0f, 1.0f}, {0.1f, 0.0f}, 0.01f};
    std::vector<PackMapTerrrainChunkMaterialV14> materials;

    explicit MaterialFixture(unsigned chunks) {
        constants[0] = {CONST_TOKEN_A, {1, 2, 3, 4}};
        constants[1] = {CONST_TOKEN_B, {5, 6, 7, 8}};
        constants[2] = {CONST_TOKEN_A, {1, 2, 3, 4}};  // equal to the first
        textures[0] = {TEX_TOKEN_HI, 0, u"terrain\\ground.ttex", {0, 0}, 0};
        textures[1] = {TEX_TOKEN_LO, 0, u"terrain\\ground.ttex", {0, 0}, 0};
        textures[2] = {TEX_TOKEN_LAYER, 0, nullptr, {512, 1024}, 1};
        materials.resize(chunks);
        for (unsigned i = 0; i < chunks; ++i) {
            PackMapTerrrainChunkMaterialV14& m = materials[i];
            m = {};
            m.tiling[0] = 8;
            m.tiling[1] = static_cast<uint8_t>(4 + i);
            m.tiling[2] = 2;
            m.hiResMaterial = {u"terrain\\high.tmat", FVF_TWO_SETS, 2, hiConsts, 2, hiTextures};
            m.loResMaterial = {u"terrain\\low.tmat", FVF_ONE_SET, 1, loConsts, 1, loTextures};
            m.faderMaterial = {u"terrain\\fade.tmat", FVF_TWO_SETS, 0, nullptr, 0, nullptr};
            m.uvData = i == 0 ? &uv : nullptr;
        }
    }
    PackMapTerrainMaterialsV14 Chunk() {
        return {u"terrain\\paged.pimg", 3, constants, 3, textures, static_cast<uint32_t>(materials.size()),
                materials.data(), {0.25f, 0.5f}, {0.75f, 1.0f}};
    }
};

// A terrain image of one layer with one stripped page and no embedded pages.
struct ImageFixture {
    PagedImageLayerV3 layers[1] = {{{21, 21, 21}, {512, 512}, {128, 128}}};
    PagedImagePageV2 pages[1] = {{0, {0, 0}, u"terrain\\page_0_0.ttex", 0, 0xFF808080}};
    PagedImageTableDataV3 table = {0, 1, layers, 0, nullptr, 1, pages};
    PagedImageEmbeddedPagesDataV3 embedded = {0, nullptr, 0, nullptr};
    MapTerrainImgV3 Chunk() { return {&table, &embedded}; }
};

// Writes the terrain chunk with the fixture's materials and, withImage, the terrain image chunk.
inline void WriteTerrainWithMaterials(CMapWriter* writer, PackMapTerrainV14 terrain, MaterialFixture* materials,
                                      bool withImage = true) {
    PackMapTerrainMaterialsV14 chunk = materials->Chunk();
    terrain.materials = &chunk;
    writer->WriteTerrain(terrain);
    if (!withImage)
        return;
    ImageFixture image;
    const MapTerrainImgV3 imageChunk = image.Chunk();
    writer->WriteChunk(MAP_CHUNK_TRNI, MAP_TRNI_VERSION, MAP_TERRAIN_IMG_V3, &imageChunk);
}

}  // namespace trntest
