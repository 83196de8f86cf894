// The per-frame hand-over of a model's skinning matrices to its render
// model: 64 bones written into the composite the scene port lends and
// unlocked (turned from the kit's layout into the render scene's rows and
// set as the render model's transforms), against a floor: the same 64
// matrices written straight in the render scene's rows and set, the least a
// skinned render model must be given each frame.
// A second pair times the setting itself, for a rigid model (one transform)
// and a skinned one (64): the render model's transforms checked and stored
// under its stripe lock and its bounds marked dirty, against what a user
// would write with the standard library: a std::mutex from 64 stripes picked
// by std::hash of the model's address, the same check and copy, and the dirty
// bit set under the same lock.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/D3d9/D3d9Factory.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/Img/Img.h"
#include "Services/Timer/Timer.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Scene/GrBuildShapes.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Engine/Model/Kit/KitPose.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/Scene/ModelScenePort.h"
#include "bench/Support/BenchPlatform.h"

namespace {

constexpr uint32_t SCENE_BENCH_BONES = 64;

// A one-triangle render model of SCENE_BENCH_BONES transforms made through
// the port.
GrModel* BenchModel(GrMaterial** material) {
    BenchPlatformStartup();
    static bool s_started = false;
    if (!s_started) {
        TimerStartup();
        ImgStartup();
        GrIdStartup();
        GrPerfStartup();
        GrSceneStartup();
        GrMaterialStartup();
        // The null back end's device makes the material's texture.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        D3d9SelectBackEnd("null");
        uint32_t error = 0;
        const uint32_t size[2] = {64, 64};
        if (!GrDeviceCreate(0, 0, GR_MODE_HIDDEN, &error, DDI_OPEN_NO_RENDER_THREAD, size))
            std::abort();
        s_started = true;
    }
    static const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    static const uint16_t indices[3] = {0, 1, 2};
    GrGeoSet* geoset = GrGeoCreate(3, GR_FVF_POSITION, corners, 3, indices, MemCategoryGetGr(), 1);
    *material = GrBuildColorMaterial(0xFF808080, 0, 0, MemCategoryGetGr(), 1);
    ModelGeoset* geometry = reinterpret_cast<ModelGeoset*>(GrGeoAsIdObject(geoset));
    ModelMaterial* materials = reinterpret_cast<ModelMaterial*>(*material);
    GrModel* model = ModelSceneScenePort()->ModelCreate(1, &geometry, &materials, SCENE_BENCH_BONES, 0);
    GrGeoRelease(geoset);
    return model;
}

void BM_CompositeUnlock_Vl(benchmark::State& state) {
    GrMaterial* material = nullptr;
    GrModel* model = BenchModel(&material);
    IModelScenePort* port = ModelSceneScenePort();
    float t = 0.0f;
    for (auto _ : state) {
        uint32_t count = 0;
        KitMatrix4* composite = port->ModelLockComposite(model, &count);
        for (uint32_t b = 0; b < count; ++b) {
            float* m = composite[b].m;
            std::memset(m, 0, sizeof(composite[b].m));
            m[0] = m[5] = m[10] = m[15] = 1.0f;
            m[12] = t + static_cast<float>(b);
        }
        port->ModelUnlockComposite(model, true);
        t = t == 0.0f ? 1.0f : 0.0f;
    }
    benchmark::DoNotOptimize(model);
    port->ModelRelease(model);
    material->Release();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * SCENE_BENCH_BONES);
}

void BM_CompositeUnlock_Peer(benchmark::State& state) {
    GrMaterial* material = nullptr;
    GrModel* model = BenchModel(&material);
    std::vector<Matrix43> rows(SCENE_BENCH_BONES);
    float t = 0.0f;
    for (auto _ : state) {
        for (uint32_t b = 0; b < SCENE_BENCH_BONES; ++b) {
            Matrix43& m = rows[b];
            std::memset(m.m, 0, sizeof(m.m));
            m.m[0][0] = m.m[1][1] = m.m[2][2] = 1.0f;
            m.m[0][3] = t + static_cast<float>(b);
        }
        GrModelSetTransforms(model, SCENE_BENCH_BONES, rows.data());
        t = t == 0.0f ? 1.0f : 0.0f;
    }
    benchmark::DoNotOptimize(model);
    ModelSceneScenePort()->ModelRelease(model);
    material->Release();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * SCENE_BENCH_BONES);
}

BENCHMARK(BM_CompositeUnlock_Vl)->Name("BM_CompositeUnlockFloor/Vl");
BENCHMARK(BM_CompositeUnlock_Peer)->Name("BM_CompositeUnlockFloor/Peer");

// Rows of the given count, moved a little each frame.
void MoveRows(std::vector<Matrix43>& rows, float t) {
    for (size_t b = 0; b < rows.size(); ++b) {
        Matrix43& m = rows[b];
        std::memset(m.m, 0, sizeof(m.m));
        m.m[0][0] = m.m[1][1] = m.m[2][2] = 1.0f;
        m.m[0][3] = t + static_cast<float>(b);
    }
}

void BM_SetTransforms_Vl(benchmark::State& state) {
    GrMaterial* material = nullptr;
    GrModel* model = BenchModel(&material);
    const auto count = static_cast<uint32_t>(state.range(0));
    std::vector<Matrix43> rows(count);
    float t = 0.0f;
    for (auto _ : state) {
        MoveRows(rows, t);
        GrModelSetTransforms(model, count, rows.data());
        t = t == 0.0f ? 1.0f : 0.0f;
    }
    benchmark::DoNotOptimize(model);
    ModelSceneScenePort()->ModelRelease(model);
    material->Release();
}

// The standard library's striped lock around the same check and copy.
struct alignas(64) PeerStripe {
    std::mutex lock;
};
PeerStripe s_peerStripes[64];

struct PeerModel {
    std::vector<Matrix43> transforms;
    std::atomic<uint32_t> dirty{0};
};

bool PeerValid(const Matrix43& m) {
    for (const auto& row : m.m) {
        if (!(row[0] * row[0] + row[1] * row[1] + row[2] * row[2] < INFINITY) || !(std::fabs(row[3]) < 1000000.0f))
            return false;
    }
    return true;
}

void PeerSetTransforms(PeerModel* model, uint32_t count, const Matrix43* matrices) {
    std::lock_guard<std::mutex> hold(s_peerStripes[std::hash<const void*>{}(model) % 64].lock);
    const uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(model->transforms.size()));
    for (uint32_t i = 0; i < n; ++i) {
        if (PeerValid(matrices[i]))
            model->transforms[i] = matrices[i];
        else
            model->transforms[i].SetIdentity();
    }
    model->dirty.fetch_or(1, std::memory_order_relaxed);
}

void BM_SetTransforms_Peer(benchmark::State& state) {
    const auto count = static_cast<uint32_t>(state.range(0));
    auto* model = new PeerModel;
    model->transforms.resize(SCENE_BENCH_BONES);
    std::vector<Matrix43> rows(count);
    float t = 0.0f;
    for (auto _ : state) {
        MoveRows(rows, t);
        PeerSetTransforms(model, count, rows.data());
        benchmark::DoNotOptimize(model);
        t = t == 0.0f ? 1.0f : 0.0f;
    }
    delete model;
}

BENCHMARK(BM_SetTransforms_Vl)->Name("BM_SetTransformsVsMutex/Vl")->Arg(1)->Arg(64);
BENCHMARK(BM_SetTransforms_Peer)->Name("BM_SetTransformsVsMutex/Peer")->Arg(1)->Arg(64);

}  // namespace
