// Arbitrary map files whose area, terrain, decal, cube-map, shore and
// navigation-mesh chunks may be stored at old versions: the chunks are brought to their current versions through the
// upgrade chain, then read whole. Seeds hold each old version. Whatever the
// bytes, nothing may crash, assert or read out of bounds; an upgrade that
// cannot make sense of its chunk drops it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Engine/Map/Format/MapFormatExtra.h"
#include "Engine/Map/Format/MapFormatOld.h"
#include "Engine/Map/Format/MapWriter.h"
#include "fuzz/FuzzSeeds.h"

namespace {

volatile float s_sink;

FuzzBytes File(uint32_t code, unsigned version, const PackFieldDef* schema, const void* data) {
    CMapWriter writer(1, 0);
    writer.WriteChunk(code, version, schema, data);
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    return FuzzBytes(bytes.begin(), bytes.end());
}

void AddSeeds(CFuzzSeeds& seeds) {
    PackMapAreaBoxV0 box = {{0, 0, 0}, {1, 1, 1}};
    const PackMapAreasV0 areas0 = {1, &box};
    seeds.Add(File(MAP_CHUNK_AREA, 0, PACK_MAP_AREAS_V0, &areas0));
    float points[3][3] = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}};
    PackMapAreaV4 area = {};
    area.flags = 1;
    area.polygon = {3, points, 10};
    const PackMapAreasV4 areas = {1, &area, 0, nullptr};
    for (unsigned version = 1; version < 4; ++version)
        seeds.Add(File(MAP_CHUNK_AREA, version, PACK_MAP_AREAS_V4, &areas));

    static float heights[2 * TRN_CHUNK_HEIGHTS];
    for (unsigned i = 0; i < 2 * TRN_CHUNK_HEIGHTS; ++i)
        heights[i] = static_cast<float>(i % 97);
    PackMapTerrainMaterialV14 material = {u"m.mat", 1, 0, nullptr, 0, nullptr};
    PackMapTerrainChunkMaterialV10 chunk10 = {3, material, material, nullptr};
    PackMapTerrainChunkMaterialV11 chunk11 = {{1, 2, 3}, material, material, nullptr};
    PackMapTerrainMaterialsV10 materials10 = {nullptr, 0, nullptr, 0, nullptr, 1, &chunk10};
    PackMapTerrainMaterialsV11 materials11 = {nullptr, 0, nullptr, 0, nullptr, 1, &chunk11};
    const PackMapTerrainV10 trn10 = {{64, 32}, 0, 2 * 1024, heights, 0, nullptr, 0, nullptr, &materials10};
    seeds.Add(File(MAP_CHUNK_TRN, 10, PACK_MAP_TERRAIN_V10, &trn10));
    const PackMapTerrainV11 trn11 = {{64, 32}, 0, 2 * 1024, heights, 0, nullptr, 0, nullptr, &materials11};
    seeds.Add(File(MAP_CHUNK_TRN, 11, PACK_MAP_TERRAIN_V11, &trn11));
    const PackMapTerrainV11 trn12 = {{64, 32}, 0, 2 * TRN_CHUNK_HEIGHTS, heights, 0, nullptr, 0, nullptr, &materials11};
    seeds.Add(File(MAP_CHUNK_TRN, 12, PACK_MAP_TERRAIN_V11, &trn12));

    PackMapDecalV2 decal2 = {{1, 2}, {3, 4}, {0.1f, 0.2f, 0.3f}, 3, points};
    const PackMapDecals<PackMapDecalV2> decals2 = {1, &decal2};
    seeds.Add(File(MAP_CHUNK_DCAL, 2, PACK_MAP_DECALS_V2, &decals2));
    PackMapDecalV7 decal7 = {{1, 2}, {1, 2}, {3, 4}, {3, 4}, 1, {0.1f, 0.2f, 0.3f}, 3, points, 9};
    const PackMapDecals<PackMapDecalV7> decals7 = {1, &decal7};
    seeds.Add(File(MAP_CHUNK_DCAL, 7, PACK_MAP_DECALS_V7, &decals7));
    uint8_t bytes[4] = {1, 2, 3, 4};
    PackMapCubeMapSampleV0 sample = {{1, 2, 3}, 4, 4, bytes};
    const PackMapCubeMaps<PackMapCubeMapSampleV0> cube = {1, &sample};
    seeds.Add(File(MAP_CHUNK_CUBE, 0, PACK_MAP_CUBE_MAPS_V0, &cube));
    PackMapShoreChainV2 chain = {3, points};
    const PackMapShores<PackMapShoreChainV2> shores = {1, &chain};
    seeds.Add(File(MAP_CHUNK_SHOR, 2, PACK_MAP_SHORES_V2, &shores));
    PackMapNavMeshChunk navChunk = {4, bytes};
    const PackMapNavMesh nav = {1, &navChunk};
    seeds.Add(File(MAP_CHUNK_NVMS, 0, PACK_MAP_NAV_MESH_V0, &nav));
}

template <class T>
const T* Lock(IPackFile* pack, uint32_t code, unsigned version) {
    return static_cast<const T*>(MapLockChunk(pack, code, version, sizeof(T)));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked(AddSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x1000000 || !PackFileGetType(static_cast<uint32_t>(size), data))
        return 0;
    IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(size), data);
    if (!pack)
        return 0;
    MapPrepareChunks(pack, 1, u"fuzz.map");
    float sum = 0;
    if (const auto* areas = Lock<PackMapAreasV4>(pack, MAP_CHUNK_AREA, MAP_AREA_VERSION)) {
        for (uint32_t i = 0; i < areas->areaCount; ++i)
            for (uint32_t p = 0; p < areas->areas[i].polygon.pointCount; ++p)
                sum += areas->areas[i].polygon.points[p][0] + static_cast<float>(areas->areas[i].flags);
        pack->UnlockChunk(MAP_CHUNK_AREA);
    }
    if (const auto* trn = Lock<PackMapTerrainV14>(pack, MAP_CHUNK_TRN, MAP_TRN_VERSION)) {
        for (uint32_t i = 0; i < trn->heightMapCount; ++i)
            sum += trn->heightMapArray[i];
        if (trn->materials)
            for (uint32_t i = 0; i < trn->materials->materialCount; ++i)
                sum += trn->materials->materials[i].tiling[2];
        pack->UnlockChunk(MAP_CHUNK_TRN);
    }
    if (const auto* decals = Lock<PackMapDecals<PackMapDecalV9>>(pack, MAP_CHUNK_DCAL, MAP_DCAL_VERSION)) {
        for (uint32_t i = 0; i < decals->decalCount; ++i)
            for (uint32_t v = 0; v < decals->decals[i].vertexCount; ++v)
                sum += decals->decals[i].vertices[v].normal[2] + decals->decals[i].vertices[v].position[0];
        pack->UnlockChunk(MAP_CHUNK_DCAL);
    }
    if (const auto* mesh = Lock<PackMapNavMesh>(pack, MAP_CHUNK_NVMS, MAP_NVMS_VERSION)) {
        for (uint32_t i = 0; i < mesh->chunkCount; ++i)
            for (uint32_t b = 0; b < mesh->chunkArray[i].queryMediatorMoppDataCount; ++b)
                sum += mesh->chunkArray[i].queryMediatorMoppData[b];
        pack->UnlockChunk(MAP_CHUNK_NVMS);
    }
    s_sink = sum;
    pack->Release();
    return 0;
}
