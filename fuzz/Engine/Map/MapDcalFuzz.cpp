// Arbitrary map files through the decal module: the 'dcal' chunk at any
// version, upgraded as the loader does, imported once as the map lies and
// once turned a quarter round into a manager that reads every name,
// constant and prop id it is handed and asks the module to project each
// decal; then the reset, a rectangle removal and a frame. Damaged decals
// are left out, never asserted on.

#include <cstddef>
#include <bit>
#include <cstdint>

#include "Engine/Map/Decal/MapDecalModule.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "fuzz/Engine/Map/MapFuzzPack.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Engine/Map/Decal/DecalTestChunk.h"

namespace {

volatile uint32_t s_sink;
MapDecalCallbacks s_callbacks;
uint64_t s_nextId;
int s_manager;

void SinkPoints(void*, const float* points, unsigned count) {
    for (unsigned i = 0; i < 3 * count; ++i)
        s_sink = s_sink + static_cast<uint32_t>(points[i]);
}

MapHooks FuzzHooks() {
    MapHooks hooks = {};
    hooks.decalManagerCreate = [](const MapDecalCallbacks& callbacks, uint32_t) -> void* {
        s_callbacks = callbacks;
        return &s_manager;
    };
    hooks.decalAdd = [](void*, const MapDecalDesc& decal) {
        uint32_t sum = decal.materialKey + decal.flags + decal.hidden;
        for (const char16_t* c = decal.materialName; *c; ++c)
            sum += *c;
        for (unsigned t = 0; t < decal.textureCount; ++t)
            for (const char16_t* c = decal.textureNames[t]; *c; ++c)
                sum += *c;
        for (unsigned i = 0; i < decal.constantCount; ++i)
            sum += decal.constantTokens[i] + std::bit_cast<uint32_t>(decal.constantValues[i][3]);  // any float the file holds
        for (unsigned i = 0; i < decal.propCount; ++i)
            sum += static_cast<uint32_t>(decal.propIds[i]);
        s_sink = sum;
        const MapDecalProjection projection = {&s_manager, {decal.position[0], decal.position[1]}, decal.extents[0],
                                               decal.propIds, decal.propCount, decal.flags, &SinkPoints, nullptr};
        s_sink = s_sink + s_callbacks.project(s_callbacks.context, projection) +
                 s_callbacks.propsReady(s_callbacks.context, decal.propIds, decal.propCount);
        return s_nextId++;
    };
    hooks.decalQueryInRect = [](void*, const float*, void (*found)(void*, uint64_t), void* context) {
        for (uint64_t id = 1; id < s_nextId; id += 2)
            found(context, id);
    };
    return hooks;
}

void Run(const Matrix43& placement, IPackFile* pack) {
    CMap map(u"fuzz", placement, 1, 0);
    s_nextId = 1;
    CDecalModule module(&map);
    module.Import(pack);
    module.Reset();
    const float rect[4] = {-1e4f, -1e4f, 1e4f, 1e4f};
    module.RemoveInRect(rect);
    module.Update(0.5f, {0, 0, 0}, 6144);
    s_sink = s_sink + module.GetDecalCount();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(decaltestchunk::WriteDecalMap());
        seeds.Add(decaltestchunk::WriteOldDecalMap());
        seeds.Add(decaltestchunk::WriteV7DecalMap());
    });
    static const MapHooks hooks = FuzzHooks();
    MapHooksSet(&hooks);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MapFuzzRunPlacements(data, size, Run);
    return 0;
}
