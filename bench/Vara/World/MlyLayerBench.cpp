// A map layer over 1000 tagged props: one hide and one show, each faded in
// a single half-second step, through the map layer context (tag look-up,
// the fade groups, the layer colliders' dictionary) against a plain loop
// that flips the same props' visibility and fade — the floor of the work.
// A second floor does, in one plain function, what a layer must do for each
// prop: the map's calls (tagged props, find, visibility, fade, the collider
// made for a hidden prop), the look-up of the prop's layer collider, the
// prop's entry in the dictionary from prop id to fade group, and the fade
// group's sorted ids.

#include <benchmark/benchmark.h>

#include <algorithm>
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

// Its calls stay calls, as they are to the program's map in another module.
class CBenchMap final : public IMapLayerWorld {
public:
    std::vector<BenchProp> props = std::vector<BenchProp>(PROPS);
    [[gnu::noinline]] void* FindMapProp(uint64_t id) override { return id && id <= PROPS ? &props[id - 1] : nullptr; }
    [[gnu::noinline]] bool IsPropVisible(void* p) override { return static_cast<BenchProp*>(p)->visible; }
    [[gnu::noinline]] void SetPropVisible(void* p, bool v) override { static_cast<BenchProp*>(p)->visible = v; }
    void PlayPropAnimation(void*, uint64_t, uint32_t) override {}
    bool PropHasModel(void*) override { return true; }
    [[gnu::noinline]] void SetPropFade(void* p, float a) override { static_cast<BenchProp*>(p)->fade = a; }
    void StartPropAnimations(void*, const uint64_t*, const uint32_t*, const float*, unsigned, void**) override {}
    bool SetControllerWeight(void*, float) override { return true; }
    void StopController(void*, float) override {}
    void ReleaseController(void*) override {}
    [[gnu::noinline]] void GetTaggedProps(uint32_t tag, TArray<uint64_t>* out) override {
        out->Clear();
        if (tag == TAG)
            for (uint64_t id = 1; id <= PROPS; ++id)
                out->Add(id);
    }
    [[gnu::noinline]] void* CreateLayerCollider(uint64_t, uint64_t) override { return nullptr; }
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


// The work above without the context around it: the same map through its
// interface, the same dictionaries, two fade groups kept as sorted ids.
void LayerForcedFloor(benchmark::State& state) {
    CBenchMap bench;
    // Called through the interface, as the context calls the program's map.
    IMapLayerWorld* map = &bench;
    benchmark::DoNotOptimize(map);
    TArray<uint64_t> ids{32};
    TDictionary<uint64_t, void*> colliders{8};
    TDictionary<uint64_t, unsigned, THashKeyFast<uint64_t>> groupOf{8};
    struct FadeGroup {
        std::vector<uint64_t> props;
        bool hide = false;
    };
    FadeGroup groups[2];
    std::vector<uint64_t> leaving;
    const auto fade = [&](unsigned g, bool hide) {
        FadeGroup& group = groups[g];
        group.hide = hide;
        leaving.clear();
        for (const uint64_t id : ids) {
            if (!id)
                continue;
            bool existed = false;
            unsigned& of = groupOf.At(groupOf.FindOrAdd(id, &existed)).value;
            if (existed && of != g)
                leaving.push_back(id);
            of = g;
            group.props.push_back(id);
        }
        // The props that left the other group go from its sorted ids in one pass.
        std::vector<uint64_t>& other = groups[1 - g].props;
        size_t to = 0, next = 0;
        for (const uint64_t id : other) {
            while (next < leaving.size() && leaving[next] < id)
                ++next;
            if (next < leaving.size() && leaving[next] == id)
                continue;
            other[to++] = id;
        }
        other.resize(to);
        if (!std::is_sorted(group.props.begin(), group.props.end()))
            std::sort(group.props.begin(), group.props.end());
    };
    const auto advance = [&](unsigned g) {
        FadeGroup& group = groups[g];
        const float alpha = group.hide ? 0.0f : 1.0f;
        for (const uint64_t id : group.props) {
            void* prop = map->FindMapProp(id);
            if (!prop)
                continue;
            if (group.hide)
                map->SetPropVisible(prop, false);
            map->SetPropFade(prop, alpha);
        }
    };
    for (auto _ : state) {
        map->GetTaggedProps(TAG, &ids);
        for (uint64_t& id : ids) {
            void* const* collider = colliders.Get(id);
            if (!collider) {
                if (void* made = map->CreateLayerCollider(id, 0))
                    colliders.Add(id, made);
            }
            void* prop = map->FindMapProp(id);
            if (prop && !map->IsPropVisible(prop))
                id = 0;
        }
        fade(0, true);
        advance(0);
        map->GetTaggedProps(TAG, &ids);
        for (uint64_t& id : ids) {
            if (void* prop = map->FindMapProp(id)) {
                if (map->IsPropVisible(prop))
                    id = 0;
                else
                    map->SetPropVisible(prop, true);
            }
            benchmark::DoNotOptimize(colliders.Get(id));
        }
        fade(1, false);
        advance(1);
        benchmark::DoNotOptimize(bench.props.data());
    }
    if (!bench.props[PROPS - 1].visible || bench.props[PROPS - 1].fade != 1)
        state.SkipWithError("the floor left the props hidden");
    state.SetItemsProcessed(state.iterations() * PROPS * 2);
}

}  // namespace

BENCHMARK(LayerOwn)->Name("MapLayerTaggedProps/VsVisibilityLoop/Vl");
BENCHMARK(LayerPlain)->Name("MapLayerTaggedProps/VsVisibilityLoop/Peer");
BENCHMARK(LayerOwn)->Name("MapLayerTaggedProps/VsForcedFloor/Vl");
BENCHMARK(LayerForcedFloor)->Name("MapLayerTaggedProps/VsForcedFloor/Peer");
