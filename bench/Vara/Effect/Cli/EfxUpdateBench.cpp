// A frame of 2,000 live effects of the mixed kinds (keyed sounds, compounds,
// spawners waiting for their interval, model effects without a model yet),
// advanced by the effect context's Update (the listeners' and frame hooks'
// rounds, the camera, the walk that may lose effects under it), against a
// plain loop over a std::vector of the same effects that only steps each:
// the floor of the same frame.

#include <benchmark/benchmark.h>

#include <vector>

#include "Core/Common/Prop.h"
#include "Core/Common/Random.h"
#include "Vara/Effect/Cli/EfxAudio.h"
#include "Vara/Effect/Cli/EfxCompound.h"
#include "Vara/Effect/Cli/EfxContext.h"
#include "Vara/Effect/Cli/EfxModel.h"

namespace {

using namespace EffectClient;

constexpr unsigned EFFECTS = 2000;

struct CFrame {
    CContext context;
    std::vector<CEffect*> plain;
    EffectAudioData audio;
    EffectCompoundData compound;
    EffectSpawnerData spawner;
    EffectModelData model;
    EffectDef defs[4];

    CFrame() {
        audio.fileScript = u"Sounds/Hum.script";
        audio.mode = EFFECT_AUDIO_MODE_KEYED;
        spawner.intervalMs = 1u << 30;
        model.file = u"Effects/Spark.model";
        const uint32_t types[] = {EFFECT_DEF_TYPE_AUDIO, EFFECT_DEF_TYPE_COMPOUND, EFFECT_DEF_TYPE_SPAWNER,
                                  EFFECT_DEF_TYPE_MODEL};
        const void* data[] = {&audio, &compound, &spawner, &model};
        for (unsigned k = 0; k < 4; ++k) {
            defs[k].type = types[k];
            defs[k].typeData = data[k];
        }
        for (unsigned i = 0; i < EFFECTS; ++i) {
            // Until stopped: every effect stays live frame after frame.
            CEffect* effect = context.CreateEffect(&defs[i % 4], -1, 0, 0, 0, 0, 1.0f, i % 7 ? 0 : i + 1);
            if (!effect)
                std::abort();
            plain.push_back(effect);
        }
    }
};

CFrame& Frame() {
    static const bool started = [] {
        if (!PropDefaultContextGet()->slots[PROP_SLOT_RANDOM])
            RandomStartup();
        return true;
    }();
    (void)started;
    static CFrame frame;
    return frame;
}

void UpdateOwn(benchmark::State& state) {
    CFrame& frame = Frame();
    for (auto _ : state)
        frame.context.Update(0.016f);
    if (frame.context.GetEffectCount() != EFFECTS)
        state.SkipWithError("an effect ended");
    state.SetItemsProcessed(state.iterations() * EFFECTS);
}

void UpdatePlain(benchmark::State& state) {
    CFrame& frame = Frame();
    const Coord3f camera{0.0f, 0.0f, 0.0f};
    for (auto _ : state) {
        bool ended = false;
        for (CEffect* effect : frame.plain)
            ended |= effect->FrameStep(0.016f, camera);
        benchmark::DoNotOptimize(ended);
    }
    state.SetItemsProcessed(state.iterations() * EFFECTS);
}

}  // namespace

BENCHMARK(UpdateOwn)->Name("EffectUpdate/VsPlainWalk/Vl");
BENCHMARK(UpdatePlain)->Name("EffectUpdate/VsPlainWalk/Peer");
