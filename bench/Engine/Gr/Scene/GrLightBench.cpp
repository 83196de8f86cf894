// The frame's light choice against what a user would otherwise pick: 63 of
// 1,000 point lights gathered from a scene, given priorities, passed
// through the camera's fade set and ordered by kind and axis, against the
// same priorities put in order by std::partial_sort (the floor: no fades,
// no scene walk, no kind order).
// The fade set and the order by kind and axis are part of the choice, so a
// floor pair also runs: a plain loop over the same lights ranking 5/4 of
// the table's room by priority (what the fade set keeps), ordering the 63
// best along the camera axis and handing each to the sink.
// What the choice must do beyond that has a second floor pair: the same
// plain loop, but gathering the lights from the scene's list, ranking each
// by its kind, then doing the fade set's bookkeeping (the kept candidates
// ordered by key, each held light looked up by halving, the remembered keys
// hashed into the filter words, the slots' fades advanced) and ordering the
// 63 by kind rank before the axis.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "Core/Collections/Hash.h"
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

BENCHMARK(BM_LightSelect_Vl)->Name("BM_LightSelect63Of1000VsForcedFloor/Vl");

void BM_LightSelect_ForcedFloor(benchmark::State& state) {
    World& w = GetWorld();
    CNullSink sink;
    struct Ranked {
        float priority;
        uint32_t index;
        GrLight* light;
    };
    struct Slot {
        const void* key;
        float value;
    };
    constexpr unsigned KEPT = DDI_LIGHT_MAX_COUNT * 5 / 4;
    constexpr unsigned BLOOM_WORDS = 252 / 32;
    constexpr uint32_t RANK[DDI_LIGHTS] = {2, 3, 0, 2, 1, 0};
    std::vector<GrLight*> gathered;
    std::vector<float> priorities;
    std::vector<Ranked> ranked;
    std::vector<std::pair<uintptr_t, unsigned>> byKey(KEPT);
    uint32_t bloom[BLOOM_WORDS] = {};
    // The held lights: the 63 best, as every frame after the first holds.
    std::vector<Slot> slots;
    for (unsigned i = 0; i < DDI_LIGHT_MAX_COUNT; ++i)
        slots.push_back({nullptr, 1});
    bool first = true;
    unsigned placed = 0;
    for (auto _ : state) {
        gathered.clear();
        for (GrLightSource* s = w.scene->m_lights.Head(); s; s = w.scene->m_lights.Next(s))
            gathered.push_back(static_cast<GrLight*>(s));
        const unsigned count = static_cast<unsigned>(gathered.size());
        priorities.resize(count);
        for (unsigned i = 0; i < count; ++i) {
            float priority = 0;
            if (gathered[i]->m_type == DDI_LIGHT_POINT) {
                const GrPointLightRecord& r = static_cast<GrPointLight*>(gathered[i])->Record();
                const float d2 = r.position.x * r.position.x + r.position.y * r.position.y + r.position.z * r.position.z;
                priority = d2 / (r.farDist * r.farDist);
            }
            priorities[i] = priority;
        }
        for (Slot& slot : slots)
            slot.value = std::min(slot.value + 1.0f / 30 / 0.25f, 1.0f);
        ranked.resize(count);
        for (unsigned i = 0; i < count; ++i)
            ranked[i] = {priorities[i], i, gathered[i]};
        std::partial_sort(ranked.begin(), ranked.begin() + KEPT, ranked.end(), [](const Ranked& a, const Ranked& b) {
            return a.priority < b.priority || (a.priority == b.priority && a.index < b.index);
        });
        for (unsigned i = 0; i < KEPT; ++i)
            byKey[i] = {reinterpret_cast<uintptr_t>(ranked[i].light), i};
        std::sort(byKey.begin(), byKey.end());
        if (first) {
            for (unsigned i = 0; i < DDI_LIGHT_MAX_COUNT; ++i)
                slots[i].key = ranked[i].light;
            first = false;
        }
        for (const Slot& slot : slots) {
            const auto at = std::lower_bound(byKey.begin(), byKey.end(),
                                             std::pair<uintptr_t, unsigned>{reinterpret_cast<uintptr_t>(slot.key), 0});
            placed += at != byKey.end() && at->first == reinterpret_cast<uintptr_t>(slot.key);
        }
        for (uint32_t& word : bloom)
            word = 0;
        for (unsigned i = 0; i < KEPT; ++i) {
            const uint32_t h = HashDword(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ranked[i].light)));
            bloom[((h >> 5) & 63) % BLOOM_WORDS] |= 1u << (h & 31);
            bloom[((h >> 16) & 63) % BLOOM_WORDS] |= 1u << ((h >> 11) & 31);
            bloom[(h >> 27) % BLOOM_WORDS] |= 1u << ((h >> 22) & 31);
        }
        std::sort(ranked.begin(), ranked.begin() + DDI_LIGHT_MAX_COUNT, [&](const Ranked& a, const Ranked& b) {
            const uint32_t ra = RANK[a.light->m_type], rb = RANK[b.light->m_type];
            return ra < rb || (ra == rb && a.light->m_bound.m_center.x < b.light->m_bound.m_center.x);
        });
        sink.BeginLights();
        for (unsigned i = 0; i < DDI_LIGHT_MAX_COUNT; ++i)
            sink.PointLight(i, static_cast<GrPointLight*>(ranked[i].light)->Record());
        benchmark::DoNotOptimize(ranked.data());
        benchmark::DoNotOptimize(bloom);
    }
    benchmark::DoNotOptimize(placed);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * LIGHTS);
}
BENCHMARK(BM_LightSelect_ForcedFloor)->Name("BM_LightSelect63Of1000VsForcedFloor/Peer");

}  // namespace
