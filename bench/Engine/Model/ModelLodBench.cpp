// The per-frame fade of a model's level of detail: one model of 16 submodels
// (levels 0, 1 and 2 in turn) half-way through a cross-fade, its fades and
// tints worked out and handed to a render scene that keeps nothing, against
// a floor: a plain loop over the same submodel records that works out the
// same fades and tints from the same inputs (level flags, visibility groups,
// the device's metric), shows or hides each submodel and hands over each tint
// that differs from the one the render model holds, as the pass must.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Model/ModelInt.h"
#include "bench/Support/BenchPlatform.h"
#include "tests/Engine/Model/ModelQuietScenePort.h"

namespace {

constexpr uint32_t LOD_BENCH_SUBMODELS = 16;

// Watches the tint and visibility the fade sends, so that they are not
// optimised away.
class CLodBenchScene final : public CModelQuietScenePort {
public:
    void ModelSetSubmodelTint(GrModel*, uint32_t, uint64_t, uint32_t, const float value[4]) override {
        benchmark::DoNotOptimize(value[3]);
    }
    void ModelSetSubmodelVisible(GrModel*, uint32_t, bool visible) override { benchmark::DoNotOptimize(visible); }
};

CLodBenchScene s_lodBenchScene;

void BM_LodFade_Vl(benchmark::State& state) {
    BenchPlatformStartup();
    BenchStartOnce<ModelStartup>();
    ModelSetScenePort(&s_lodBenchScene);
    CModel* model = MemNew<CModel>(MemCategoryGetModelProgrammer(), ModelMemCategoriesDefault(), uint8_t{1});
    model->AddRef();
    model->m_model = reinterpret_cast<GrModel*>(&s_lodBenchScene);
    model->m_submodelCount = LOD_BENCH_SUBMODELS;
    for (uint32_t i = 0; i < LOD_BENCH_SUBMODELS; ++i) {
        model->m_submodelData.New().lod = i % 3;
        model->m_submodelGroups.Add(-1);
    }
    float flip = 0.0f;
    for (auto _ : state) {
        // Half-way through a fade from 0 to 1; the frame time moves nothing.
        model->m_looks.lodFrom = 0.0f;
        model->m_looks.lodTarget = 1.0f;
        model->m_looks.lodFadeRemaining = 0.25f + flip;
        model->m_looks.lodCurrent = 0.5f;
        flip = flip == 0.0f ? 0.01f : 0.0f;
        benchmark::DoNotOptimize(model->UpdateLodFade(0.0f));
    }
    model->m_model = nullptr;
    model->Release();
    ModelSetScenePort(nullptr);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * LOD_BENCH_SUBMODELS);
}

struct LodBenchSubmodel {
    uint32_t lod;
    uint32_t flags;
};

void BM_LodFade_Peer(benchmark::State& state) {
    std::vector<LodBenchSubmodel> submodels(LOD_BENCH_SUBMODELS);
    for (uint32_t i = 0; i < LOD_BENCH_SUBMODELS; ++i)
        submodels[i] = {i % 3, 0};
    IModelScenePort* scene = &s_lodBenchScene;
    GrModel* model = reinterpret_cast<GrModel*>(&s_lodBenchScene);
    float applied[LOD_BENCH_SUBMODELS][4] = {};
    std::vector<int32_t> groups(LOD_BENCH_SUBMODELS, -1);
    std::vector<uint8_t> shownBones(1, 1);
    float flip = 0.0f;
    for (auto _ : state) {
        const float target = 1.0f, from = 0.0f;
        float h = target + (from - target) * 2.0f * (0.25f + flip);
        flip = flip == 0.0f ? 0.01f : 0.0f;
        // The fade's per-frame inputs: the device's metric and, per
        // submodel, its level flags and visibility group.
        const float floorLevel = scene->DeviceMetric(0) == 0 ? 1.0f : 0.0f;
        for (uint32_t i = 0; i < LOD_BENCH_SUBMODELS; ++i) {
            if (submodels[i].flags & 0x80)
                h = std::fmax(h, floorLevel);
            if ((submodels[i].flags & 0x2) && h >= 1.0f)
                continue;
            if (groups[i] != -1 && !shownBones[static_cast<uint32_t>(groups[i])])
                continue;
            const bool successor = i + 1 < LOD_BENCH_SUBMODELS && submodels[i + 1].lod != 0 &&
                                   !(submodels[i + 1].flags & 0x20);
            const float next = successor ? static_cast<float>(submodels[i + 1].lod) : 2.0f;
            float fade = submodels[i].lod == 0 ? (successor ? next - h : 1.0f)
                                               : (submodels[i].lod == 1 ? (h > 1.0f ? 2.0f - h : h) : h - 1.0f);
            fade = std::fmin(std::fmax(fade, 0.0f), 1.0f);
            const bool visible = fade != 0.0f;
            scene->ModelSetSubmodelVisible(model, i, visible);
            if (!visible)
                continue;
            const float dir = (h - static_cast<float>(submodels[i].lod)) * (target - from) > 0.0f ? 1.0f : 0.0f;
            const float tint[4] = {dir, 1.0f, 1.0f, fade};
            if (std::memcmp(tint, applied[i], sizeof(tint)) != 0) {
                scene->ModelSetSubmodelTint(model, i, MODEL_TINT_FADE_A, MODEL_TINT_KEY, tint);
                std::memcpy(applied[i], tint, sizeof(tint));
            }
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * LOD_BENCH_SUBMODELS);
}

BENCHMARK(BM_LodFade_Vl)->Name("BM_LodFadeFloor/Vl");
BENCHMARK(BM_LodFade_Peer)->Name("BM_LodFadeFloor/Peer");

}  // namespace
