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

namespace {

constexpr uint32_t LOD_BENCH_SUBMODELS = 16;

class CLodBenchScene final : public IModelScenePort {
public:
    GrModel* ModelCreate(uint32_t, ModelGeoset* const*, ModelMaterial* const*, uint32_t, uint32_t) override {
        return nullptr;
    }
    void ModelRelease(GrModel*) override {}
    bool ModelIsReady(GrModel*) override { return true; }
    KitMatrix4* ModelLockComposite(GrModel*, uint32_t* count) override {
        *count = 0;
        return nullptr;
    }
    void ModelUnlockComposite(GrModel*, bool) override {}
    void ModelSetColor(GrModel*, uint32_t) override {}
    void ModelSetLayer(GrModel*, uint32_t) override {}
    void ModelSetHighlight(GrModel*, uint32_t) override {}
    void ModelSetSubmodelInfo(GrModel*, uint32_t, uint32_t) override {}
    void ModelSetDebugToken(GrModel*, uint32_t, uint32_t) override {}
    void ModelSetShaderConstant(GrModel*, uint32_t, uint32_t, const float[4]) override {}
    void ModelClearTextureTransforms(GrModel*) override {}
    void ModelSetTextureOffset(GrModel*, uint32_t, uint32_t, float, float) override {}
    void ModelSetScene(GrModel*, GrScene*, uint32_t) override {}
    void ModelRegisterScene(GrModel*, GrScene*, uint64_t) override {}
    void SceneAddRef(GrScene*) override {}
    void SceneRelease(GrScene*) override {}
    void ModelSetInstances(GrModel*, uint32_t, const Matrix43*, const uint8_t*) override {}
    bool ModelRayTest(GrModel*, const Coord3f&, const Coord3f&, float, float*, uint32_t*, uint32_t*) override {
        return false;
    }
    uint32_t ModelFrameValue(GrModel*, int32_t) override { return 0; }
    uint32_t DeviceFrameValue() override { return 0; }
    void TransformStackTop(float transform[12]) override { std::memset(transform, 0, 12 * sizeof(float)); }
    void ModelSetBounds(GrModel*, const Coord3f&, const Coord3f&) override {}
    bool ModelGetWorldBox(GrModel*, Coord3f*, Coord3f*) override { return false; }
    bool ModelGetWorldSphere(GrModel*, Coord3f*, float*) override { return false; }
    void ModelSetCompute(GrModel*, GrCompute*) override {}
    GrCompute* ModelGetCompute(GrModel*) override { return nullptr; }
    GrCompute* ComputeCreate(void (*)(void*), void*, uint32_t) override { return nullptr; }
    void ComputeAddRef(GrCompute*) override {}
    void ComputeRelease(GrCompute*) override {}
    unsigned ComputeRefCount(GrCompute*) override { return 0; }
    ModelMaterial* MaterialCreateBuiltin(ModelTexture*) override { return nullptr; }
    bool TextureIsReady(ModelTexture*) override { return true; }
    const char16_t* TextureFileName(ModelTexture*) override { return u""; }
    void ModelSetSubmodelTint(GrModel*, uint32_t, uint64_t, uint32_t, const float value[4]) override {
        benchmark::DoNotOptimize(value[3]);
    }
    void ModelSetVisible(GrModel*, bool) override {}
    void ModelSetSubmodelVisible(GrModel*, uint32_t, bool visible) override { benchmark::DoNotOptimize(visible); }
    void ModelSetTextureTransform(GrModel*, uint32_t, uint32_t, const float[2][4]) override {}
    void ModelSetSubmodelMaterial(GrModel*, uint32_t, ModelMaterial*) override {}
    uint32_t DeviceMetric(uint32_t) override { return 1; }
    uint32_t PostProcessMode() override { return 1; }
    void HighlightColor(uint32_t, float rgba[4]) override { rgba[0] = rgba[1] = rgba[2] = rgba[3] = 1.0f; }
    void DebugLines(uint32_t, const ModelDebugLineVertex*, uint32_t, const Coord3f&, const Coord3f&) override {}
};

CLodBenchScene s_lodBenchScene;

void BM_LodFade_Vl(benchmark::State& state) {
    BenchPlatformStartup();
    static bool s_started = false;  // the model module starts once a process
    if (!s_started) {
        ModelStartup();
        s_started = true;
    }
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
        // The Part's per-frame inputs: the device's metric and, per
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
