#pragma once
// Map files with a 'dcal' chunk made by the project's writer: three good
// decals (one over two props, one hidden) and two damaged ones that the
// import leaves out (a non-finite position, constants without values), and
// an old version-2 chunk that the loader upgrades. Shared by the tests and
// the fuzz target's seeds.

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "Engine/Map/Format/MapFormatExtra.h"
#include "Engine/Map/Format/MapWriter.h"

namespace decaltestchunk {

inline constexpr uint64_t PROP_A = 0xA1;
inline constexpr uint64_t PROP_B = 0xB2;

struct DecalFixture {
    const char16_t* textures[2] = {u"decal\\a.dds", u"decal\\b.dds"};
    uint32_t tokens[1] = {0x1234};
    float values[1][4] = {{1, 2, 3, 4}};
    uint64_t props[3] = {PROP_A, PROP_B, PROP_A};
    PackMapDecalVertexV9 vertices[3] = {};
    uint16_t indices[3] = {0, 1, 2};
    PackMapDecalV9 decals[5] = {};

    static PackMapDecalV9 Decal(float x, float y, uint32_t flags) {
        PackMapDecalV9 d = {};
        d.position[0] = x;
        d.position[1] = y;
        d.extents[0] = d.extents[1] = d.extents[2] = 50;
        d.textureScaleUV0[0] = d.textureScaleUV0[1] = 1;
        d.textureScaleUV1[0] = d.textureScaleUV1[1] = 2;
        d.textureOffsetUV1[0] = 0.5f;
        d.materialFilename = u"decal\\blood.tmat";
        d.flags = flags;
        d.surfaceBias = 1;
        d.projection = 1;
        return d;
    }

    DecalFixture() {
        decals[0] = Decal(100, 200, 0x1 | 0x2 | 0x100);  // flags 0x10000 | 0x20000 | 4, hidden word 1
        decals[0].textureFilenameCount = 2;
        decals[0].textureFilenames = textures;
        decals[0].constantTokenCount = 1;
        decals[0].constantTokens = tokens;
        decals[0].constantValueCount = 1;
        decals[0].constantValues = values;
        decals[0].vertexCount = 3;
        decals[0].vertices = vertices;
        decals[0].indexCount = 3;
        decals[0].indices = indices;
        decals[0].surfaceId = 77;
        decals[1] = Decal(-300, 50, 0x80);  // hidden at load
        decals[1].rotation[2] = 1.5707964f;
        decals[2] = Decal(500, 500, 0x20);  // over two props, always projected
        decals[2].propIdCount = 3;
        decals[2].propIds = props;
        decals[3] = Decal(std::numeric_limits<float>::quiet_NaN(), 0, 0);
        decals[4] = Decal(0, 0, 0);
        decals[4].constantTokenCount = 1;
        decals[4].constantTokens = tokens;
    }
    PackMapDecals<PackMapDecalV9> Chunk() { return {5, decals}; }
};

inline void WriteDecals(CMapWriter* writer) {
    DecalFixture fixture;
    writer->WriteDecals(fixture.Chunk());
}

// A map of only the chunk, of the client's type.
inline std::vector<uint8_t> WriteDecalMap() {
    CMapWriter writer(1, 0);
    writer.WriteParams({{-1024, -1024, 1024, 1024}, 0, {}});
    WriteDecals(&writer);
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The same place in an old file: version 2 with one texture transform.
inline std::vector<uint8_t> WriteOldDecalMap() {
    CMapWriter writer(1, 0);
    writer.WriteParams({{-1024, -1024, 1024, 1024}, 0, {}});
    float points[2][3] = {{1, 2, 3}, {4, 5, 6}};
    PackMapDecalV2 decals[2] = {{{2, 3}, {0.25f, 0.5f}, {0, 0, 0}, 2, points}, {{1, 1}, {0, 0}, {0, 0, 1}, 0, nullptr}};
    const PackMapDecals<PackMapDecalV2> chunk = {2, decals};
    writer.WriteChunk(MAP_CHUNK_DCAL, 2, PACK_MAP_DECALS_V2, &chunk);
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Version 7: one texture-free decal with plain vertex positions, whose
// frame the upgrade to version 9 adds.
inline std::vector<uint8_t> WriteV7DecalMap() {
    CMapWriter writer(1, 0);
    writer.WriteParams({{-1024, -1024, 1024, 1024}, 0, {}});
    float points[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    PackMapDecalV7 decals[1] = {{{1, 1}, {2, 2}, {0, 0}, {0.5f, 0}, 0.75f, {0, 0, 0.5f}, 3, points, 5}};
    const PackMapDecals<PackMapDecalV7> chunk = {1, decals};
    writer.WriteChunk(MAP_CHUNK_DCAL, 7, PACK_MAP_DECALS_V7, &chunk);
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace decaltestchunk
