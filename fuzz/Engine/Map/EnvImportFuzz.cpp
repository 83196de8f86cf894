#include <algorithm>
// Arbitrary map files whose environment chunk may be of any version: the
// chunk is brought to the current version through the upgrade chain and
// imported into an environment context, once as the map lies and once
// turned a quarter round. Seeds hold a chunk with every section and the
// oldest kept versions. Whatever the bytes, nothing may crash, assert or
// read out of bounds; a chunk that breaks the rules is refused.

#include <cstddef>
#include <cstdint>

#include "Engine/Map/Env/EnvData.h"
#include "Engine/Map/Env/EnvImport.h"
#include "Engine/Map/Env/EnvTargets.h"
#include "fuzz/Engine/Map/MapFuzzPack.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Engine/Map/Env/EnvTestChunk.h"

namespace {

volatile float s_sink;

void AddSeeds(CFuzzSeeds& seeds) {
    const envtest::EnvTestChunk chunk;
    seeds.Add(chunk.File());
    for (const unsigned version : {64u, 65u, 66u, 68u, 70u, 71u, 74u})
        seeds.Add(envtest::OldEnvFile(version));
}

float Walk(const EnvContext& context) {
    float sum = 0;
    for (unsigned i = 0; i < context.EnvironmentCount(); ++i) {
        const EnvEnvironment* env = context.Environment(i);
        sum += env->Lighting(0).azimuths[0] + env->Wind(2).speed + static_cast<float>(env->SkyCards().Count());
        for (const EnvParticleFieldDesc& field : env->ParticleFields())
            sum += static_cast<float>(field.particleCount % (uint64_t{field.texColumns} * field.texRows));
        if (const CMapShape* shape = env->Shape()) {
            float weight = 0;
            if (shape->Contains(shape->GetCenter(), &weight))
                sum += weight;
        }
        if (env->Bound())
            sum += 1;
    }
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked(AddSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IPackFile* pack = MapFuzzOpenPack(data, size, 0x400000, 1);
    if (!pack)
        return 0;
    Matrix43 turned;
    turned.SetIdentity();
    turned.m[0][0] = turned.m[1][1] = 0;
    turned.m[0][1] = -1;
    turned.m[1][0] = 1;
    float sum = 0;
    for (const bool rotate : {false, true}) {
        Matrix43 orientation;
        orientation.SetIdentity();
        EnvContext context;
        EnvImportData(&context, pack, rotate ? turned : orientation);
        sum += Walk(context);
        // A few frames at the first zones' centres, by day and by night,
        // above and under water: the blend, the sky, the render calls and
        // the spawners meet the imported values.
        const unsigned frames = std::min(context.EnvironmentCount(), 4u);
        for (unsigned i = 0; i < frames; ++i) {
            const CMapShape* shape = context.Environment(i)->Shape();
            const Coord3f at = shape ? shape->GetCenter() : Coord3f{0, 0, 0};
            context.SetTimeOfDay(i & 1 ? 0.3f : 1.0f);
            context.Update(0.1f, {at.x, at.y, i & 2 ? 50.0f : -50.0f}, {1, 0, 0}, at);
            sum += context.GetFogDistance(at.z) + context.Targets().lighting.SunDirection().x;
        }
    }
    pack->Release();
    s_sink = sum;
    return 0;
}
