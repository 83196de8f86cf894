// The frame's light choice against what a user would otherwise pick: 63 of
// 1,000 point lights gathered from a scene, given priorities, passed
// through the camera's fade set and ordered by kind and axis, against the
// same priorities put in order by std::partial_sort (the floor: no fades,
// no scene walk, no kind order).
// The fade set and the order by kind and axis are part of the choice, so a
// floor pair also runs: a plain loop over the same lights ranking 5/4 of
// the table's room by priority (what the fade set keeps), ordering the 63
// best along the camera axis and handing each to the sink.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "Core/Platform/Common/FileAsync.h"
#include "Core/Platform/Common/Platform.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/WorkerProc.h"
#include "Engine/Gr/D3d9/D3d9Factory.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Img/Img.h"
#include "Engine/Gr/Scene/GrCamera.h"
#include "Engine/Gr/Scene/GrLight.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Services/Random/RandomGenerators.h"
#include "Services/Timer/Timer.h"
#include "tests/Support/TestNullDevice.h"

namespace {

constexpr unsigned LIGHTS = 1000;

class CNullSink final : public IGrLightSink {
public:
    void BeginLights() override {}
    void PointLight(uint32_t index, const GrPointLightRecord& r) override { benchmark::DoNotOptimize(index + r.farDist); }
    void ShLight(uint32_t, const GrShLightRecord&) override {}
    void SpotLight(uint32_t, const GrSpotLightRecord&) override {}
    void Wind(uint32_t, const GrWindRecord&) override {}
};

struct World {
    GrScene* scene = nullptr;
    GrCamera* camera = nullptr;
    std::vector<GrPointLight*> lights;
};

// One device, scene and camera for the process.
World& GetWorld() {
    static World world = [] {
        World w;
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (!TestNullDeviceStart(640, 360))
            std::abort();
        const float rect[4] = {-100, -100, 100, 100};
        GrTransFrustum(GR_TRANSFORM_PROJECTION, rect, 1, 5000);
        const float r0[4] = {0, 0, 1, 0}, r1[4] = {0, 1, 0, 0}, r2[4] = {1, 0, 0, 0};
        GrTransLoadRows(GR_TRANSFORM_VIEW, r0, r1, r2);
        w.scene = GrSceneCreate();
        w.camera = GrCameraCreate();
        GrCameraSetScene(w.camera, w.scene);
        GrCameraCaptureFrustum(w.camera);
        CRandom random(7);
        for (unsigned i = 0; i < LIGHTS; ++i) {
            GrPointLight* light = GrLightCreatePoint();
            light->SetPosition({random.FloatRange(0, 4000), random.FloatRange(-500, 500), random.FloatRange(-50, 50)});
            light->SetRange(0, random.FloatRange(10, 200));
            light->SetScene(w.scene);
            w.lights.push_back(light);
        }
        return w;
    }();
    return world;
}

void BM_LightSelect_Vl(benchmark::State& state) {
    World& w = GetWorld();
    CNullSink sink;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GrLightSetupFrame(&sink, w.camera, GR_LIGHT_FRAME_ALL));
        GrLightClearFrame();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * LIGHTS);
}
BENCHMARK(BM_LightSelect_Vl)->Name("BM_LightSelect63Of1000/Vl");

void BM_LightSelect_Peer(benchmark::State& state) {
    World& w = GetWorld();
    std::vector<std::pair<float, GrPointLight*>> ranked(LIGHTS);
    for (auto _ : state) {
        for (unsigned i = 0; i < LIGHTS; ++i) {
            const GrPointLightRecord& r = w.lights[i]->Record();
            const float d2 = r.position.x * r.position.x + r.position.y * r.position.y + r.position.z * r.position.z;
            ranked[i] = {d2 / (r.farDist * r.farDist), w.lights[i]};
        }
        std::partial_sort(ranked.begin(), ranked.begin() + DDI_LIGHT_MAX_COUNT, ranked.end());
        benchmark::DoNotOptimize(ranked.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * LIGHTS);
}
BENCHMARK(BM_LightSelect_Peer)->Name("BM_LightSelect63Of1000/Peer");

BENCHMARK(BM_LightSelect_Vl)->Name("BM_LightSelect63Of1000VsFloor/Vl");

void BM_LightSelect_Floor(benchmark::State& state) {
    World& w = GetWorld();
    CNullSink sink;
    struct Ranked {
        float priority;
        uint32_t index;
        GrPointLight* light;
    };
    std::vector<Ranked> ranked(LIGHTS);
    constexpr unsigned KEPT = DDI_LIGHT_MAX_COUNT * 5 / 4;
    for (auto _ : state) {
        for (unsigned i = 0; i < LIGHTS; ++i) {
            const GrPointLightRecord& r = w.lights[i]->Record();
            const float d2 = r.position.x * r.position.x + r.position.y * r.position.y + r.position.z * r.position.z;
            ranked[i] = {d2 / (r.farDist * r.farDist), i, w.lights[i]};
        }
        std::partial_sort(ranked.begin(), ranked.begin() + KEPT, ranked.end(), [](const Ranked& a, const Ranked& b) {
            return a.priority < b.priority || (a.priority == b.priority && a.index < b.index);
        });
        std::sort(ranked.begin(), ranked.begin() + DDI_LIGHT_MAX_COUNT, [](const Ranked& a, const Ranked& b) {
            return a.light->Record().position.x < b.light->Record().position.x;
        });
        sink.BeginLights();
        for (unsigned i = 0; i < DDI_LIGHT_MAX_COUNT; ++i)
            sink.PointLight(i, ranked[i].light->Record());
        benchmark::DoNotOptimize(ranked.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * LIGHTS);
}
BENCHMARK(BM_LightSelect_Floor)->Name("BM_LightSelect63Of1000VsFloor/Peer");

}  // namespace
