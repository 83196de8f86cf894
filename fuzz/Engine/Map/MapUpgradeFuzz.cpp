// Arbitrary map files whose area, terrain, decal, cube-map, shore,
// navigation-mesh, collision, physics, shadow, zone, light and terrain image chunks may be stored at old versions: the chunks are brought to their current versions through the
// upgrade chain, then read whole. Seeds hold each old version. Whatever the
// bytes, nothing may crash, assert or read out of bounds; an upgrade that
// cannot make sense of its chunk drops it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Engine/Map/Format/MapFormatAudioRivers.h"
#include "Engine/Map/Format/MapFormatCollide.h"
#include "Engine/Map/Format/MapFormatExtra.h"
#include "Engine/Map/Format/MapFormatLights.h"
#include "Engine/Map/Format/MapFormatProps.h"
#include "Engine/Map/Format/MapFormatOld.h"
#include "Engine/Map/Format/MapFormatTerrainImage.h"
#include "Engine/Map/Format/MapFormatZones.h"
#include "Engine/Map/Format/MapWriter.h"
#include "fuzz/FuzzSeeds.h"

namespace {

// Builds one small map per old chunk layout as seeds, and for each input runs the upgrade chain
// and then walks the upgraded chunks through their current structures. Each seed pairs a params
// chunk with one chunk under test. The walk takes the chunk types one at a time: lock, follow the
// counts and pointers, unlock. What it reads is added to a running sum that ends in this volatile,
// so the compiler cannot discard the reads. Nothing is carried from one input to the next.
volatile float s_sink;

// Serialises one record as a complete map and returns its own copy of the bytes, so callers may
// pass locals. The version is stamped as given and the schema alone decides how the data is read,
// so the record's memory layout has to match the schema, not the version number.
FuzzBytes File(uint32_t code, unsigned version, const PackFieldDef* schema, const void* data) {
    CMapWriter writer(1, 0);
    // The zone upgrades place zones from the map's rectangle.
    writer.WriteParams({{0, 0, 4096, 4096}, 0, {}});
    writer.WriteChunk(code, version, schema, data);
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    return FuzzBytes(bytes.begin(), bytes.end());
}

// Records are built from the inside out, as each parent points at children that must still be
// alive when File runs. A count written next to a pointer must not exceed the array behind it,
// because the writer follows both.
void AddSeeds(CFuzzSeeds& seeds) {
    PackMapAreaBoxV0 box = {{0, 0, 0}, {1, 1, 1}};
    const PackMapAreasV0 areas0 = {1, &box};
    seeds.Add(File(MAP_CHUNK_AREA, 0, PACK_MAP_AREAS_V0, &areas0));
    float points[3][3] = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}};
    PackMapAreaV4 area = {};
    area.flags = 1;
    area.polygon = {3, points, 10};
    const PackMapAreasV4 areas = {1, &area, 0, nullptr};
    // Versions 1 to 3 are written from the same record and schema, so these three seeds differ in
    // the version stamp.
    for (unsigned version = 1; version < 4; ++version)
        seeds.Add(File(MAP_CHUNK_AREA, version, PACK_MAP_AREAS_V4, &areas));

    static float heights[2 * TRN_CHUNK_HEIGHTS];
    for (unsigned i = 0; i < 2 * TRN_CHUNK_HEIGHTS; ++i)
        heights[i] = static_cast<float>(i % 97);
    PackMapTerrainMaterialV14 material = {u"m.mat", 1, 0, nullptr, 0, nullptr};
    // The two layouts differ in their first member: a single 3 here, three separate values {1, 2,
    // 3} in the version 11 record. The rest of the record is the same.
    PackMapTerrainChunkMaterialV10 chunk10 = {3, material, material, nullptr};
    PackMapTerrainChunkMaterialV11 chunk11 = {{1, 2, 3}, material, material, nullptr};
    PackMapTerrainMaterialsV10 materials10 = {nullptr, 0, nullptr, 0, nullptr, 1, &chunk10};
    PackMapTerrainMaterialsV11 materials11 = {nullptr, 0, nullptr, 0, nullptr, 1, &chunk11};
    // A 64 by 32 terrain holds two blocks of 32 by 32, and this layout counts 1024 heights for
    // each, 2048 in all. The version 12 seed below keeps the version 11 schema but counts
    // TRN_CHUNK_HEIGHTS per block, so the height count is what changes between those two.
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
    // These four bytes are reused as raw payload by many of the records below, with lengths of 4
    // or 2 that stay within the array.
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

    uint16_t indices[3] = {0, 1, 2};
    PackMapCollideMoppV7 mopp = {4, bytes};
    PackMapCollideMeshSizeV7 size = {1.5f, 0};
    PackMapCollideMeshV7 mesh7 = {3, indices, 3, points, 0, nullptr, 1, &size};
    // The first reference points at a mesh by index, the second carries the no-mesh marker, so the
    // upgrade meets both cases in one geometry.
    PackMapCollideMeshRefV7 refs[2] = {{1, 0}, {2, MAP_COLLIDE_NO_MESH}};
    PackMapCollideGeometryV7 geometry = {{1, 1, 1}, 2, refs};
    const PackMapCollideV7 havk7 = {{0, 0, 0}, {1, 1, 1}, 1, &mesh7, 1, &mopp, 1, &geometry};
    seeds.Add(File(MAP_CHUNK_HAVK, 7, PACK_MAP_COLLIDE_V7, &havk7));
    // The 1.5 and the code bytes sit inside the mesh here, where the version 7 record keeps them
    // in separate arrays. The geometry is shared by both seeds.
    PackMapCollideMeshV8 mesh8 = {3, indices, 3, points, 0, nullptr, 1.5f, 4, bytes};
    const PackMapCollideV8 havk8 = {{0, 0, 0}, {1, 1, 1}, 1, &mesh8, 1, &geometry};
    seeds.Add(File(MAP_CHUNK_HAVK, 12, PACK_MAP_COLLIDE_V8, &havk8));
    const PackMapPhysicsV0 phys0 = {4, bytes};
    seeds.Add(File(MAP_CHUNK_PHYS, 1, PACK_MAP_PHYSICS_V0, &phys0));
    PackMapPhysicsObjectV7 object = {4, bytes, 2, bytes};
    PackMapPhysicsBlock<PackMapPhysicsObjectV7> block = {1, &object};
    const PackMapPhysics<PackMapPhysicsObjectV7> phys7 = {1, &block};
    seeds.Add(File(MAP_CHUNK_PHYS, 8, PACK_MAP_PHYSICS_V7, &phys7));
    // Value-initialised, so every count is zero and every pointer null: the upgrade gets a record
    // with nothing behind it. The physics navigation mesh below is seeded the same way.
    const PackMapShadowV0 shadow = {};
    seeds.Add(File(MAP_CHUNK_SHAD, 0, PACK_MAP_SHADOW_V0, &shadow));
    const PackMapPhysicsNavMesh physNav = {};
    seeds.Add(File(MAP_CHUNK_PNVM, 0, PACK_MAP_PHYSICS_NAV_MESH, &physNav));

    PackMapZoneModelV14 model14 = {1};
    PackMapZoneLayerV15 layer14 = {1, 1, &model14, &model14};
    PackMapZoneDef<PackMapZoneLayerV15> def14 = {5, 1, &layer14};
    PackMapZoneV14 zone14 = {{0, 0, 4, 4}};
    // The cast bridges two definition types, and the writer then follows the version 14 schema
    // rather than either type. Naming zones14 in its own initialiser is fine, since decltype does
    // not evaluate its operand.
    const PackMapZonesV14 zones14 = {1, reinterpret_cast<decltype(zones14.zoneDefArray)>(&def14), 1, &zone14};
    seeds.Add(File(MAP_CHUNK_ZON2, 14, PACK_MAP_ZONES_V14, &zones14));
    PackMapZoneModelV17 model17 = {1, {1, 2}};
    // This layer carries three pairs, while the walk over upgraded zones reads a fourth range at
    // index 3.
    PackMapZoneLayerV19<3> layer19 = {1, 1, &model17, nullptr, {{1, 1}, {2, 2}, {3, 3}}, 0.5f};
    PackMapZoneDef<PackMapZoneLayerV19<3>> def19 = {5, 1, &layer19};
    PackMapZoneV15 zone15 = {{0, 0, 4, 4}, 1};
    const PackMapZonesV19 zones19 = {1, &def19, 1, &zone15, {4, bytes}, 2};
    seeds.Add(File(MAP_CHUNK_ZON2, 19, PACK_MAP_ZONES_V19, &zones19));

    PackMapLightV1 light1 = {{1, 2, 3}, 0.5f, {1, 2, 3}, 1, 1, 10, 1};
    const PackMapLightsV1 lights1 = {1, &light1};
    seeds.Add(File(MAP_CHUNK_LGHT, 1, PACK_MAP_LIGHTS_V1, &lights1));
    PackMapLightCurveV3 curve3 = {0, 0, 0, 1, 3};
    PackMapLightEntryV3 entry3 = {1, &light1, 1, &curve3};
    const PackMapLightsV3 lights3 = {1, &entry3};
    seeds.Add(File(MAP_CHUNK_LGHT, 3, PACK_MAP_LIGHTS_V3, &lights3));
    // Same values as the version 1 light without its 0.5, which has no place in this layout.
    PackMapLightV4 light4 = {{1, 2, 3}, {1, 2, 3}, 1, 1, 10, 1};
    PackMapLightCurveV4 curve4 = {0, 0, 0, 1, 0, 1, 8};
    PackMapLightEntryV4 entry4 = {1, 1, &light4, 1, &curve4};
    PackMapLightImageV5 images[3] = {{8}, {8}, {8}};
    PackMapLightVolumeV5 volume5 = {u"v", {0, 0, 0}, {10, 10, 10}, 3, images};
    PackMapLightPortalV5 portal = {1, 2, 3, 4};
    // One entry serves both entry lists, so each is non-empty. The version 8 seed below leaves the
    // second list at zero with a null pointer to cover the empty case.
    const PackMapLightsV5 lights5 = {1, &entry4, 1, &entry4, 1, &volume5, 1, &portal};
    seeds.Add(File(MAP_CHUNK_LGHT, 5, PACK_MAP_LIGHTS_V5, &lights5));
    PackMapLightVolumeV8 volume8 = {u"v", {0, 0, 0}, {10, 10, 10}, 3, images, {20, 5, 5}};
    const PackMapLightsV8 lights8 = {1, &entry4, 0, nullptr, 1, &volume8, 1, &portal};
    seeds.Add(File(MAP_CHUNK_LGHT, 8, PACK_MAP_LIGHTS_V8, &lights8));

    PagedImageLayerV2 imageLayer = {{1, 2, 3}, {64, 64}, {32, 32}};
    PagedImagePageV2 imagePage = {0, {1, 1}, u"p", 1, 2};
    PagedImageTableDataV2 imageTable = {1, 1, &imageLayer, 1, &imagePage};
    PagedImageEmbeddedPageV2 embedded = {0, {1, 1}, 4, bytes, 2, bytes};
    PagedImageEmbeddedPagesDataV2 embeddedPages = {1, &embedded};
    const MapTerrainImgV2 image = {&imageTable, &embeddedPages};
    seeds.Add(File(MAP_CHUNK_TRNI, 2, MAP_TERRAIN_IMG_V2, &image));

    // Two points shared by the audio regions and the rivers, each of which states a count of 2.
    float regionPoints[2][3] = {{1, 2, 3}, {4, 5, 6}};
    PackMapAudioRegionV1 region1 = {1, 2, u"s", u"a", u"m", 2, regionPoints, {0, 0, 0}, {0, 0, 1}, 4, 5, 6};
    const MapAudioV0 audio0 = {u"amb", u"mus"};
    seeds.Add(File(MAP_CHUNK_AUDI, 0, MAP_AUDIO_V0, &audio0));
    const MapAudioV2 audio2 = {u"amb", u"mus", u"uw", u"muw", 1, &region1};
    seeds.Add(File(MAP_CHUNK_AUDI, 2, MAP_AUDIO_V2, &audio2));
    PackMapAudioRegionV3 region3 = {1, 2, u"s", u"a", u"m", u"sn", u"an", u"mn", 2, regionPoints, {0, 0, 0},
                                    {0, 0, 1}, 4, 5, 6};
    const MapAudioV3<PackMapAudioRegionV3> audio3 = {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", 1, &region3};
    seeds.Add(File(MAP_CHUNK_AUDI, 3, MAP_AUDIO_V3, &audio3));

    // Each old reach is a single number. The upgraded form read below holds a list of properties
    // per reach instead.
    MapRiverReachV0 reaches[2] = {{10}, {20}};
    MapRiverV0 river0 = {1, 2, regionPoints, 2, reaches};
    const PackMapRiversV0<MapRiverV0> rivers0 = {1, &river0};
    seeds.Add(File(MAP_CHUNK_RIVE, 0, PACK_MAP_RIVERS_V0, &rivers0));
    MapRiverV1 river1 = {1, u"river", 2, regionPoints, 2, reaches};
    const PackMapRiversV0<MapRiverV1> rivers1 = {1, &river1};
    seeds.Add(File(MAP_CHUNK_RIVE, 4, PACK_MAP_RIVERS_V1, &rivers1));

    PackMapPropObjV3 prop3 = {u"p", 0, nullptr, 1, {1, 2, 3}, {0, 0, 0}, 0.04f, 47789, 16384, 0};
    PackMapPropObjToolV3 tool3[2] = {{1, 0x10000000, 2, {1, 1, 1}, 9, {}}, {2, 0, 3, {}, 0, {1, 1, 1}}};
    // The same prop fills both lists, so each one has an element to convert.
    const PackMapPropV3<PackMapPropObjV3> props3 = {1, &prop3, 1, &prop3, 2, tool3};
    seeds.Add(File(MAP_CHUNK_PRP2, 3, PACK_MAP_PROP_V3, &props3));
    PackMapPropObjV11 prop11[2] = {{u"p", 0, nullptr, 1, {1, 2, 3}, {0, 0, 0}, 1, 0.5f, 0.25f, 0, 0, 1},
                                   {u"q", 0, nullptr, 2, {9, 2, 3}, {0, 0, 0}, 1, 0.5f, 0.25f, 0, 0, 2}};
    // The props end in 1 and 2, the values the two tool records begin with.
    const PackMapPropV11 props11 = {2, prop11, 0, nullptr, 2, tool3, {0, nullptr}, 3};
    seeds.Add(File(MAP_CHUNK_PRP2, 11, PACK_MAP_PROP_V11, &props11));
}

// Names the current version and the size of T when locking, then casts without a check, so T has
// to be the root structure of that version. A non-null result must be matched by an UnlockChunk
// with the same code.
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
    // The size test comes first so that the narrowing casts cannot lose bits: anything above 16
    // MiB is turned away before its size is cut to 32 bits.
    if (size > 0x1000000 || !PackFileGetType(static_cast<uint32_t>(size), data))
        return 0;
    IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(size), data);
    if (!pack)
        return 0;
    // Has to run before the first lock, since every Lock below asks for a current version while
    // the seeds are stored at old ones.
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
        // The materials block is optional, so it is tested apart from the heights.
        if (trn->materials)
            for (uint32_t i = 0; i < trn->materials->materialCount; ++i)
                sum += trn->materials->materials[i].tiling[2];
        pack->UnlockChunk(MAP_CHUNK_TRN);
    }
    // The old seeds store bare positions for their vertices, so the normals read here are not
    // taken from a vertex in the file.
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
    if (const auto* havk = Lock<PackMapCollideV14>(pack, MAP_CHUNK_HAVK, MAP_HAVK_VERSION)) {
        // Walking each byte up to the stored count, rather than sampling, makes a count that
        // outruns its data show up as a bad read.
        for (uint32_t i = 0; i < havk->collisionCount; ++i)
            for (uint32_t b = 0; b < havk->collisions[i].moppCodeData.moppDataCount; ++b)
                sum += havk->collisions[i].moppCodeData.moppData[b];
        for (uint32_t g = 0; g < havk->geometryCount; ++g)
            for (uint32_t a = 0; a < havk->geometries[g].animationCount; ++a)
                sum += static_cast<float>(havk->geometries[g].animations[a]);
        // The indices are summed as plain numbers and never used as subscripts, so a value out of
        // range does no harm in this loop.
        for (uint32_t a = 0; a < havk->animationCount; ++a)
            for (uint32_t c = 0; c < havk->animations[a].collisionIndexCount; ++c)
                sum += static_cast<float>(havk->animations[a].collisionIndices[c]);
        pack->UnlockChunk(MAP_CHUNK_HAVK);
    }
    // One count per object is enough to touch the whole object array; the payloads behind the
    // objects are not followed.
    if (const auto* phys = Lock<PackMapPhysics<PackMapPhysicsObjectV9>>(pack, MAP_CHUNK_PHYS, MAP_PHYS_VERSION)) {
        for (uint32_t b = 0; b < phys->blockCount; ++b)
            for (uint32_t o = 0; o < phys->blocks[b].objectCount; ++o)
                sum += static_cast<float>(phys->blocks[b].objects[o].sceneFileCount);
        pack->UnlockChunk(MAP_CHUNK_PHYS);
    }
    if (const auto* zones = Lock<PackMapZonesV20>(pack, MAP_CHUNK_ZON2, MAP_ZON2_VERSION)) {
        for (uint32_t d = 0; d < zones->zoneDefCount; ++d)
            for (uint32_t l = 0; l < zones->zoneDefArray[d].layerDefCount; ++l) {
                const PackMapZoneLayerV20& layer = zones->zoneDefArray[d].layerDefArray[l];
                sum += layer.hslRanges[3][1];
                for (uint32_t m = 0; m < layer.modelCount; ++m)
                    sum += layer.modelArray[m].zOffsets[1];
            }
        for (uint32_t b = 0; b < zones->broadPhase.broadphaseDataCount; ++b)
            sum += zones->broadPhase.broadphaseData[b];
        pack->UnlockChunk(MAP_CHUNK_ZON2);
    }
    // Props, their metadata and the prop volumes have separate counts, so each list is walked by
    // its own and none is assumed to match another.
    if (const auto* props = Lock<PackMapPropV15>(pack, MAP_CHUNK_PRP2, MAP_PRP2_VERSION)) {
        for (uint32_t i = 0; i < props->propCount; ++i)
            sum += props->propArray[i].lod1 + static_cast<float>(props->propArray[i].color);
        for (uint32_t i = 0; i < props->propMetaCount; ++i)
            sum += static_cast<float>(props->propMetaArray[i].parent);
        for (uint32_t i = 0; i < props->propVolumeCount; ++i)
            sum += props->propVolumeArray[i].scale;
        for (uint32_t b = 0; b < props->broadPhase.broadphaseDataCount; ++b)
            sum += props->broadPhase.broadphaseData[b];
        pack->UnlockChunk(MAP_CHUNK_PRP2);
    }
    if (const auto* audio = Lock<MapAudio>(pack, MAP_CHUNK_AUDI, MAP_AUDI_VERSION)) {
        for (uint32_t i = 0; i < audio->audioRegionCount; ++i)
            sum += static_cast<float>(audio->audioRegions[i].guid) + audio->audioRegions[i].radius;
        pack->UnlockChunk(MAP_CHUNK_AUDI);
    }
    if (const auto* rivers = Lock<PackMapRivers>(pack, MAP_CHUNK_RIVE, MAP_RIVE_VERSION)) {
        for (uint32_t r = 0; r < rivers->riverCount; ++r)
            for (uint32_t i = 0; i < rivers->rivers[r].reachCount; ++i)
                for (uint32_t p = 0; p < rivers->rivers[r].reaches[i].propertyCount; ++p)
                    sum += static_cast<float>(rivers->rivers[r].reaches[i].properties[p].val);
        pack->UnlockChunk(MAP_CHUNK_RIVE);
    }
    if (const auto* lights = Lock<PackMapLights>(pack, MAP_CHUNK_LGHT, MAP_LGHT_VERSION)) {
        for (uint32_t i = 0; i < lights->pointLightCount; ++i)
            for (uint32_t l = 0; l < lights->pointLights[i].lightCount; ++l)
                sum += lights->pointLights[i].lights[l].farDistance;
        // Flood points and images hang off each volume with independent counts, and either may be
        // zero. The last component of each element is read, which reaches towards its end.
        for (uint32_t i = 0; i < lights->volumeLightCount; ++i) {
            const PackMapVolumeLight& volume = lights->volumeLights[i];
            for (uint32_t f = 0; f < volume.floodPointCount; ++f)
                sum += volume.floodPoints[f][2];
            for (uint32_t m = 0; m < volume.imageCount; ++m)
                sum += static_cast<float>(volume.images[m].dims[1]);
        }
        for (uint32_t i = 0; i < lights->portalLightCount; ++i)
            for (uint32_t p = 0; p < lights->portalLights[i].portalDataCount; ++p)
                sum += lights->portalLights[i].portalData[p].darken;
        pack->UnlockChunk(MAP_CHUNK_LGHT);
    }
    // The table and the page data are separate optional pointers. Either may be null without the
    // other, so each has its own test.
    if (const auto* image = Lock<MapTerrainImgV3>(pack, MAP_CHUNK_TRNI, MAP_TRNI_VERSION)) {
        if (image->tableData)
            for (uint32_t i = 0; i < image->tableData->strippedPageCount; ++i)
                if (const char16_t* name = image->tableData->strippedPages[i].filename) {
                    // Copied bytewise because a name inside the pack may sit at an odd address,
                    // where reading a char16_t directly would be undefined. Only the first
                    // character is touched.
                    char16_t first;
                    std::memcpy(&first, name, sizeof(first));
                    sum += static_cast<float>(first);
                }
        if (image->pageData)
            for (uint32_t i = 0; i < image->pageData->rawPageCount; ++i)
                for (uint32_t b = 0; b < image->pageData->rawPages[i].dataCount; ++b)
                    sum += image->pageData->rawPages[i].data[b];
        pack->UnlockChunk(MAP_CHUNK_TRNI);
    }
    s_sink = sum;
    // Comes after the last unlock, because the structures walked above belong to chunks of this
    // pack.
    pack->Release();
    return 0;
}
