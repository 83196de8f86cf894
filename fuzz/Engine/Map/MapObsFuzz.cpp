// Arbitrary map files through the obstacle module's reader: every obstacle
// it keeps builds its mesh; damaged records are dropped, never asserted on.

#include <cstddef>
#include <cstdint>

#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapFormatObstacle.h"
#include "Engine/Map/Format/MapWriter.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/Obstacle/Obstacle.h"
#include "fuzz/Engine/Map/MapFuzzPack.h"
#include "fuzz/FuzzSeeds.h"

namespace {

// Writes the same three obstacles in the layout of the version asked for. The older layouts are
// copied field by field and leave out the end of the record: version 1 lacks the last number,
// version 0 the name as well.
FuzzBytes SeedMap(unsigned version) {
    CMapWriter writer(0, 0);
    MapParam params = {{-3072, -3072, 3072, 3072}, 0, {}};
    writer.WriteParams(params);
    float bottom[4][3] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
    float top[4][3] = {{0, 0, -50}, {100, 0, -50}, {100, 100, -50}, {0, 100, -50}};
    // A named box with four corners, an unnamed triangle with the open wall flag, and a triangle
    // with neither token nor flags. The triangles use the first three corners of the same arrays,
    // since their count is 3.
    PackMapEditCollision records[3] = {{1, 0, 4, bottom, 4, top, u"box", 3},
                                       {2, OB_FLAG_OPEN_WALL, 3, bottom, 3, top, nullptr, 0},
                                       {0, 0, 3, bottom, 3, top, nullptr, 0}};
    if (version == 2) {
        const MapObstacles chunk = {3, records};
        writer.WriteChunk(MAP_CHUNK_OBS, 2, MAP_OBSTACLES_V2, &chunk);
    } else if (version == 1) {
        PackMapEditCollisionV1 old[3];
        for (unsigned i = 0; i < 3; ++i)
            old[i] = {records[i].token, records[i].flags, records[i].bottmVertexCount, records[i].bottmVertices,
                      records[i].topVertexCount, records[i].topVertices, records[i].name};
        const MapObstaclesOf<PackMapEditCollisionV1> chunk = {3, old};
        writer.WriteChunk(MAP_CHUNK_OBS, 1, MAP_OBSTACLES_V1, &chunk);
    } else {
        PackMapEditCollisionV0 old[3];
        for (unsigned i = 0; i < 3; ++i)
            old[i] = {records[i].token, records[i].flags, records[i].bottmVertexCount, records[i].bottmVertices,
                      records[i].topVertexCount, records[i].topVertices};
        const MapObstaclesOf<PackMapEditCollisionV0> chunk = {3, old};
        writer.WriteChunk(MAP_CHUNK_OBS, 0, MAP_OBSTACLES_V0, &chunk);
    }
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    return FuzzBytes(bytes.begin(), bytes.end());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // One seed for each layout, so that the upgrade from versions 0 and 1 is reached without
        // the fuzzer having to find those versions itself.
        for (unsigned version = 0; version < 3; ++version)
            seeds.Add(SeedMap(version));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Only pack files reach the reader, as on the loader's path.
    IPackFile* pack = MapFuzzOpenPack(data, size, 0x1000000, 0);
    if (!pack)
        return 0;
    Matrix43 placement;
    placement.SetIdentity();
    placement.m[0][3] = 10;  // placed: every vertex goes through the transform
    CMap* map = MapCreate(u"fuzz.map", placement, 0, 0);
    const MapModuleLoadArgs args = {{MAP_DEFAULT_DIMS, MAP_DEFAULT_DIMS}, {}, 0};
    // The module is loaded directly, without the map loader, so this target owns it and has to
    // delete it.
    auto* module = static_cast<CObData*>(ObstacleModuleLoad(map, args, pack));
    // Nothing below may lean on the pack's memory: the obstacles must have copied their vertices
    // by now.
    pack->Release();
    // Null asks for the first obstacle and each one leads to the next, until null comes back. The
    // loop must not remove obstacles, as the current one is needed to find its successor.
    for (CObObstacle* obstacle = module->GetNextObstacle(nullptr); obstacle;
         obstacle = module->GetNextObstacle(obstacle)) {
        TArray<Coord3f> vertices;
        TArray<uint16_t> indices;
        obstacle->BuildMesh(&vertices, &indices);
        for (uint16_t index : indices)
            if (index >= vertices.Count())
                __builtin_trap();
    }
    // The module was loaded with a pointer to the map, so it goes before the map does.
    MemDelete(module);
    MapDestroy(map);
    return 0;
}
