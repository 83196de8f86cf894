#pragma once
// Map files for the tests, made with the map writer: a type-1 map of project
// 0 with a rectangle, areas, layers, surfaces and an expansion property.

#include <cmath>
#include <cstdint>
#include <vector>

#include "Core/Collections/Array.h"
#include "Engine/Map/Format/MapWriter.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/MapModule.h"
#include "tests/Engine/Map/Env/EnvTestChunk.h"
#include "tests/Support/TestPlatformStartup.h"

namespace maptest {

inline constexpr uint64_t AREA_SQUARE = 0x1111;
inline constexpr uint64_t AREA_BOX = 0x2222;
inline constexpr uint64_t AREA_FLAGGED = 0x3333;
inline constexpr uint64_t PROP_A = 0xA0A0;
inline constexpr uint64_t PROP_B = 0xB0B0;

struct AreaFixture {
    float square[4][3] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
    float flagged[4][3] = {{200, 0, 0}, {300, 0, 0}, {300, 100, 0}, {200, 100, 0}};
    PackMapAreaPortalV4 portal = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    PackMapAreaV4 areas[3] = {};

    AreaFixture() {
        areas[0].token = AREA_SQUARE;
        areas[0].type = 0;
        areas[0].flags = 0x1;
        areas[0].polygon = {4, square, 50.0f};
        areas[1].token = AREA_BOX;
        areas[1].type = 1;
        areas[1].volume = {1, &portal, {50, 50, 0}, {10, 10, 10}, {1, 1, 1}, {2, 2, 2}};
        areas[2].token = AREA_FLAGGED;
        areas[2].type = 0;
        areas[2].flags = 0x4;
        areas[2].polygon = {4, flagged, 10.0f};
    }
    PackMapAreasV4 Chunk() { return {3, areas, 0, nullptr}; }
};

struct LayerFixture {
    uint32_t bitsA[2] = {0x1, 0x2};  // layers 0 and 33
    uint32_t bitsB[1] = {0x1};       // layer 0
    PackMapLayerProp props[2] = {{PROP_A, 2, bitsA}, {PROP_B, 1, bitsB}};
    uint32_t meta0[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    PackMapLayer layers[2] = {{0, 2, meta0}, {33, 0, nullptr}};
    PackMapLayers Chunk() { return {2, props, 2, layers}; }
};

struct SurfaceFixture {
    MapSurfaceAttribute attributes[3] = {{100, 1000, 1}, {200, 2000, 2}, {300, 3000, 3}};
    uint32_t partBits[1] = {0x4};          // part 2
    uint32_t tileBits[3] = {0, 0, 0x20};   // row 2, column 5
    MapSurfaceOverride propOverride = {777, 1, partBits};
    MapSurfaceOverride tileOverride = {888, 3, tileBits};
    MapSurfaceTerrainOverride terrain = {{3, 2}, 1, &tileOverride};
    MapSurfacePropOverride prop = {PROP_A, 1, &propOverride};
    MapSurfaces Chunk() { return {3, attributes, 0, nullptr, 1, &terrain, 1, &prop}; }
};

// Analytic hills over vertex (c, r); the border ring of a chunk reads the
// same function one vertex further out.
inline float HillHeight(int c, int r) {
    return -150.0f * std::sin(static_cast<float>(c) * 0.21f) * std::cos(static_cast<float>(r) * 0.17f) -
           40.0f * std::cos(static_cast<float>(c + r) * 0.05f) + 0.5f * static_cast<float>(c);
}

// A terrain of vertX x vertY vertices (multiples of 32) from a height function.
struct TerrainFixture {
    std::vector<float> heights;
    std::vector<uint32_t> tileFlags;
    std::vector<PackMapTerrainChunkV14> chunks;
    std::vector<uint16_t> surfaces;
    uint32_t vertX, vertY;
    float swapDistance = 9000.0f;

    explicit TerrainFixture(uint32_t x = 64, uint32_t y = 64, float (*height)(int, int) = HillHeight)
        : vertX(x), vertY(y) {
        const uint32_t chunkX = x / 32, chunkY = y / 32;
        heights.resize(size_t{chunkX} * chunkY * TRN_CHUNK_HEIGHTS);
        for (uint32_t cy = 0; cy < chunkY; ++cy)
            for (uint32_t cx = 0; cx < chunkX; ++cx)
                for (int i = 0; i < 35; ++i)
                    for (int j = 0; j < 35; ++j)
                        heights[(size_t{chunkX} * cy + cx) * TRN_CHUNK_HEIGHTS + 35 * i + j] =
                            height(static_cast<int>(32 * cx) + j - 1, static_cast<int>(32 * cy) + i - 1);
        // Tile layers in bands of eight tiles.
        tileFlags.assign(size_t{x} * y / 16, 0);
        for (uint32_t r = 0; r < y; ++r)
            for (uint32_t c = 0; c < x; ++c) {
                const uint32_t index = c + x * r;
                tileFlags[index / 16] |= ((c / 8 + r / 8) % 4) << (2 * (index % 16));
            }
        surfaces.resize(size_t{chunkX} * chunkY * 4);
        chunks.resize(size_t{chunkX} * chunkY);
        for (size_t i = 0; i < chunks.size(); ++i) {
            for (unsigned layer = 0; layer < 4; ++layer)
                surfaces[i * 4 + layer] = static_cast<uint16_t>((i + layer) % 3);
            chunks[i] = {static_cast<uint32_t>(i % 16), 4, &surfaces[i * 4], 0, nullptr};
        }
    }
    PackMapTerrainV14 Chunk() {
        return {{vertX, vertY},
                swapDistance,
                static_cast<uint32_t>(heights.size()),
                heights.data(),
                static_cast<uint32_t>(tileFlags.size()),
                tileFlags.data(),
                static_cast<uint32_t>(chunks.size()),
                chunks.data(),
                nullptr};
    }
};

// Which chunks a test map carries.
enum : unsigned {
    WITH_PARAMS = 0x1,
    WITH_AREAS = 0x2,
    WITH_LAYERS = 0x4,
    WITH_SURFACES = 0x8,
    WITH_EXPANSION = 0x10,
    WITH_TERRAIN = 0x20,
    WITH_ALL = 0x3F,
    // Maps of the client's types carry an environment unless told not to.
    WITHOUT_ENVIRONMENT = 0x100,
};

inline std::vector<uint8_t> WriteTestMap(unsigned mapType = 1, unsigned project = 0, unsigned chunks = WITH_ALL,
                                         uint32_t expansionValue = 5) {
    CMapWriter writer(mapType, project);
    if (mapType < 2 && !(chunks & WITHOUT_ENVIRONMENT))
        envtest::WriteTestEnvironment(&writer);
    if (chunks & WITH_PARAMS) {
        MapParam params = {{-6144, -6144, 6144, 6144}, 0x10, {}};
        for (uint8_t i = 0; i < 16; ++i)
            params.guid[i] = i;
        writer.WriteParams(params);
    }
    AreaFixture areas;
    if (chunks & WITH_AREAS) {
        const PackMapAreasV4 chunk = areas.Chunk();
        writer.WriteAreas(chunk);
    }
    LayerFixture layers;
    if (chunks & WITH_LAYERS) {
        const PackMapLayers chunk = layers.Chunk();
        writer.WriteLayers(chunk);
    }
    SurfaceFixture surfaces;
    if (chunks & WITH_SURFACES) {
        const MapSurfaces chunk = surfaces.Chunk();
        writer.WriteSurfaces(chunk);
    }
    if (chunks & WITH_TERRAIN) {
        TerrainFixture terrain;
        writer.WriteTerrain(terrain.Chunk());
    }
    if (chunks & WITH_EXPANSION) {
        MapExpansionProperty properties[2] = {{MAP_EXPANSION_RENDER_FEATURE, 1, nullptr},
                                              {MAP_EXPANSION_RENDER_FEATURE, 0x100000000ull | expansionValue, nullptr}};
        writer.WriteExpansion({2, properties});
    }
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace maptest

namespace maptest {

// The pack file of a test map with its chunks prepared for the map type.
inline IPackFile* OpenTestPack(const std::vector<uint8_t>& bytes, unsigned mapType = 1) {
    IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(bytes.size()), bytes.data());
    if (pack)
        MapPrepareChunks(pack, mapType, u"test.map");
    return pack;
}

}  // namespace maptest

namespace maptest {

inline Matrix43 Identity() {
    Matrix43 m;
    m.SetIdentity();
    return m;
}

// A map file loaded as the client does, to the end; null when the load fails.
inline CMap* LoadTestMap(const std::vector<uint8_t>& bytes, unsigned mapType = 1) {
    // As in the client, the platform runs before a map loads: the
    // environment reads its star file on the map's first update.
    TestPlatformStartup();
    CMapData* loader = MapDataCreate(u"test.map", MapFileReadFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size())),
                                     mapType, Identity(), nullptr, 0, 0);
    while (!loader->Update(100)) {
    }
    CMap* map = loader->GetState() == MAP_DATA_STATE_COMPLETE ? loader->TakeMap() : nullptr;
    loader->Release();
    return map;
}

}  // namespace maptest
