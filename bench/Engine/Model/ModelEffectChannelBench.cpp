// The animated effect channels of one animate pass: a model with 4 clouds
// of 8 emitters, 2 lightning systems of 4 bolts and 2 streaks of 8 anchors,
// every channel sampled, handed on through the effect port with the
// conversions the emitters need (rate to period, age scale clamped). The
// peer is a plain loop over the same accumulators making the same calls:
// the floor of the work. Items are effect members.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Model/ModelAnimSampleState.h"
#include "Engine/Model/ModelEffectInt.h"
#include "Engine/Model/ModelInt.h"
#include "bench/Support/BenchPlatform.h"
#include "tests/Engine/Model/ModelQuietEffectPort.h"

namespace {

// Builds one model with its effect members and sample state, then times two ways of turning the
// same accumulators into port calls. One benchmark goes through ModelEffectApplyChannels and the
// installed port; the other reads the accumulators itself and calls the sink directly. Both share
// the world made by World(), so they see identical inputs, and set-up stays outside the timed
// loops. The accumulators are filled once and must stay filled, because the direct loop depends on
// each emitter channel having a weight.
constexpr uint32_t CHANNEL_CLOUDS = 4, CHANNEL_EMITTERS = 8;
constexpr uint32_t CHANNEL_SYSTEMS = 2, CHANNEL_BOLTS = 4;
constexpr uint32_t CHANNEL_STREAKS = 2, CHANNEL_ANCHORS = 8;
// 4 * 8 emitters + 2 * 4 bolts + 2 * 8 anchors = 56 members, the item count of one pass on either
// side.
constexpr uint32_t CHANNEL_MEMBERS =
    CHANNEL_CLOUDS * CHANNEL_EMITTERS + CHANNEL_SYSTEMS * CHANNEL_BOLTS + CHANNEL_STREAKS * CHANNEL_ANCHORS;

// Counts what it is handed, so that nothing is optimised away.
class CChannelSink final : public CModelQuietEffectPort {
public:
    void CloudSetEmitterChannels(ModelFxCloud*, uint32_t, uint32_t mask, const float values[10]) override {
        // Channels 0 and 6 are the two that the direct loop converts, so summing them keeps both
        // conversions alive.
        m_sum += mask + values[0] + values[6];
    }
    void StreakSetAnchorChannels(ModelFxStreak*, uint32_t, uint32_t mask, const float values[8]) override {
        m_sum += mask + values[7];
    }
    void BoltSetChannels(ModelFxBolt*, uint32_t mask, const float values[27]) override { m_sum += mask + values[26]; }
    double m_sum = 0.0;
};

// Handles the sink never reads through.
template <class T>
T* ChannelHandle(uintptr_t n) {
    // Index 0 gives 16 and index 1 gives 32, so no handle is null and each is a multiple of 16.
    // They point at no object and must not be dereferenced.
    return reinterpret_cast<T*>(n * 16 + 16);
}

struct ChannelWorld {
    ChannelWorld() {
        BenchPlatformStartup();
        BenchStartOnce<ModelStartup>();
        ModelSetEffectPort(&sink);
        model = MemNew<CModel>(MemCategoryGetModelProgrammer(), ModelMemCategoriesDefault(), uint8_t{1});
        model->AddRef();
        // The effect lists are filled by hand, with no model file behind them, and before the
        // sample set-up below is given the model.
        CModelEffectComponent* effects = ModelEffectGet(model);
        for (uint32_t c = 0; c < CHANNEL_CLOUDS; ++c) {
            ModelCloud& cloud = effects->m_clouds.New();
            cloud.object = ChannelHandle<ModelFxCloud>(c);
            for (uint32_t e = 0; e < CHANNEL_EMITTERS; ++e)
                cloud.emitters.Add({e + 1, -1, e, {}});
        }
        for (uint32_t s = 0; s < CHANNEL_SYSTEMS; ++s) {
            ModelLightningSystem& system = effects->m_lightning.New();
            for (uint32_t b = 0; b < CHANNEL_BOLTS; ++b)
                system.bolts.Add({b + 1, -1, ChannelHandle<ModelFxBolt>(b), nullptr});
        }
        for (uint32_t s = 0; s < CHANNEL_STREAKS; ++s) {
            ModelStreak& streak = effects->m_streaks.New();
            streak.object = ChannelHandle<ModelFxStreak>(s);
            for (uint32_t a = 0; a < CHANNEL_ANCHORS; ++a) {
                streak.anchors.Add({a + 1, -1, a + 1, -1, nullptr});
                streak.anchors.Top().slot = static_cast<int32_t>(a);
            }
        }
        setup.layerCount = 1;
        setup.boneCount = 1;
        setup.sampleBoneCount = 1;
        ModelEffectSampleSetup(model, &setup, &bones);
        // The 16 spare bytes leave room to round the start of the block up to a 16-byte boundary.
        block.resize(state.Setup(setup) + 16);
        // Rounding up skips at most 15 bytes, so the size passed still fits: an address of 1000
        // becomes 1015 & ~15 = 1008, skipping 8. The vector must not be resized after this, since
        // the state was built on a pointer into it.
        state.Build(block.size() - 16,
                    reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(block.data()) + 15) & ~uintptr_t{15}));
        // The step is added before each use, so the first value is 0.75 and every later one is
        // larger: all inputs are positive and distinct.
        float v = 0.5f;
        for (uint32_t c = 0; c < CHANNEL_CLOUDS; ++c)
            for (uint32_t e = 0; e < CHANNEL_EMITTERS; ++e)
                for (uint32_t k = 0; k < 10; ++k)
                    state.FindEmitterAt(c, e)->Accumulate(k, v += 0.25f, 0.5f);
        for (uint32_t s = 0; s < CHANNEL_SYSTEMS; ++s)
            for (uint32_t b = 0; b < CHANNEL_BOLTS; ++b)
                for (uint32_t k = 0; k < 27; ++k)
                    state.FindBoltAt(s, b)->Accumulate(k, v += 0.25f, 0.5f);
        for (uint32_t s = 0; s < CHANNEL_STREAKS; ++s)
            for (uint32_t a = 0; a < CHANNEL_ANCHORS; ++a)
                for (uint32_t k = 0; k < 8; ++k)
                    state.FindAnchorAt(s, a)->Accumulate(k, v += 0.25f, 0.5f);
        model->m_flags &= ~MODEL_FLAG_RESET_EFFECTS;
    }
    // At the program's exit: the sample state is taken down as its owner
    // must before it goes.
    ~ChannelWorld() { state.Destroy(); }
    CChannelSink sink;
    CModel* model;
    ModelAnimSampleSetup setup{};
    ModelEffectSampleBones bones;
    CAnimSampleStateControl state;
    // Declared after the state, so it is destroyed before it. That is why the destructor body
    // calls Destroy while this memory still exists.
    std::vector<uint8_t> block;
};

ChannelWorld& World() {
    // Built on the first call, by whichever benchmark runs first, and kept until the program
    // exits.
    static ChannelWorld world;
    return world;
}

void BM_EffectChannels_Vl(benchmark::State& state) {
    ChannelWorld& w = World();
    ModelSetEffectPort(&w.sink);  // other pairs of the program set their own
    for (auto _ : state)
        ModelEffectApplyChannels(w.model, &w.state);
    benchmark::DoNotOptimize(w.sink.m_sum);
    // Written as a negation so that a NaN sum is reported too, as well as a sum still at zero.
    if (!(w.sink.m_sum > 0.0))
        state.SkipWithError("no channel reached the port");
    // Uninstalls the sink so that later benchmarks do not send to it. The direct loop needs no
    // port.
    ModelSetEffectPort(nullptr);
    state.SetItemsProcessed(state.iterations() * CHANNEL_MEMBERS);
}

// Each accumulator's channels divided out where their weight is positive,
// the two emitter conversions, one call per member.
template <uint32_t N>
uint32_t ChannelPlain(const TAnimAccumulator<N>& a, float* values) {
    // One bit per channel, so N may not exceed 32; the largest used here is 27. A channel without
    // positive weight leaves both its bit and its entry in values untouched, so the caller must
    // not rely on that entry.
    uint32_t mask = 0;
    for (uint32_t c = 0; c < N; ++c)
        if (a.weights[c] > 0.0f) {
            values[c] = a.values[c] / a.weights[c];
            mask |= 1u << c;
        }
    return mask;
}

void BM_EffectChannels_Peer(benchmark::State& state) {
    ChannelWorld& w = World();
    CChannelSink& sink = w.sink;
    CAnimSampleStateControl& s = w.state;
    for (auto _ : state) {
        for (uint32_t c = 0; c < CHANNEL_CLOUDS; ++c)
            for (uint32_t e = 0; e < CHANNEL_EMITTERS; ++e) {
                float values[10];
                const uint32_t mask = ChannelPlain(*s.FindEmitterAt(c, e), values);
                // A rate of 4 becomes a period of 0.25. Zero or a negative rate takes the huge
                // period instead of dividing by zero.
                values[6] = values[6] > 0.0f ? 1.0f / values[6] : 1e38f;
                // The lower bound is applied first, then the upper: -2 becomes 0 and 75 becomes
                // 60.
                values[0] = std::fmin(std::fmax(values[0], 0.0f), 60.0f);
                sink.CloudSetEmitterChannels(ChannelHandle<ModelFxCloud>(c), e, mask, values);
            }
        for (uint32_t l = 0; l < CHANNEL_SYSTEMS; ++l)
            for (uint32_t b = 0; b < CHANNEL_BOLTS; ++b) {
                float values[27];
                // Arguments are fully evaluated before the call is entered, so values is filled by
                // the time the sink reads it.
                sink.BoltSetChannels(ChannelHandle<ModelFxBolt>(b), ChannelPlain(*s.FindBoltAt(l, b), values), values);
            }
        for (uint32_t k = 0; k < CHANNEL_STREAKS; ++k)
            for (uint32_t a = 0; a < CHANNEL_ANCHORS; ++a) {
                float values[8];
                sink.StreakSetAnchorChannels(ChannelHandle<ModelFxStreak>(k), a,
                                             ChannelPlain(*s.FindAnchorAt(k, a), values), values);
            }
    }
    benchmark::DoNotOptimize(sink.m_sum);
    // Counts the same 56 members per pass as the other benchmark, so the two item rates compare
    // directly.
    state.SetItemsProcessed(state.iterations() * CHANNEL_MEMBERS);
}

}  // namespace

BENCHMARK(BM_EffectChannels_Vl)->Name("BM_EffectChannels/Vl");
BENCHMARK(BM_EffectChannels_Peer)->Name("BM_EffectChannels/Peer");
