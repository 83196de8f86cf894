// Arbitrary map files through the light module: the 'lght' chunk at any
// version, upgraded as the loader does, imported once as the map lies and
// once turned a quarter round, then frames that move the view target across
// the lights and back so that they enter, fade, leave and finish, and a
// change of graphics context while some are on, into render hooks that
// check every portal index against its vertices. Damaged records are left
// out, never asserted on.

#include <cstddef>
#include <cstdint>

#include "Engine/Map/Light/LightModule.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "fuzz/Engine/Map/MapFuzzPack.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Engine/Map/Light/LightTestChunk.h"

namespace {

volatile float s_sink;
uintptr_t s_handle;

MapHooks FuzzRenderHooks() {
    MapHooks hooks = {};
    hooks.lightCreate = [](unsigned) -> void* { return reinterpret_cast<void*>(++s_handle); };
    hooks.lightVolumeCreate = []() -> void* { return reinterpret_cast<void*>(++s_handle); };
    hooks.lightTextureLoad = [](const char16_t*, uint32_t) -> void* { return reinterpret_cast<void*>(++s_handle); };
    hooks.lightTextureSolid = [](uint32_t) -> void* { return reinterpret_cast<void*>(++s_handle); };
    hooks.lightPortalModelCreate = [](const MapLightPortalVertex*, unsigned vertexCount, const uint16_t* indices,
                                      unsigned indexCount) -> void* {
        for (unsigned i = 0; i < indexCount; ++i)
            if (indices[i] >= vertexCount)
                __builtin_trap();
        return reinterpret_cast<void*>(++s_handle);
    };
    hooks.lightRelease = [](void*) {};
    return hooks;
}

void Run(const Matrix43& placement, IPackFile* pack) {
    CMap map(u"fuzz", placement, 1, 0);
    CLightModule module(&map);
    module.Import(pack);
    module.Broadcast(1);
    float sum = 0;
    const Coord3f targets[] = {{0, 0, 0}, {40000, 0, 0}, {0, 0, 0}, {40000, 0, 0}};
    for (const Coord3f& target : targets)
        for (int frame = 0; frame < 3; ++frame) {
            module.Update(target, 0.5f, frame / 2.0f);
            sum += static_cast<float>(module.GetActiveCount() + module.GetLeavingLights().Count());
        }
    // A new graphics context: lights that are on make their render objects again.
    module.Broadcast(2);
    module.Update(targets[0], 0.5f, 0.5f);
    module.ReapplyParams();
    for (LiInt* light = module.GetNextLight(nullptr); light; light = module.GetNextLight(light)) {
        BpRect bounds;
        light->GetBounds(&bounds);
        sum += bounds.x1 - bounds.x0;
    }
    s_sink = sum;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(lighttestchunk::WriteLightMap());
        seeds.Add(lighttestchunk::WriteOldLightMap());
    });
    static const MapHooks hooks = FuzzRenderHooks();
    MapHooksSet(&hooks);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MapFuzzRunPlacements(data, size, Run);
    return 0;
}
