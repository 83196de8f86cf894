// The map layers' map in Vl2.

#include "Vara/Main/MainMapLayers.h"

#include <bit>
#include <cstdio>

#include "Core/Basics/Str.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Map/Audio/MapAudioManager.h"
#include "Engine/Map/Collide/CoKeyframed.h"
#include "Engine/Map/Collide/CoScene.h"
#include "Engine/Map/Format/MapFormatCollide.h"
#include "Engine/Map/MapThunk.h"
#include "Engine/Map/Prop/PropContext.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelAnimControl.h"
#include "Vara/Main/MainWorldHooks.h"
#include "Vara/View/ViewSlots.h"
#include "Vara/World/MapLayer/MlyContent.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/World/MapLayer/MlyContext.h"
#include "Vara/World/Tag/TagCliContext.h"

namespace {

void (*s_layerLine)(const char* text) = nullptr;

// The fade value's mode on the model and its children.
constexpr int32_t PROP_FADE_MODE = 1;
// The model layer the blends play on.
constexpr uint32_t BLEND_ANIM_LAYER = 0;

// A map prop's collision carried by a layer: every collision part of the
// prop, taken out of the map's static collision while the collider lives.
struct LayerCollider {
    uint64_t propId = 0;
    CColliderKeyframed* parts[MAP_COLLIDE_PROP_PARTS_MAX] = {};
    unsigned count = 0;
    bool inScene = false;
};

class CLayerMap final : public MapLayerClient::IMapLayerWorld, private IColliderNotify {
public:
    void* FindMapProp(uint64_t propId) override {
        auto* props = dynamic_cast<MapPropContext*>(MapThunkGetProps());
        return props ? props->FindProp(propId) : nullptr;
    }
    bool IsPropVisible(void* prop) override { return P(prop)->IsVisible(); }
    void SetPropVisible(void* prop, bool visible) override { P(prop)->SetVisible(visible); }
    void PlayPropAnimation(void* prop, uint64_t token, uint32_t startMs) override {
        P(prop)->SetAnimationEx(token, startMs);
    }
    bool PropHasModel(void* prop) override { return P(prop)->GetModel() != nullptr; }
    // Every model instance of the prop (an instance prop has one a copy).
    void SetPropFade(void* prop, float alpha) override {
        for (unsigned copy = 0; IModel* model = MainWorldPropModel(P(prop)->GetModel(), copy); ++copy)
            model->SetAlpha(alpha, PROP_FADE_MODE, true);
    }
    // The model's animations start at their first weights; the prop stands
    // for their controllers.
    void StartPropAnimations(void* prop, const uint64_t* tokens, const uint32_t* variants, const float*,
                             unsigned count, void** controllers) override {
        IModel* model = MainWorldPropModel(P(prop)->GetModel(), 0);
        TArray<ModelAnimPlayDesc> requests{8};
        for (unsigned i = 0; i < count; ++i) {
            ModelAnimPlayDesc& request = requests.New();
            request = {};
            request.token = tokens[i];
            request.fadeOthers = variants[i];
            request.speed = 1.0f;
            request.duration = -1.0f;
            controllers[i] = prop;
        }
        if (model && count)
            model->PlayAnimations(BLEND_ANIM_LAYER, count, requests.Data(), static_cast<IModelAnimControl**>(nullptr));
    }
    bool SetControllerWeight(void*, float) override { return true; }
    void StopController(void* controller, float seconds) override {
        if (IModel* model = MainWorldPropModel(P(controller)->GetModel(), 0))
            model->FadeOutLayer(BLEND_ANIM_LAYER, seconds);
    }
    void ReleaseController(void*) override {}
    void GetTaggedProps(uint32_t tag, TArray<uint64_t>* out) override {
        out->Clear();
        if (TagClient::CContext* tags = TagClientContext())
            tags->GetCommonPropIds(tag, out);
    }
    // The prop's collision parts (its key, then its key and a part step
    // each) leave the map's static collision for the layer's collider,
    // which starts out of the scene; they return with the collider.
    void* CreateLayerCollider(uint64_t propId, uint64_t) override {
        auto* scene = static_cast<CCollideScene*>(MapThunkGetCollide());
        const CCollideEntity* base = scene ? scene->FindProp(propId) : nullptr;
        if (!base)
            return nullptr;
        auto* collider = MemNew<LayerCollider>(MemCategoryGetVara());
        collider->propId = propId;
        for (unsigned part = 0; part < MAP_COLLIDE_PROP_PARTS_MAX; ++part) {
            const uint64_t key = propId + MAP_COLLIDE_PROP_PART_STEP * part;
            if (part && !MainMapLayerIsPropPart(*base, scene->FindProp(key)))
                break;
            if (CColliderKeyframed* body = CColliderKeyframed::CreateFromProp(scene, key, 0, this))
                collider->parts[collider->count++] = body;
        }
        SayCollision(*collider, "is the layers', out of the scene");
        return collider;
    }
    void DestroyLayerCollider(void* handle) override {
        auto* collider = static_cast<LayerCollider*>(handle);
        for (unsigned i = 0; i < collider->count; ++i)
            collider->parts[i]->Release();
        MemDelete(collider);
    }
    bool ColliderInScene(void* handle) override { return static_cast<LayerCollider*>(handle)->inScene; }
    void ColliderEnterScene(void* handle) override {
        auto* collider = static_cast<LayerCollider*>(handle);
        for (unsigned i = 0; i < collider->count; ++i)
            if (!collider->parts[i]->IsInScene())
                collider->parts[i]->EnterScene();
        collider->inScene = true;
        SayCollision(*collider, "enters the scene");
    }
    bool ColliderLeaveScene(void* handle) override {
        auto* collider = static_cast<LayerCollider*>(handle);
        for (unsigned i = 0; i < collider->count; ++i)
            if (collider->parts[i]->IsInScene())
                collider->parts[i]->LeaveScene();
        collider->inScene = false;
        SayCollision(*collider, "leaves the scene");
        return true;
    }
    // The map's collision has one state a prop: the collider keeps it.
    void SetColliderAnimation(void*, uint64_t) override {}
    // Each sound location of the tag names the map's sound source (its data
    // id) that lies at its point; Vl2's map is one tile, whose audio holds
    // every source of the map.
    void SwitchTaggedSounds(uint32_t tag, bool on) override {
        TagClient::CContext* tags = TagClientContext();
        auto* audio = dynamic_cast<MapAudioManager*>(MapThunkGetAudio());
        unsigned cursor = 0;
        while (const void* record =
                   tags ? tags->FindNextTagged(TagSchema::CONTENT_TYPE_TAGGED_A, tag, &cursor) : nullptr) {
            const uint32_t kind = CharClient::ProgressContentU32(record, TagSchema::TAGGED_A_LOCATION_KIND);
            if (!DATA_CHECK_OK(kind == TagSchema::TAGGED_A_LOCATION_POINT,
                               "No valid case for switch variable 'locationType' (%u)", kind))
                continue;
            float at[3];
            for (uint32_t i = 0; i < 3; ++i)
                at[i] = std::bit_cast<float>(CharClient::ProgressContentU32(record, TagSchema::TAGGED_A_LOCATION + 4 * i));
            const uint32_t id = CharClient::ProgressContentU32(record, ContentSchema::RECORD_DATA_ID);
            const bool there = audio && audio->FindRegion(id);
            if (there)
                audio->EnableRegion(id, on);
            if (s_layerLine) {
                char text[128];
                std::snprintf(text, sizeof text, "the map's sound source %u at (%.0f, %.0f) %s", id, at[0], at[1],
                              !there ? "is not on the map" : on ? "sounds" : "is silent");
                s_layerLine(text);
            }
        }
    }
    uint32_t NowMs() override { return TimeGetMs(); }

private:
    void OnColliderNotify(const ColliderNotifyRecord&) override {}
    static void SayCollision(const LayerCollider& collider, const char* what) {
        if (!s_layerLine)
            return;
        char text[128];
        std::snprintf(text, sizeof text, "map prop %llu's collision (%u part%s) %s",
                  static_cast<unsigned long long>(collider.propId), collider.count, collider.count == 1 ? "" : "s",
                  what);
        s_layerLine(text);
    }
    static PrProp* P(void* prop) { return static_cast<PrProp*>(prop); }
};

CLayerMap* s_layerMap = nullptr;

// The loaded map's prop tags, read from its prop module.
class CMapPropTagsView final : public TagClient::IMapPropTags {
public:
    // The keys are looked up by the tag context for every key and tag at
    // load and for every tag at a layer switch: indexed once (the first of
    // a repeated key stands for it).
    explicit CMapPropTagsView(MapPropContext* props) : m_props(props) {
        for (unsigned i = 0; i < props->GetTagKeyCount(); ++i)
            if (!m_index.Get(props->GetTagKey(i).key))
                m_index.Add(props->GetTagKey(i).key, i);
    }
    unsigned GetKeyCount() override { return m_props->GetTagKeyCount(); }
    uint32_t GetKey(unsigned index) override { return m_props->GetTagKey(index).key; }
    unsigned GetTagGuidCount(uint32_t key) override {
        const MapPropContext::TagKey* found = Find(key);
        return found ? found->guidCount : 0;
    }
    Guid GetTagGuid(uint32_t key, unsigned index) override {
        const MapPropContext::TagKey* found = Find(key);
        return found && index < found->guidCount ? m_props->GetTagGuid(found->firstGuid + index) : Guid{};
    }
    unsigned GetPropIdCount(uint32_t key) override {
        const MapPropContext::TagKey* found = Find(key);
        return found ? found->idCount : 0;
    }
    uint64_t GetPropId(uint32_t key, unsigned index) override {
        const MapPropContext::TagKey* found = Find(key);
        return found && index < found->idCount ? m_props->GetTaggedPropId(found->firstId + index) : 0;
    }
    MapPropContext* GetProps() const { return m_props; }

private:
    const MapPropContext::TagKey* Find(uint32_t key) const {
        const unsigned* index = m_index.Get(key);
        return index ? &m_props->GetTagKey(*index) : nullptr;
    }
    MapPropContext* m_props;
    TDictionary<uint32_t, unsigned> m_index;
};

CMapPropTagsView* s_propTags = nullptr;

void UninstallPropTags() {
    TagClient::TagCliSetMapPropTags(nullptr);
    if (TagClient::CContext* tags = TagClientContext())
        tags->Reset();
    MemDelete(s_propTags);
    s_propTags = nullptr;
}

// The map's prop tags for the tag context, before the layers look for their props.
void InstallPropTags() {
    auto* props = dynamic_cast<MapPropContext*>(MapThunkGetProps());
    if (s_propTags && s_propTags->GetProps() == props)
        return;
    UninstallPropTags();
    TagClient::CContext* tags = TagClientContext();
    if (!props || !tags)
        return;
    s_propTags = MemNew<CMapPropTagsView>(MemCategoryGetVara(), props);
    TagClient::TagCliSetMapPropTags(s_propTags);
    // The content's tagged records (the sound locations the layers switch).
    tags->BuildTaggedContent();
    tags->BuildCommonPropIds();
    if (s_layerLine) {
        unsigned tagged = 0;
        for (unsigned i = 0; i < props->GetTagKeyCount(); ++i)
            tagged += props->GetTagKey(i).idCount;
        const unsigned keys = tags->GetCommonPropKeyCount();
        char text[96];
        StrPrintf(text, sizeof text, "the map's props: %u tag key%s, %u props tagged", keys, keys == 1 ? "" : "s",
                  tagged);
        s_layerLine(text);
    }
}

void LayersStep(void*, const View::ViewStepArgs& args) {
    if (MapLayerClient::CContext* layers = MapLayerClientContext())
        layers->Advance(args.a);
}

}  // namespace

// A further part stands where its prop stands, at its size (it may be
// turned); a prop a part step away anywhere else is a prop of its own.
bool MainMapLayerIsPropPart(const CCollideEntity& prop, const CCollideEntity* part) {
    return part && part->position.x == prop.position.x && part->position.y == prop.position.y &&
           part->position.z == prop.position.z && part->scale == prop.scale;
}

void MainMapLayersStart(void (*line)(const char* text)) {
    s_layerLine = line;
    if (!s_layerMap)
        s_layerMap = MemNew<CLayerMap>(MemCategoryGetVara());
    MapLayerClient::CContext::SetWorld(s_layerMap);
    MapLayerClient::MapLayerSetFinder(&MapLayerContentFind);
    MapLayerClient::MapLayerSetLineSink(line);
    View::ViewSetStepSlot(View::STEP_MAP_LAYER, LayersStep, nullptr);
}

void MainMapLayersMapLoaded() {
    MapLayerClient::CContext* layers = MapLayerClientContext();
    if (!layers || layers->IsLoaded())
        return;
    InstallPropTags();
    const unsigned waiting = layers->PendingCount();
    layers->OnMapLoaded();
    if (s_layerLine) {
        char text[96];
        StrPrintf(text, sizeof text, "the map is loaded: %u map layer%s applied", waiting, waiting == 1 ? "" : "s");
        s_layerLine(text);
    }
}

void MainMapLayersReset() {
    if (MapLayerClient::CContext* layers = MapLayerClientContext())
        layers->Reset();
    UninstallPropTags();
}

void MainMapLayersStop() {
    MainMapLayersReset();
    View::ViewSetStepSlot(View::STEP_MAP_LAYER, nullptr, nullptr);
    MapLayerClient::MapLayerSetLineSink(nullptr);
    MapLayerClient::MapLayerSetFinder(nullptr);
    MapLayerClient::CContext::SetWorld(nullptr);
    MapLayerContentClear();
    MemDelete(s_layerMap);
    s_layerMap = nullptr;
    s_layerLine = nullptr;
}
