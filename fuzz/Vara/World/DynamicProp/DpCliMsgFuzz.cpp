// Arbitrary runs of dynamic prop messages (573, 574) through the world
// dispatcher, the first half before the map is loaded and the second on it,
// into a world that counts what enters and leaves: every message is taken,
// the waiting props stay in id order within their bound, and a reset takes
// out every collider and model that went in.

#include <cstdlib>

#include "Vara/World/DynamicProp/DpContext.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"

namespace {

using DynamicProp::CRecord;

WldFuzz::CFamily s_family;

class CCountingWorld final : public DynamicProp::IWorld {
public:
    void* CreateCollider(const CRecord& record, const Quaternion&) override {
        ++colliders;
        return const_cast<CRecord*>(&record);
    }
    void DestroyCollider(void*) override { --colliders; }
    void* CreateModel(const CRecord& record) override {
        ++models;
        return const_cast<CRecord*>(&record);
    }
    void ReleaseModel(void*) override { --models; }
    void UpdateModelView(void*, const Coord3f&) override {}
    void SetModelHighlight(void*, bool) override {}
    void SetHighlightParams(const float*, const float*) override {}
    bool GetCameraPosition(Coord3f* position) override {
        *position = {0, 0, 0};
        return true;
    }
    void QueryBox(const Coord3f&, const Coord3f&, TArray<CRecord*>*) override {}
    int colliders = 0, models = 0;
};
CCountingWorld s_world;

void MakeSeeds(CFuzzSeeds& seeds) {
    using WldFuzz::Step;
    const WldFuzz::CFamily& f = s_family;
    // 573: one prop, id 5, model 7, no animation, flags 1, scale 1, zero tokens, position and rotation.
    FuzzBytes add = {1, 5, 7, 0, 1, 0, 0, 0x80, 0x3F};
    add.resize(add.size() + 16 + 24, 0);
    FuzzBytes add2 = add;
    add2[1] = 3;
    seeds.Add(WldFuzz::Concat({Step(f.Selector(573), add), Step(f.Selector(573), add2), Step(f.Selector(574), {1, 0, 5}),
                               Step(f.Selector(573), add), Step(f.Selector(573), add)}));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WldFuzz::StartFamily(&s_family, 573, 574);
    DynamicProp::CContext::SetWorld(&s_world);
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DynamicProp::CContext* props = DynamicPropClientContext();
    const size_t half = size / 2;
    WldFuzz::RunFamily(s_family, data, half);
    if (props->DeferredCount() > DynamicProp::DEFERRED_MAX)
        std::abort();
    props->OnMapLoaded();
    WldFuzz::RunFamily(s_family, data + half, size - half);
    props->SetPropStateBits(5, 1);
    props->Advance(16);
    props->Reset();
    if (s_world.colliders || s_world.models || props->PropCount() || props->DeferredCount())
        std::abort();
    return 0;
}
