// Arbitrary runs of the messages that change the loaded map through the
// world dispatcher: map effects (578-583), labels (199), dynamic props
// (573, 574) and map layers (765, 766), the first half before the map is
// loaded and the second on it, into maps that count what enters and leaves.
// Every message is taken, no layer waits once the map is loaded, and a reset
// takes out every layer collider, prop collider and model that went in.

#include <cstdlib>

#include "Engine/Map/MapThunk.h"
#include "Vara/World/DynamicProp/DpContext.h"
#include "Vara/World/MapLayer/MlyContext.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"

namespace {

using namespace MapLayerClient;

WldFuzz::CFamily s_family;

class CCountingProps final : public DynamicProp::IWorld {
public:
    void* CreateCollider(const DynamicProp::CRecord& r, const Quaternion&) override {
        ++colliders;
        return const_cast<DynamicProp::CRecord*>(&r);
    }
    void DestroyCollider(void*) override { --colliders; }
    void* CreateModel(const DynamicProp::CRecord& r) override {
        ++models;
        return const_cast<DynamicProp::CRecord*>(&r);
    }
    void ReleaseModel(void*) override { --models; }
    void UpdateModelView(void*, const Coord3f&) override {}
    void SetModelHighlight(void*, bool) override {}
    void SetHighlightParams(const float*, const float*) override {}
    bool GetCameraPosition(Coord3f* position) override {
        *position = {0, 0, 0};
        return true;
    }
    void QueryBox(const Coord3f&, const Coord3f&, TArray<DynamicProp::CRecord*>*) override {}
    int colliders = 0, models = 0;
};
CCountingProps s_props;

// Eight map props, tags 1 and 2 on four each; prop 8 has no model.
class CCountingMap final : public IMapLayerWorld {
public:
    struct Prop {
        bool visible = true;
    };
    Prop props[8];
    void* FindMapProp(uint64_t id) override { return id >= 1 && id <= 8 ? &props[id - 1] : nullptr; }
    bool IsPropVisible(void* p) override { return static_cast<Prop*>(p)->visible; }
    void SetPropVisible(void* p, bool v) override { static_cast<Prop*>(p)->visible = v; }
    void PlayPropAnimation(void*, uint64_t, uint32_t) override {}
    bool PropHasModel(void* p) override { return p != &props[7]; }
    void SetPropFade(void*, float alpha) override {
        if (!(alpha >= 0 && alpha <= 1))
            std::abort();
    }
    void StartPropAnimations(void* p, const uint64_t*, const uint32_t*, const float* w, unsigned n,
                             void** c) override {
        for (unsigned i = 0; i < n; ++i) {
            if (!(w[i] >= 0 && w[i] <= 1))
                std::abort();
            c[i] = p;
        }
    }
    bool SetControllerWeight(void*, float w) override { return w >= 0 && w <= 1; }
    void StopController(void*, float) override {}
    void ReleaseController(void*) override {}
    void GetTaggedProps(uint32_t tag, TArray<uint64_t>* out) override {
        out->Clear();
        for (uint64_t id = 1; id <= 8; ++id)
            if (tag == 1 + (id & 1))
                out->Add(id);
        if (tag == 3)
            out->Add(0);  // a prop the map does not name
    }
    void* CreateLayerCollider(uint64_t id, uint64_t) override {
        ++colliders;
        return &props[(id - 1) & 7];
    }
    void DestroyLayerCollider(void*) override { --colliders; }
    bool ColliderInScene(void*) override { return false; }
    void ColliderEnterScene(void*) override {}
    bool ColliderLeaveScene(void*) override { return true; }
    void SetColliderAnimation(void*, uint64_t) override {}
    void SwitchTaggedSounds(uint32_t, bool) override {}
    uint32_t NowMs() override { return 1000; }
    int colliders = 0;
};
CCountingMap s_map;

// Layers 1 to 4: every kind of effect, a blend of 2 / 0 and 1 / 4, and an
// effect and an audio switch of types the content does not know.
const MapLayerCommon::EvaluatorBlueprint TWO{MapLayerCommon::MAP_LAYER_EVALUATOR_INTEGER, nullptr, nullptr, 2, 0};
const MapLayerCommon::EvaluatorBlueprint ZERO{MapLayerCommon::MAP_LAYER_EVALUATOR_NUMBER, nullptr, nullptr, 0, 0};
const MapLayerCommon::EvaluatorBlueprint QUARTER{MapLayerCommon::MAP_LAYER_EVALUATOR_NUMBER, nullptr, nullptr, 0,
                                                 0.25f};
const BlendEntry BLEND_ENTRIES[] = {{7, &ZERO, &TWO}, {8, &TWO, &QUARTER}};
const BlendDefinition BLEND{BLEND_ENTRIES, 2};
const PropEffect EFFECTS[] = {{MAP_LAYER_EFFECT_HIDE, 1, 0, nullptr},     {MAP_LAYER_EFFECT_SHOW, 1, 0, nullptr},
                              {MAP_LAYER_EFFECT_ANIMATE, 2, 9, nullptr},  {MAP_LAYER_EFFECT_ANIMATE, 2, 0, nullptr},
                              {MAP_LAYER_EFFECT_ANIM_CONTINUOUS_BLEND, 2, 0, &BLEND},
                              {MAP_LAYER_EFFECT_SHOW, 3, 0, nullptr},     {17, 1, 0, nullptr}};
const AudioEffect AUDIO[] = {{1, MAP_LAYER_AUDIO_EFFECT_ENABLE}, {1, 9}};
const Layer LAYERS[] = {{1, &EFFECTS[0], 1, nullptr, 0},
                        {2, &EFFECTS[1], 1, AUDIO, 2},
                        {3, &EFFECTS[2], 3, nullptr, 0},
                        {4, &EFFECTS[3], 4, nullptr, 0}};
const Layer* FindLayer(uint32_t id) { return id >= 1 && id <= 4 ? &LAYERS[id - 1] : nullptr; }

void MakeSeeds(CFuzzSeeds& seeds) {
    using WldFuzz::Step;
    const WldFuzz::CFamily& f = s_family;
    seeds.Add(WldFuzz::Concat({Step(f.Selector(765), {1}), Step(f.Selector(766), {3, 2, 0, 9, 0, 3, 0x80, 0x01}),
                               Step(f.Selector(765), {4}), Step(f.Selector(765), {2}),
                               Step(f.Selector(766), {2, 1, 5, 4, 0})}));
    FuzzBytes add = {1, 5, 7, 0, 1, 0, 0, 0x80, 0x3F};
    add.resize(add.size() + 16 + 24, 0);
    seeds.Add(WldFuzz::Concat({Step(f.Selector(573), add), Step(f.Selector(765), {3}), Step(f.Selector(574), {1, 0, 5}),
                               Step(f.Selector(199), {1, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
                               Step(f.Selector(580), {2, 0, 0, 0, 0, 0, 0, 0, 0, 0x8C, 0x0B, 1})}));
}

void AddId(uint16_t id) {
    if (WldMsgGetDef(id) && s_family.count < 64)
        s_family.ids[s_family.count++] = id;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The thread's map thunk goes with its property context (made by the family).
    MapThunkStartup();
    WldFuzz::StartFamily(&s_family, 573, 583);
    AddId(199);
    AddId(765);
    AddId(766);
    DynamicProp::CContext::SetWorld(&s_props);
    CContext::SetWorld(&s_map);
    MapLayerSetFinder(&FindLayer);
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DynamicProp::CContext* props = DynamicPropClientContext();
    CContext* layers = MapLayerClientContext();
    const size_t half = size / 2;
    WldFuzz::RunFamily(s_family, data, half);
    if (layers->PendingCount() > 4)  // each layer waits once
        std::abort();
    props->OnMapLoaded();
    layers->OnMapLoaded();
    if (layers->PendingCount())
        std::abort();
    WldFuzz::RunFamily(s_family, data + half, size - half);
    for (int i = 0; i < 3; ++i)
        layers->Advance(0.2f);
    props->Reset();
    layers->Reset();
    if (s_props.colliders || s_props.models || s_map.colliders || layers->Effects()->GroupCount())
        std::abort();
    for (auto& prop : s_map.props)
        prop.visible = true;
    return 0;
}
