// Arbitrary map files through the prop module: the 'prp2' chunk at any
// version, upgraded as the loader does, imported once as the map lies and
// once turned a quarter round, then frames that move the focus across the
// props and away so that they activate, fade, leave and pool; every source
// id of an instance prop is asked for (unpacking it), rectangles are
// queried, and the chunk is stripped with merging into a new pack that is
// imported again. Damaged records are left out, never asserted on.

#include <cstddef>
#include <cstdint>

#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/Prop/PropContext.h"
#include "fuzz/Engine/Map/MapFuzzPack.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Engine/Map/Prop/PropTestChunk.h"

namespace {

volatile float s_sink;
unsigned s_live = 0;

void InstallModels() {
    static MapHooks hooks = [] {
        MapHooks h = {};
        h.propModelCreate = [](const MapPropModelDesc&) -> void* {
            ++s_live;
            return &s_live;
        };
        h.propModelRelease = [](void*) { --s_live; };
        h.propModelFarDistance = [](void*) { return 3000.0f; };
        return h;
    }();
    MapHooksSet(&hooks);
}

float Run(const Matrix43& placement, IPackFile* pack) {
    CMap map(u"fuzz", placement, 1, 0);
    MapPropContext context(&map);
    if (!context.Import(pack))
        context.CreateEmptyBroadphase();
    const MapRect world = {-20000, -20000, 20000, 20000};
    float sum = 0;
    const Coord3f foci[] = {{0, 0, 0}, {1000, 1000, 0}, {30000, 0, 0}, {0, 0, 0}};
    for (const Coord3f& focus : foci)
        for (int frame = 0; frame < 3; ++frame) {
            context.Update(0.4f, focus, world, 6000, 0);
            sum += static_cast<float>(context.GetVisibleProps().Count() + context.GetPooledCount());
        }
    TArray<uint64_t> sources;
    for (PrProp* prop = context.GetNextProp(nullptr); prop; prop = context.GetNextProp(prop))
        if (auto* instance = dynamic_cast<PrPropInstance*>(prop))
            for (unsigned i = 0; i + 1 < instance->GetCopyCount(); ++i)
                sources.Add(instance->GetCopyGuid(i));
    for (const uint64_t guid : sources)
        if (PrProp* prop = context.FindProp(guid))
            sum += prop->GetPosition().x;
    TArray<PrProp*> found;
    context.QueryRect({-5000, -5000, 5000, 5000}, &found);
    sum += static_cast<float>(found.Count());
    context.SetShown(false);
    context.CycleFadeMode();
    context.ReplayAnimations();
    context.Update(0.4f, {10, 10, 0}, world, 8000, 1);
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(proptestchunk::WritePropMap());
        seeds.Add(proptestchunk::WriteOldPropMap());
        seeds.Add(proptestchunk::WriteOldestPropMap(5));
        seeds.Add(proptestchunk::WriteOldestPropMap(11));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IPackFile* pack = MapFuzzOpenPack(data, size, 0x100000, 1);
    if (!pack)
        return 0;
    InstallModels();
    Matrix43 placement;
    placement.SetIdentity();
    float sum = Run(placement, pack);
    placement.m[0][0] = placement.m[1][1] = 0;
    placement.m[0][1] = -1;
    placement.m[1][0] = 1;
    sum += Run(placement, pack);
    IPackFile* stripped = PackFileCreateEmpty(MapFileType(1, 0));
    MapParam params = {{-20000, -20000, 20000, 20000}, 0, {}};
    stripped->WriteChunk(MAP_CHUNK_PARM, 0, MAP_PARAM_V0, &params);
    TDictionary<uint64_t, uint64_t> remap;
    MapStripState state = {1, nullptr, &remap, MAP_STRIP_MERGE_BUCKETS};
    if (PropStripChunkState(state, pack, stripped)) {
        placement.SetIdentity();
        sum += Run(placement, stripped);
    }
    stripped->Release();
    pack->Release();
    if (s_live)
        __builtin_trap();  // a model outlived its context
    s_sink = sum;
    return 0;
}
