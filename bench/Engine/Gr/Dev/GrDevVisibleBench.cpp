// The visibility pass's walk of the dynamic occlusion objects against a
// plain loop of the same box tests over the same objects: 20,000 objects
// spread over the grid, a camera whose frustum sees about a tenth of them
// (the cell walk), and one that sees them all (every object tested). The
// job manager is not started: the ranges of 1024 objects that would be jobs
// run on this thread, so the pair measures the per-object work. A second
// pair measures the same walk against a floor doing what the pass must do
// per object.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <mutex>
#include <random>
#include <vector>

#include "Engine/Gr/D3d9/D3d9Factory.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/Dev/GrDevRenderList.h"
#include "Engine/Gr/Dev/GrDevUmbra.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrOcclusion.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/Img/Img.h"
#include "Services/Timer/Timer.h"
#include "bench/Support/BenchGrDevice.h"
#include "bench/Support/BenchPlatform.h"

namespace {

constexpr uint32_t OBJECTS = 20000;
constexpr float WORLD = 60000.0f;

// The query's test: the x/y rectangle it sees.
struct BenchView {
    float min[2];
    float max[2];
};

bool BenchBoxVisible(const void* test, const float min[3], const float max[3], bool) {
    const auto* view = static_cast<const BenchView*>(test);
    return max[0] >= view->min[0] && min[0] <= view->max[0] && max[1] >= view->min[1] && min[1] <= view->max[1];
}

const GrUmbraKit BENCH_KIT = {
    nullptr,
    nullptr,
    [] { return 16u; },
    nullptr,
    BenchBoxVisible,
    [](const void* test, float[6][4], uint32_t* planeCount, float viewMin[2], float viewMax[2]) {
        const auto* view = static_cast<const BenchView*>(test);
        *planeCount = 0;
        viewMin[0] = view->min[0], viewMin[1] = view->min[1];
        viewMax[0] = view->max[0], viewMax[1] = view->max[1];
        return true;
    },
};

const GrOcclusionKit BENCH_OCCLUSION_KIT = {[](const void*, uint32_t, uint32_t* count) {
    *count = 16;
    return true;
}};

struct BenchWorld {
    // Item users as the scene registers its submodels: shown, of every pass.
    std::vector<GrOcclusionItemUser> users;
    std::vector<float> boxes;  // min x, y, z, max x, y, z per object
    BenchWorld() {
        BenchPlatformStartup();
        TimerStartup();
        ImgStartup();
        GrIdStartup();
        GrPerfStartup();
        std::mt19937 random(7);
        users.resize(OBJECTS);
        for (uint32_t i = 0; i < OBJECTS; ++i) {
            users[i] = {0x800000FF, 0};
            const float x = static_cast<float>(random() % 60000), y = static_cast<float>(random() % 60000);
            const float size = 1.0f + static_cast<float>(random() % 200);
            boxes.insert(boxes.end(), {x, y, -size, x + size, y + size, 0.0f});
        }
    }
    // The null back end's device (the occlusion mode is one of its
    // metrics) with the objects registered; again whenever another file's
    // benchmark had the device made anew.
    void DeviceUp() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        D3d9SelectBackEnd("null");
        bool made = false;
        BenchGrDevice(BenchGrDeviceKind{"GrDevVisibleBench", false, 64, 64}, &made);
        if (!made)
            return;
        GrDeviceSetUmbraKit(&BENCH_KIT);
        GrOcclusionSetKit(&BENCH_OCCLUSION_KIT);
        GrDeviceSetMetricAllModes(GR_METRIC_OCCLUSION_CPU, 1);
        // The last device's objects go first (a tome loaded over another
        // unloads the map loaded for it).
        IGrOcclusionUnloadTome();
        static const uint8_t map[8] = {1, 0, 0, 0, 0, 0, 0, 0};
        IGrOcclusionLoadPropIdMap(map, sizeof map);
        IGrOcclusionLoadTome(map, sizeof map);
        IGrOcclusionRefreshActive();
        for (uint32_t i = 0; i < OBJECTS; ++i) {
            const float* box = &boxes[i * 6];
            const float min[3] = {box[0], box[1], -box[5]}, max[3] = {box[3], box[4], -box[2]};
            IGrOcclusionRegisterHandle(reinterpret_cast<uintptr_t>(&users[i]), 0, min, max);
        }
    }
};

BenchWorld& World() {
    static BenchWorld world;
    world.DeviceUp();
    return world;
}

const BenchView VIEWS[2] = {{{20000, 20000}, {39000, 39000}}, {{0, 0}, {WORLD, WORLD}}};

void BM_VisibleWalk_Vl(benchmark::State& state) {
    World();
    const BenchView& view = VIEWS[state.range(0)];
    TArray<uintptr_t> out{64};
    for (auto _ : state) {
        out.SetCount(0);
        IGrDeviceUmbraCollectDynamic(&view, 0, &out);
        benchmark::DoNotOptimize(out.Data());
    }
    state.counters["visible"] = static_cast<double>(out.Count());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * OBJECTS));
}
BENCHMARK(BM_VisibleWalk_Vl)->Name("BM_VisibleWalk/Vl")->Arg(0)->Arg(1);

// The floor (the pair helper's Peer side): every object's box, kept in one
// array, tested in a plain loop.
void BM_VisibleWalk_Peer(benchmark::State& state) {
    BenchWorld& world = World();
    const BenchView& view = VIEWS[state.range(0)];
    std::vector<uintptr_t> out;
    for (auto _ : state) {
        out.clear();
        // The kit's test is a call the pass cannot inline, and it takes only
        // items the pass may cull (negative camera mask).
        const GrUmbraKit* kit = IGrDeviceGetUmbraKit();
        for (uint32_t i = 0; i < OBJECTS; ++i) {
            const float* box = &world.boxes[i * 6];
            const GrOcclusionItemUser* user = &world.users[i];
            if (static_cast<int32_t>(user->state) < 0 && kit->boxVisible(&view, box, box + 3, false))
                out.push_back(reinterpret_cast<uintptr_t>(user));
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["visible"] = static_cast<double>(out.size());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * OBJECTS));
}
BENCHMARK(BM_VisibleWalk_Peer)->Name("BM_VisibleWalk/Peer")->Arg(0)->Arg(1);

// The forced floor: a plain loop over the occlusion manager's slots doing
// per object what the pass must: the scene's membership answer (none here),
// the compute bit, the camera mask against the camera's stamp, the
// always-visible flag, the kit's box test through its pointer, and the
// found items handed on 1024 at a time under a lock.
void BM_VisibleWalkForced_Peer(benchmark::State& state) {
    World();
    const BenchView& view = VIEWS[state.range(0)];
    std::vector<uintptr_t> out;
    std::mutex lock;
    constexpr uint32_t BLOCK = 1024;
    uintptr_t found[BLOCK];
    for (auto _ : state) {
        out.clear();
        uint32_t count = 0;
        const GrOcclusionSlot* slots = IGrOcclusionGetDynamicSlots(&count);
        bool (*const sceneHasUser)(GrCamera*, uintptr_t) = GrDeviceGetSceneHooks().cameraSceneHasUser;
        bool (*const boxVisible)(const void*, const float*, const float*, bool) = IGrDeviceGetUmbraKit()->boxVisible;
        const uint32_t stamp = 0xFFFFFFFF;
        uint32_t n = 0;
        auto flush = [&] {
            const std::lock_guard<std::mutex> scope(lock);
            for (uint32_t i = 0; i < n; ++i)
                out.push_back(found[i]);
            n = 0;
        };
        for (uint32_t i = 0; i < count; ++i) {
            const uintptr_t user = slots[i].user;
            if (!user || (sceneHasUser && !sceneHasUser(nullptr, user)) || (user & GR_OCCLUSION_USER_COMPUTE))
                continue;
            const GrOcclusionItemUser* item = GrOcclusionUserItem(user);
            const int32_t mask = static_cast<int32_t>(item->state);
            if (mask >= 0 || !(static_cast<uint32_t>(mask) & stamp))
                continue;
            const bool always = (item->drawFlags & GR_OCCLUSION_ALWAYS_VISIBLE) != 0;
            if (!always && !boxVisible(&view, slots[i].box.min, slots[i].box.max, false))
                continue;
            if (n == BLOCK)
                flush();
            found[n++] = user;
        }
        flush();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["visible"] = static_cast<double>(out.size());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * OBJECTS));
}
BENCHMARK(BM_VisibleWalk_Vl)->Name("BM_VisibleWalkVsForcedFloor/Vl")->Arg(0)->Arg(1);
BENCHMARK(BM_VisibleWalkForced_Peer)->Name("BM_VisibleWalkVsForcedFloor/Peer")->Arg(0)->Arg(1);

}  // namespace
