// vl2-charplay's map steps and the printing map of the map contexts.

#include "tools/CharPlay/CharPlayMap.h"

#include <cstdarg>
#include <cstdio>
#include <map>

#include "Vara/World/DynamicProp/DpContext.h"
#include "Vara/World/MapEffect/MapEffectCli.h"
#include "Vara/World/MapLabel/MapLabelTable.h"
#include "Vara/World/MapLayer/MlyContext.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

using namespace MapLayerClient;

// Stands in for the map under the dynamic prop and map layer contexts and prints the calls that
// change it. The map-watch step installs the two printing worlds, the layer finder and the line
// sinks; map-loaded then tells both contexts that the map is there, and map-frames advances the
// layers. The printing layer map keeps a small state of its own (visibility, fade, colliders in
// the scene), so the contexts read back what they set. CharPlayMapStop has to reset the contexts
// before it takes the worlds away.
__attribute__((format(printf, 1, 2))) void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("map", format, args);
    va_end(args);
}

// Fits the sinks, which hand over finished text. It goes through "%s" so that a percent sign in
// the text is not read as a format.
void Line(const char* line) { Print("%s", line); }

// The dynamic props' world: every collider and model printed.
class CPrintingPropWorld final : public DynamicProp::IWorld {
public:
    // The record itself serves as the handle, and DestroyCollider casts it back to name the prop.
    // The record must therefore still exist when its collider is destroyed; the models work the
    // same way.
    void* CreateCollider(const DynamicProp::CRecord& r, const Quaternion&) override {
        Print("prop %u: collider made", r.GetId());
        return const_cast<DynamicProp::CRecord*>(&r);
    }
    void DestroyCollider(void* c) override {
        Print("prop %u: collider gone", static_cast<DynamicProp::CRecord*>(c)->GetId());
    }
    void* CreateModel(const DynamicProp::CRecord& r) override {
        Print("prop %u: model file %u in the world", r.GetId(), r.GetDesc().modelFileId);
        return const_cast<DynamicProp::CRecord*>(&r);
    }
    void ReleaseModel(void* m) override {
        Print("prop %u: model gone", static_cast<DynamicProp::CRecord*>(m)->GetId());
    }
    void UpdateModelView(void*, const Coord3f&) override {}
    void SetModelHighlight(void*, bool) override {}
    void SetHighlightParams(const float*, const float*) override {}
    // Puts the camera at the origin and reports success, so distances are measured from there in
    // every run.
    bool GetCameraPosition(Coord3f* position) override {
        *position = {0, 0, 0};
        return true;
    }
    void QueryBox(const Coord3f&, const Coord3f&, TArray<DynamicProp::CRecord*>*) override {}
};

// The map of the layers: its props and colliders, every call printed.
class CPrintingLayerMap final : public IMapLayerWorld {
public:
    struct Prop {
        uint64_t id;
        bool visible;
        float fade;
    };
    // Props 11 and 13 start shown at full fade, 12 starts hidden at 0, so both directions of a
    // show or hide can be seen.
    std::map<uint64_t, Prop> props = {{11, {11, true, 1}}, {12, {12, false, 0}}, {13, {13, true, 1}}};

    static Prop& P(void* p) { return *static_cast<Prop*>(p); }
    // Returns a pointer into the map's node, or null for an unknown id. The pointers stay good
    // because props are not added or erased after construction.
    void* FindMapProp(uint64_t id) override {
        auto it = props.find(id);
        return it == props.end() ? nullptr : &it->second;
    }
    bool IsPropVisible(void* p) override { return P(p).visible; }
    void SetPropVisible(void* p, bool v) override {
        P(p).visible = v;
        Print("map prop %llu %s", static_cast<unsigned long long>(P(p).id), v ? "shown" : "hidden");
    }
    void PlayPropAnimation(void* p, uint64_t token, uint32_t start) override {
        Print("map prop %llu plays animation 0x%llx from %s", static_cast<unsigned long long>(P(p).id),
              static_cast<unsigned long long>(token), start == 1 ? "the start" : "its activation");
    }
    bool PropHasModel(void*) override { return true; }
    void SetPropFade(void* p, float a) override {
        // Only a changed fade is printed, so frames that set the same value again add no lines.
        if (a != P(p).fade)
            Print("map prop %llu fade %.1f", static_cast<unsigned long long>(P(p).id), static_cast<double>(a));
        P(p).fade = a;
    }
    // The prop pointer doubles as the controller handle for each of the n animations. The weight,
    // stop and release calls ignore it, so nothing has to be freed.
    void StartPropAnimations(void* p, const uint64_t*, const uint32_t*, const float*, unsigned n, void** c) override {
        for (unsigned i = 0; i < n; ++i)
            c[i] = p;
    }
    bool SetControllerWeight(void*, float) override { return true; }
    void StopController(void*, float) override {}
    void ReleaseController(void*) override {}
    void GetTaggedProps(uint32_t tag, TArray<uint64_t>* out) override {
        out->Clear();
        // Ids below 13 belong to tag 1 and the rest to tag 2: asking for tag 1 gives 11 and 12,
        // for tag 2 gives 13.
        for (const auto& [id, prop] : props)
            if ((id < 13 ? 1u : 2u) == tag)
                out->Add(id);
    }
    void* CreateLayerCollider(uint64_t id, uint64_t token) override {
        Print("map prop %llu: layer collider made (animation 0x%llx)", static_cast<unsigned long long>(id),
              static_cast<unsigned long long>(token));
        // A new collider starts outside the scene and enters only through ColliderEnterScene. Its
        // handle is the prop pointer, so P works on it as on a prop.
        inScene[id] = false;
        return FindMapProp(id);
    }
    void DestroyLayerCollider(void* c) override {
        Print("map prop %llu: layer collider gone", static_cast<unsigned long long>(P(c).id));
        inScene.erase(P(c).id);
    }
    bool ColliderInScene(void* c) override { return inScene[P(c).id]; }
    void ColliderEnterScene(void* c) override {
        inScene[P(c).id] = true;
        Print("map prop %llu: layer collider enters the scene", static_cast<unsigned long long>(P(c).id));
    }
    bool ColliderLeaveScene(void* c) override {
        inScene[P(c).id] = false;
        Print("map prop %llu: layer collider leaves the scene", static_cast<unsigned long long>(P(c).id));
        return true;
    }
    void SetColliderAnimation(void* c, uint64_t token) override {
        Print("map prop %llu: layer collider animation 0x%llx", static_cast<unsigned long long>(P(c).id),
              static_cast<unsigned long long>(token));
    }
    void SwitchTaggedSounds(uint32_t tag, bool on) override { Print("sounds of tag %u %s", tag, on ? "on" : "off"); }
    // A clock far past every elapsed time the scripts send.
    uint32_t NowMs() override { return 1000000; }

    std::map<uint64_t, bool> inScene;
};

// The game content's layers (as vl2-content-server writes them): 1 hides
// tag 1; 2 shows tag 1 and turns tag 2.
constexpr uint64_t TURN_ANIMATION = 0x4D696C6C;
const PropEffect HIDE_GATE{MAP_LAYER_EFFECT_HIDE, 1, 0, nullptr};
const PropEffect SHOW_AND_TURN[] = {{MAP_LAYER_EFFECT_SHOW, 1, 0, nullptr},
                                    {MAP_LAYER_EFFECT_ANIMATE, 2, TURN_ANIMATION, nullptr}};
// Each entry is the layer's id, its effects and their number. The number must match what the
// pointer leads to: one for HIDE_GATE, two for SHOW_AND_TURN.
const Layer LAYERS[] = {{1, &HIDE_GATE, 1, nullptr, 0}, {2, SHOW_AND_TURN, 2, nullptr, 0}};
// The id less one is the index, so layer 2 is LAYERS[1]. A new layer needs its place in the array
// and its id in this test; other ids give null.
const Layer* FindLayer(uint32_t id) { return id == 1 || id == 2 ? &LAYERS[id - 1] : nullptr; }

CPrintingPropWorld* s_propWorld = nullptr;
CPrintingLayerMap* s_layerMap = nullptr;

// Can be repeated: existing worlds are kept, with the state of their props, and only installed
// again.
void Watch() {
    if (!s_propWorld)
        s_propWorld = new CPrintingPropWorld;
    if (!s_layerMap)
        s_layerMap = new CPrintingLayerMap;
    DynamicProp::CContext::SetWorld(s_propWorld);
    CContext::SetWorld(s_layerMap);
    MapLayerSetFinder(&FindLayer);
    MapEffectsSetReceivedSink(Line);
    MapLabelSetReceivedSink(Line);
    DynamicPropSetReceivedSink(Line);
    MapLayerSetLineSink(Line);
}

}  // namespace

void CharPlayMapStartup() {
    MapEffectsCliContextStartup();
    MapLabelCliContextStartup();
    DynamicPropCliContextStartup();
    MapLayerCliContextStartup();
}

bool CharPlayMapCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    *ok = true;
    if (name == "map-watch" && n.empty()) {
        Watch();
    } else if (name == "map-loaded" && n.empty()) {
        DynamicProp::CContext* props = DynamicPropClientContext();
        CContext* layers = MapLayerClientContext();
        *ok = props && layers;
        // The name was a map step, so the call returns true and the failure goes out through *ok.
        if (!*ok)
            return true;
        // The counts are printed before OnMapLoaded, while the waiting props and layers are still
        // counted as waiting.
        Print("the map is loaded: %u dynamic props and %u map layers wait", props->DeferredCount(),
              layers->PendingCount());
        props->OnMapLoaded();
        layers->OnMapLoaded();
    } else if (name == "map-frames" && n.size() == 1) {
        // Frames of a tenth of a second.
        CContext* layers = MapLayerClientContext();
        *ok = layers != nullptr;
        // Five frames advance the fades by half a second. Without a layer context the loop does
        // not run, but the line below is still printed.
        for (uint32_t i = 0; layers && i < n[0]; ++i)
            layers->Advance(0.1f);
        Print("%u frames", n[0]);
    } else {
        return false;
    }
    return true;
}

// The resets come first, while the worlds and sinks are still installed, so that what the contexts
// tear down reaches live objects and is printed. The pointers are then cleared before the worlds
// are deleted, so that no context keeps the address of a freed world. Without an earlier map-watch
// both deletes get null, which does nothing.
void CharPlayMapStop() {
    if (DynamicProp::CContext* props = DynamicPropClientContext())
        props->Reset();
    if (CContext* layers = MapLayerClientContext())
        layers->Reset();
    MapEffectsSetReceivedSink(nullptr);
    MapLabelSetReceivedSink(nullptr);
    DynamicPropSetReceivedSink(nullptr);
    MapLayerSetLineSink(nullptr);
    MapLayerSetFinder(nullptr);
    CContext::SetWorld(nullptr);
    DynamicProp::CContext::SetWorld(nullptr);
    delete s_layerMap;
    delete s_propWorld;
    s_layerMap = nullptr;
    s_propWorld = nullptr;
}
