// Arbitrary map files through the occlusion module: the 'octm' chunk, read
// as the loader reads it and handed to a manager that copies what it gets
// (as the graphics layer's does), and the strip, whose copy is read back.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Engine/Map/Format/MapFormatCube.h"
#include "Engine/Map/Format/MapWriter.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/Occlusion/Occlusion.h"
#include "fuzz/Engine/Map/MapFuzzPack.h"
#include "fuzz/FuzzSeeds.h"

namespace {

volatile uint32_t s_sink;
// Collects what the hooks are handed. The hooks are lambdas without captures, so they can reach it
// only as a static.
std::vector<uint8_t> s_copy;

// Each hook reads the full count of bytes it is given, so a count that runs past the chunk's data
// shows up as a bad read here. The bounds hook stores 1 or 0 for whether the first bound is below
// the third.
MapHooks MakeHooks() {
    MapHooks hooks = {};
    hooks.occlusionSetMapBounds = [](const float bounds[4]) { s_copy.push_back(bounds[0] < bounds[2]); };
    hooks.occlusionLoadPropIdMap = [](const void* bytes, uint32_t count, uint32_t format) {
        s_copy.insert(s_copy.end(), static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + count);
        s_copy.push_back(static_cast<uint8_t>(format));
    };
    hooks.occlusionLoadTome = [](const void* bytes, uint32_t count) {
        s_copy.insert(s_copy.end(), static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + count);
    };
    hooks.occlusionRefreshStatic = [] { s_copy.push_back(0xFF); };
    return hooks;
}

// A part that is left out is written as a count of 0 with a null pointer. The single reserved byte
// is present in every seed.
FuzzBytes WriteSeed(uint32_t enable, bool tome, bool propIds) {
    CMapWriter writer(1, 0);
    uint8_t tomeBytes[6] = {1, 2, 3, 4, 5, 6}, map[4] = {2, 0, 0, 0}, reserved[1] = {9};
    writer.WriteOcclusion({enable, tome ? 6u : 0u, tome ? tomeBytes : nullptr, propIds ? 4u : 0u,
                           propIds ? map : nullptr, 1, reserved});
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    return FuzzBytes(bytes.begin(), bytes.end());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // Both parts enabled, both parts with the enable value 0, then the tome alone and the prop
        // ids alone.
        seeds.Add(WriteSeed(1, true, true));
        seeds.Add(WriteSeed(0, true, true));
        seeds.Add(WriteSeed(1, true, false));
        seeds.Add(WriteSeed(1, false, true));
    });
    // Static, because MapHooksSet gets a pointer and the hooks are called long after this function
    // has returned.
    static const MapHooks hooks = MakeHooks();
    MapHooksSet(&hooks);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IPackFile* pack = MapFuzzOpenPack(data, size, 0x100000, 1);
    if (!pack)
        return 0;
    // Without this the bytes of earlier inputs would pile up, and the sum would depend on what ran
    // before.
    s_copy.clear();
    Matrix43 placement;
    placement.SetIdentity();
    CMap map(u"fuzz", placement, 1, 0);
    IMapModule* module = OcclusionCreate(&map, {}, pack);
    uint32_t sum = OcclusionStaticAvailable();
    OcclusionDestroy(module);
    IPackFile* stripped = PackFileCreateEmpty(MapFileType(1, 0));
    const uint32_t record[1] = {1};
    // The strip reads from the input's pack and writes to the new one, which is why the input's
    // pack is released only at the end.
    sum += OcclusionStrip(record, pack, stripped);
    // Null when the stripped pack holds no such chunk, in which case there is nothing to read
    // back.
    if (const auto* copy = static_cast<const MapOcclusionTome*>(
            MapLockChunk(stripped, MAP_CHUNK_OCTM, MAP_OCTM_VERSION, sizeof(MapOcclusionTome)))) {
        MapOcclusionTome tome;
        // Only the fixed record is copied out. Its tome pointer still leads to the chunk's own
        // bytes, so the loop below has to finish before the chunk is unlocked.
        std::memcpy(&tome, copy, sizeof(tome));
        for (uint32_t i = 0; i < tome.tomeCount; ++i)
            sum += tome.tome[i];
        stripped->UnlockChunk(MAP_CHUNK_OCTM);
    }
    stripped->Release();
    // Runs after the module is destroyed, so bytes from hooks called at any stage are counted.
    for (const uint8_t byte : s_copy)
        sum += byte;
    s_sink = sum;
    pack->Release();
    return 0;
}
