// vl2-mapgen DIR: writes DIR/test.map, a map of type 1 for the map tools and
// tests: 2 x 2 terrain chunks of analytic hills with a lake below sea level
// (heights above 0: z grows downward), terrain materials and a terrain
// image, and areas, layers, surfaces and an expansion property. Its
// project-1 twin DIR/test_p1.map holds the same and a block list naming its
// block file, DIR/test_p1/Blocks/
// test_p1_block_0000_0000.tblock (names relative to DIR as the art root),
// which carries the terrain heights as a streamed map reads them. Both carry
// an environment chunk with every section: zones of every shape, two script
// zones (one bound to the other) and every sky object.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/Collections/Array.h"
#include "Engine/Map/Format/MapWriter.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "tests/Engine/Map/Env/EnvTestChunk.h"
#include "tests/Engine/Map/TerrainClient/TrnTestMaterials.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

constexpr unsigned VERTS = 64;
constexpr float HALF = VERTS * TRN_TILE_SIZE / 2;  // the map is centred on the origin

// Hills, and a round lake whose bed lies up to 60 units below sea level.
float GenHeight(int c, int r) {
    const float x = -HALF + TRN_TILE_SIZE * static_cast<float>(c);
    const float y = HALF - TRN_TILE_SIZE * static_cast<float>(r);
    float z = -180.0f * std::sin(x * 0.0011f) * std::cos(y * 0.0013f) - 90.0f;
    const float lake = std::sqrt((x - 1200) * (x - 1200) + (y + 1200) * (y + 1200));
    if (lake < 900)
        z = std::fmax(z, 60.0f * std::cos(lake / 900 * 1.5707963f));
    return z;
}

bool WriteFile(const std::string& path, const TArray<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    bool ok = file && std::fwrite(bytes.Data(), 1, bytes.Count(), file) == bytes.Count();
    if (file)
        ok = std::fclose(file) == 0 && ok;
    return ok;
}

bool WriteMap(const std::string& dir, unsigned project) {
    CMapWriter writer(1, project);
    MapParam params = {{-HALF, -HALF, HALF, HALF}, 0, {}};
    for (uint8_t i = 0; i < 16; ++i)
        params.guid[i] = static_cast<uint8_t>(0x61 + i);
    writer.WriteParams(params);

    std::vector<float> heights(4 * TRN_CHUNK_HEIGHTS);
    for (unsigned cy = 0; cy < 2; ++cy)
        for (unsigned cx = 0; cx < 2; ++cx)
            for (int i = 0; i < 35; ++i)
                for (int j = 0; j < 35; ++j)
                    heights[(2 * cy + cx) * TRN_CHUNK_HEIGHTS + 35 * i + j] =
                        GenHeight(static_cast<int>(32 * cx) + j - 1, static_cast<int>(32 * cy) + i - 1);
    std::vector<uint32_t> tileFlags(VERTS * VERTS / TILE_FLAGS_PER_INDEX, 0);
    for (unsigned r = 0; r < VERTS; ++r)
        for (unsigned c = 0; c < VERTS; ++c) {
            const unsigned index = c + VERTS * r;
            const unsigned layer = GenHeight(c, r) > 0 ? 3 : (c / 16 + r / 16) % 3;
            tileFlags[index / 16] |= layer << (2 * (index % 16));
        }
    uint16_t surfaces[4][4] = {{0, 1, 2, 3}, {1, 2, 0, 3}, {2, 0, 1, 3}, {0, 2, 1, 3}};
    PackMapTerrainChunkV14 chunks[4];
    // Chunk 0's UVs move (flag 8); chunk 3 projects its texture set 1 on steep ground (flag 1).
    for (unsigned i = 0; i < 4; ++i)
        chunks[i] = {i == 0 ? 8u : i == 3 ? 1u : 0u, 4, surfaces[i], 0, nullptr};
    trntest::MaterialFixture materials(4);
    const PackMapTerrainV14 terrain = {{VERTS, VERTS},
                                       9216.0f,
                                       static_cast<uint32_t>(heights.size()),
                                       heights.data(),
                                       static_cast<uint32_t>(tileFlags.size()),
                                       tileFlags.data(),
                                       4,
                                       chunks,
                                       nullptr};
    trntest::WriteTerrainWithMaterials(&writer, terrain, &materials);
    if (project == 1) {
        // One block covers the map; its name is relative to the art root.
        const char16_t* blockName = u"test_p1\\Blocks\\test_p1_block_0000_0000.tblock";
        PackMapBlockRecord record = {blockName};
        writer.WriteBlocks({{1, 1}, 1, &record});
        TArray<uint8_t> block;
        const std::string blockDir = dir + "/test_p1/Blocks";
        const std::string blockPath = blockDir + "/test_p1_block_0000_0000.tblock";
        std::error_code error;
        std::filesystem::create_directories(blockDir, error);
        if (!BlockFileWriteTerrain(terrain, 0, 0, 1, 1, &block) || !WriteFile(blockPath, block)) {
            std::fprintf(stderr, "vl2-mapgen: cannot write %s\n", blockPath.c_str());
            return false;
        }
        std::printf("%s: %u bytes\n", blockPath.c_str(), block.Count());
    }

    float meadow[4][3] = {{-2000, -2000, 0}, {0, -2000, 0}, {0, 0, 0}, {-2000, 0, 0}};
    float shore[5][3] = {{300, -300, 0}, {2100, -300, 0}, {2100, -2100, 0}, {300, -2100, 0}, {200, -1200, 0}};
    PackMapAreaPortalV4 door = {{500, 500, 0}, {40, 4, 80}, {0, 0, 0}};
    PackMapAreaV4 areas[3] = {};
    areas[0].token = 0x6101;
    areas[0].flags = 1;
    areas[0].polygon = {4, meadow, 200};
    areas[1].token = 0x6102;
    areas[1].flags = 2;
    areas[1].polygon = {5, shore, 100};
    areas[2].token = 0x6103;
    areas[2].type = 1;
    areas[2].volume = {1, &door, {500, 500, -100}, {200, 200, 100}, {500, 500, -50}, {800, 500, -50}};
    writer.WriteAreas({3, areas, 0, nullptr});

    uint32_t propLayers[2][1] = {{0x3}, {0x4}};
    PackMapLayerProp props[2] = {{0xB0001, 1, propLayers[0]}, {0xB0002, 1, propLayers[1]}};
    uint32_t meta[1][4] = {{1, 2, 3, 4}};
    PackMapLayer layers[3] = {{0, 1, meta}, {1, 0, nullptr}, {2, 0, nullptr}};
    writer.WriteLayers({2, props, 3, layers});

    MapSurfaceAttribute attributes[4] = {{0x5101, 0x5201, 0}, {0x5102, 0x5202, 0}, {0x5103, 0x5203, 0},
                                         {0x5104, 0x5204, 1}};
    uint32_t bits[2] = {0x1, 0x10};
    MapSurfaceOverride tile = {0x5299, 2, bits};
    MapSurfaceTerrainOverride terrainOverride = {{1, 1}, 1, &tile};
    MapSurfaceOverride part = {0x5298, 1, bits};
    MapSurfacePropOverride propOverride = {0xB0001, 1, &part};
    writer.WriteSurfaces({4, attributes, 0, nullptr, 1, &terrainOverride, 1, &propOverride});

    PackMapInterestPoint points[2] = {{{-3000, 3000, 0}, {1, 0, 0}, u"Hill top"},
                                      {{-1500, 1500, 0}, {0, 1, 0}, u"Lake shore"}};
    const PackMapMission mission = {2, points};
    writer.WriteChunk(MAP_CHUNK_MSN, MAP_MSN_VERSION, PACK_MAP_MISSION_V2, &mission);

    MapExpansionProperty property = {MAP_EXPANSION_RENDER_FEATURE, 1, nullptr};
    writer.WriteExpansion({1, &property});

    const envtest::EnvTestChunk environment;
    writer.WriteEnvironment(environment.root);

    TArray<uint8_t> bytes;
    const std::string path = dir + (project ? "/test_p1.map" : "/test.map");
    if (!writer.WriteToBuffer(&bytes) || !WriteFile(path, bytes)) {
        std::fprintf(stderr, "vl2-mapgen: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s: %u bytes\n", path.c_str(), bytes.Count());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vl2-mapgen DIR\n");
        return 2;
    }
    TestPlatformStartup();
    return WriteMap(argv[1], 0) && WriteMap(argv[1], 1) ? 0 : 1;
}
