// Arbitrary map files through the zone module: the 'zon2' chunk (every
// version, upgraded as the loader does), its definitions, zones and pages,
// then the placement of every chunk of the first zones and two frames of
// population. Damaged records are dropped, never asserted on.

#include <cstddef>
#include <cstdint>

#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapParams.h"
#include "Engine/Map/MapPrefs.h"
#include "Engine/Map/Zones/ZnContext.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Engine/Map/Zones/ZnTestSupport.h"

namespace {

// Builds three small zone maps as seeds and runs any input through map creation, zone loading,
// chunk placement and two map updates. An input has to pass the size cap, the file type check and
// pack creation before a map is made. The chunks are then prepared, the parameter module is loaded
// and set, and the zone module follows. Either load may give null, in which case that module is
// left out and the run still reaches the release and destruction at the end.
FuzzBytes Seed(bool encode, bool collide, bool pages) {
    zntest::ZoneChunk chunk;
    zntest::LayerDesc& grass = chunk.defs[0].layers[0];
    grass.tiling = 4;
    grass.models = {u"a.tmdl2", u"b.tmdl2"};
    grass.probabilities = {0.5f, 0.5f};
    grass.modelFlags = {0x4 | 0x10, 0x2000 | 0x10};
    zntest::LayerDesc single;
    single.subModel = u"c.tmdl2";
    single.modelFlags = {0x20 | 0x800};
    chunk.defs[0].layers.push_back(single);
    if (pages)
        chunk.defs[0].pages.push_back({1, 0, 3, std::vector<uint8_t>(1024, zntest::Byte(0, 1, true)), {}});
    zntest::ZoneDesc zone;
    // The rectangle runs from 20 to 70 and from 10 to 40, so it holds 50 by 30 bytes.
    zone.rect[0] = 20, zone.rect[1] = 10, zone.rect[2] = 70, zone.rect[3] = 40;
    zone.encode = encode;
    zone.bytes.assign(50 * 30, 0);
    // With 32 cells to a chunk side, x from 20 to 69 touches columns 0 to 2 and y from 10 to 39
    // touches rows 0 and 1.
    unsigned used[2][3] = {};
    for (size_t i = 0; i < zone.bytes.size(); i += 3) {
        zone.bytes[i] = i % 2 ? zntest::Byte(0, i % 4 / 2, true) : zntest::Byte(1, 0, false);
        // The bytes lie row by row, 50 to a row: index 51 is x 21, y 11 and counts for chunk 0, 0.
        const uint32_t x = 20 + static_cast<uint32_t>(i % 50), y = 10 + static_cast<uint32_t>(i / 50);
        ++used[y / 32][x / 32];
    }
    if (collide) {
        // One ground record a non-empty byte, chunk by chunk.
        uint16_t cursor = 0;
        for (uint32_t cy = 0; cy < 2; ++cy)
            for (uint32_t cx = 0; cx < 3; ++cx) {
                // Each offset is the sum of the counts before it. The first chunk has 88 filled
                // bytes, so the offsets begin 0, 88; the total of 500 fits 16 bits.
                zone.offsets.push_back(cursor);
                cursor = static_cast<uint16_t>(cursor + used[cy][cx]);
            }
        zone.collide.assign(cursor, {0.1f, -0.2f, -30.0f});
    }
    chunk.zones = {zone};
    return zntest::WriteZoneMap(&chunk);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The map's destruction unloads its modules through the registry.
    MapRegisterModules(nullptr, 0);
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(Seed(false, false, false));
        seeds.Add(Seed(true, false, true));
        seeds.Add(Seed(false, true, false));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x40000)
        return 0;
    if (!PackFileGetType(static_cast<uint32_t>(size), data))
        return 0;
    IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(size), data);
    if (!pack)
        return 0;
    MapPrepareChunks(pack, 1, u"fuzz.map");
    Matrix43 placement;
    placement.SetIdentity();
    CMap* map = MapCreate(u"fuzz.map", placement, 1, 0);
    map->SetModuleCount(MAP_MODULE_AREA);
    const MapModuleLoadArgs args = {{MAP_DEFAULT_DIMS, MAP_DEFAULT_DIMS}, {}, 0};
    if (IMapModule* params = MapParamsLoad(map, args, pack))
        map->SetModule(MAP_MODULE_PARAMS, params);
    if (IMapModule* module = ZoneModuleLoad(map, args, pack)) {
        auto* zones = static_cast<MapZoneContext*>(module);
        map->SetModule(MAP_MODULE_ZONE, zones);
        // The chunks of the first zones, as the placement query walks them.
        TArray<MapZonePlacement> out;
        // The limit of 64 is shared by all zones. A first zone 8 chunks wide and 10 high uses it
        // up after eight rows, and no later zone is placed.
        unsigned chunks = 0;
        for (const MapZone* zone = zones->NextZone(nullptr); zone && chunks < 64; zone = zones->NextZone(zone)) {
            const MapZoneRect& c = zone->ChunkRect();
            for (uint32_t y = c.y0; y < c.y1 && chunks < 64; ++y)
                for (uint32_t x = c.x0; x < c.x1 && chunks < 64; ++x, ++chunks) {
                    TArray<MapZoneLayerSetup> setups;
                    MapZonePlaceChunk(*zone, x, y, MapZonePlaceContextFromMap(map, true), zones->Data(), 2, &setups,
                                      &out);
                }
        }
        const MapRect rect = map->GetMapRectLocal();
        // Each edge is halved before the sum, so two very large edges do not overflow on the way
        // to their midpoint.
        const float x = rect.x0 / 2 + rect.x1 / 2, y = rect.y0 / 2 + rect.y1 / 2;
        map->SetDensity(4);
        for (int frame = 0; frame < 2; ++frame)
            map->Update(0.033f, {x, y, 0}, {x + 1, y, 0}, {0, 0, -1});
    }
    pack->Release();
    MapDestroy(map);
    return 0;
}
