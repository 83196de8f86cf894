// A map layer over 1000 tagged props: one hide and one show, each faded in
// a single half-second step, through the map layer context (tag look-up,
// the fade groups, the layer colliders' dictionary) against a plain loop
// that flips the same props' visibility and fade — the floor of the work.

#include <benchmark/benchmark.h>

#include <vector>

#include "Vara/World/MapLayer/MlyContext.h"
#include "bench/Vara/World/WldBenchContext.h"

namespace {

using namespace MapLayerClient;

constexpr unsigned PROPS = 1000;
constexpr uint32_t TAG = 7;

struct BenchProp {
    bool visible = true;
    float fade = 1;
};

class CBenchMap final : public IMapLayerWorld {
public:
    std::vector<BenchProp> props = std::vector<BenchProp>(PROPS);
    void* FindMapProp(uint64_t id) override { return id && id <= PROPS ? &props[id - 1] : nullptr; }
    bool IsPropVisible(void* p) override { return static_cast<BenchProp*>(p)->visible; }
    void SetPropVisible(void* p, bool v) override { static_cast<BenchProp*>(p)->visible = v; }
    void PlayPropAnimation(void*, uint64_t, uint32_t) override {}
    bool PropHasModel(void*) override { return true; }
    void SetPropFade(void* p, float a) override { static_cast<BenchProp*>(p)->fade = a; }
    void StartPropAnimations(void*, const uint64_t*, const uint32_t*, const float*, unsigned, void**) override {}
    bool SetControllerWeight(void*, float) override { return true; }
    void StopController(void*, float) override {}
    void ReleaseController(void*) override {}
    void GetTaggedProps(uint32_t tag, TArray<uint64_t>* out) override {
        out->Clear();
        if (tag == TAG)
            for (uint64_t id = 1; id <= PROPS; ++id)
                out->Add(id);
    }
    void* CreateLayerCollider(uint64_t, uint64_t) override { return nullptr; }
    void DestroyLayerCollider(void*) override {}
    bool ColliderInScene(void*) override { return false; }
    void ColliderEnterScene(void*) override {}
    bool ColliderLeaveScene(void*) override { return false; }
    void SetColliderAnimation(void*, uint64_t) override {}
    void SwitchTaggedSounds(uint32_t, bool) override {}
    uint32_t NowMs() override { return 1000; }
};

const PropEffect HIDE{MAP_LAYER_EFFECT_HIDE, TAG, 0, nullptr};
const PropEffect SHOW{MAP_LAYER_EFFECT_SHOW, TAG, 0, nullptr};
const Layer HIDE_LAYER{1, &HIDE, 1, nullptr, 0};
const Layer SHOW_LAYER{2, &SHOW, 1, nullptr, 0};

void LayerOwn(benchmark::State& state) {
    const CBenchUseContext use(WldBenchContext());
    CBenchMap map;
    CContext::SetWorld(&map);
    CContext* layers = MapLayerClientContext();
    layers->Reset();
    layers->OnMapLoaded();
    for (auto _ : state) {
        layers->ActivateLayer(&HIDE_LAYER, 0);
        layers->Advance(FADE_SECONDS);
        layers->ActivateLayer(&SHOW_LAYER, 0);
        layers->Advance(FADE_SECONDS);
        benchmark::DoNotOptimize(map.props.data());
    }
    if (!map.props[PROPS - 1].visible || map.props[PROPS - 1].fade != 1)
        state.SkipWithError("the layer left the props hidden");
    layers->Reset();
    CContext::SetWorld(nullptr);
    state.SetItemsProcessed(state.iterations() * PROPS * 2);
}

void LayerPlain(benchmark::State& state) {
    std::vector<BenchProp> props(PROPS);
    for (auto _ : state) {
        for (BenchProp& p : props) {
            p.visible = false;
            p.fade = 0;
        }
        benchmark::ClobberMemory();
        for (BenchProp& p : props) {
            p.visible = true;
            p.fade = 1;
        }
        benchmark::DoNotOptimize(props.data());
    }
    state.SetItemsProcessed(state.iterations() * PROPS * 2);
}

}  // namespace

BENCHMARK(LayerOwn)->Name("MapLayerTaggedProps/VsVisibilityLoop/Vl");
BENCHMARK(LayerPlain)->Name("MapLayerTaggedProps/VsVisibilityLoop/Peer");
