// The map layer client context and the handlers of module 29.

#include "Vara/World/MapLayer/MlyContext.h"

#include <cstdarg>
#include <cstdio>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/World/Frame/WldMsg.h"

namespace MapLayerClient {

namespace {

// One world for the whole program part, not one per context: SetWorld on any context changes it
// for all. Null means that there is no world yet, or no longer.
IMapLayerWorld* s_world = nullptr;
MapLayerCommon::IGuildHallValues* s_guildHall = nullptr;
LayerFinder s_finder = nullptr;
MapLayerLineSink s_sink = nullptr;

// The map props of a world that may not be there.
class CWorldProps final : public IMapProps {
public:
    IMapProps* Target() override { return s_world; }
    void* FindMapProp(uint64_t id) override { return s_world ? s_world->FindMapProp(id) : nullptr; }
    // This call and the prop calls after it don't test for a world. Their prop has to come from
    // FindMapProp, which gives null without one, and be used while that world is still set.
    bool IsPropVisible(void* p) override { return s_world->IsPropVisible(p); }
    void SetPropVisible(void* p, bool v) override { s_world->SetPropVisible(p, v); }
    void PlayPropAnimation(void* p, uint64_t t, uint32_t s) override { s_world->PlayPropAnimation(p, t, s); }
    bool PropHasModel(void* p) override { return s_world->PropHasModel(p); }
    void SetPropFade(void* p, float a) override { s_world->SetPropFade(p, a); }
    void StartPropAnimations(void* p, const uint64_t* t, const uint32_t* v, const float* w, unsigned n,
                             void** c) override {
        s_world->StartPropAnimations(p, t, v, w, n, c);
    }
    // A controller may be held longer than the world it came from, so the controller calls test
    // for one. Without a world the answer is false.
    bool SetControllerWeight(void* c, float w) override { return s_world && s_world->SetControllerWeight(c, w); }
    void StopController(void* c, float s) override {
        if (s_world)
            s_world->StopController(c, s);
    }
    void ReleaseController(void* c) override {
        if (s_world)
            s_world->ReleaseController(c);
    }
};
CWorldProps s_worldProps;

// The guild hall of a program that may not have given one: outside.
class CGuildHall final : public MapLayerCommon::IGuildHallValues {
public:
    bool InGuildHall() override { return s_guildHall && s_guildHall->InGuildHall(); }
    // With no guild hall given the answer is false and neither output is written.
    bool GetHallValues(uint32_t* counter, uint32_t* capacity) override {
        return s_guildHall && s_guildHall->GetHallValues(counter, capacity);
    }
};
CGuildHall s_hall;

[[gnu::format(printf, 1, 2)]] void Say(const char* format, ...) {
    if (!s_sink)
        return;
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    s_sink(line);
}

}  // namespace

// The collision manager and the effects hold the address of s_world or of the wrapper around it,
// so a change here reaches them at once.
void CContext::SetWorld(IMapLayerWorld* world) { s_world = world; }
void CContext::SetGuildHall(MapLayerCommon::IGuildHallValues* guildHall) { s_guildHall = guildHall; }
void MapLayerSetFinder(LayerFinder finder) { s_finder = finder; }
void MapLayerSetLineSink(MapLayerLineSink sink) { s_sink = sink; }

// ---- layer colliders

void* CPropCollisionManager::FindCollider(uint64_t propId) const {
    void* const* collider = m_colliders.Get(propId);
    return collider ? *collider : nullptr;
}

// A collider that exists takes any token, zero included, and stays in or out of the scene as it
// was. Without one, a token of zero does nothing and any other makes a collider and puts it in the
// scene.
void CPropCollisionManager::SetPropAnimation(uint64_t propId, uint64_t token) {
    IMapLayerWorld* world = *m_world;
    if (!world || !propId)
        return;
    if (void* collider = FindCollider(propId)) {
        world->SetColliderAnimation(collider, token);
        return;
    }
    if (!token)
        return;
    void* newCollision = world->CreateLayerCollider(propId, token);
    if (!newCollision)
        return;
    ASSERTMSG(!world->ColliderInScene(newCollision), "!newCollision->IsInScene()");
    // Recorded before it enters the scene, so the collider can already be found by its prop while
    // it enters.
    m_colliders.Add(propId, newCollision);
    world->ColliderEnterScene(newCollision);
}

// True only when an existing collider was in the scene and left it. A prop without a collider gets
// one that stays outside, and the result is false.
bool CPropCollisionManager::OnPropHidden(uint64_t propId) {
    IMapLayerWorld* world = *m_world;
    if (!world || !propId)
        return false;
    if (void* collider = FindCollider(propId))
        return world->ColliderInScene(collider) ? world->ColliderLeaveScene(collider) : false;
    void* newCollision = world->CreateLayerCollider(propId, 0);
    ASSERTMSG(!newCollision || !world->ColliderInScene(newCollision),
              "newCollision == NULL || !newCollision->IsInScene()");
    // Kept although it is not in the scene: a later OnPropShown finds it here and lets it enter.
    // Without the entry, showing the prop again would do nothing.
    if (newCollision)
        m_colliders.Add(propId, newCollision);
    return false;
}

// Never makes a collider. A prop without one was neither hidden nor animated through this manager
// since the last Reset, so there is nothing to bring back.
void CPropCollisionManager::OnPropShown(uint64_t propId) {
    IMapLayerWorld* world = *m_world;
    void* collider = world && propId ? FindCollider(propId) : nullptr;
    if (collider && !world->ColliderInScene(collider))
        world->ColliderEnterScene(collider);
}

// The colliders are destroyed through the world. With none set the table only forgets them, so
// Reset belongs before the world is taken away.
void CPropCollisionManager::Reset() {
    if (IMapLayerWorld* world = *m_world)
        for (auto& entry : m_colliders)
            world->DestroyLayerCollider(entry.value);
    m_colliders.Clear();
}

// ---- the context

CContext::CContext() : m_collision(&s_world), m_effects(&s_worldProps, &s_hall) {}

// Reset calls into the world, so s_world must be null or still alive when a context is destroyed.
CContext::~CContext() { Reset(); }

void CContext::Advance(float elapsedSeconds) { m_effects.Advance(elapsedSeconds); }

void CContext::Reset() {
    m_pending.Free();
    m_ids.Free();
    m_collision.Reset();
    m_effects.Reset();
    // With the flag gone, later layers wait in m_pending again until the next OnMapLoaded.
    m_flags &= ~FLAG_LOADED;
}

// Applies the layer at once when the map is loaded, else keeps it for OnMapLoaded. The pointer is
// kept, not a copy, so the layer must outlive the wait.
void CContext::ActivateLayer(const Layer* layer, uint32_t elapsedMs) {
    if (!layer)
        return;
    const uint32_t now = s_world ? s_world->NowMs() : 0;
    // The start is on the world's clock and never zero. At 10000 ms a layer running for 3000 ms
    // starts at 7000; one running for 12000 ms would start before the clock did and gets 1, as it
    // does when there is no world.
    const uint32_t start = elapsedMs < now ? now - elapsedMs : 1;
    if (IsLoaded()) {
        ApplyLayerPropEffects(*layer, start);
        ApplyLayerAudioEffects(*layer);
        return;
    }
    // A layer already waiting is not added twice, and the start from its first message stays. Once
    // the map is loaded there is no such test: each activation applies the layer again.
    for (const Pending& pending : m_pending)
        if (pending.layer == layer)
            return;
    m_pending.Add({layer, start});
}

void CContext::OnMapLoaded() {
    if (IsLoaded())
        return;
    // Layers apply in the order they came, so a later one has the last word on props they share.
    // Each keeps the start worked out on arrival, so the time spent waiting counts as running
    // time.
    for (const Pending& pending : m_pending) {
        ApplyLayerPropEffects(*pending.layer, pending.start);
        ApplyLayerAudioEffects(*pending.layer);
    }
    m_pending.Free();
    m_flags |= FLAG_LOADED;
}

// Runs the effects in the record's order; without a world it does nothing and writes no line.
void CContext::ApplyLayerPropEffects(const Layer& layer, uint32_t start) {
    IMapLayerWorld* world = s_world;
    if (!world)
        return;
    // One array is shared by all effects and refilled for each tag. Nothing called from here may
    // come back into this method, or it would overwrite the ids in use.
    TArray<uint64_t>& ids = m_ids;
    for (unsigned e = 0; e < layer.propCount; ++e) {
        const PropEffect& effect = layer.props[e];
        switch (effect.type) {
        case MAP_LAYER_EFFECT_SHOW: {
            world->GetTaggedProps(effect.tag, &ids);
            unsigned shown = 0;
            // An id set to zero marks a prop that needs no change, and the list keeps its length.
            // If 8 is already visible, {7, 8, 9} becomes {7, 0, 9}, and the line says 2 of 3. An
            // id whose prop is not found stays and is counted.
            for (uint64_t& id : ids) {
                if (void* prop = id ? world->FindMapProp(id) : nullptr) {
                    if (world->IsPropVisible(prop))
                        id = 0;
                    else
                        world->SetPropVisible(prop, true);
                }
                // Comes after the zeroing on purpose: for a prop that was already visible the id
                // is now 0, and its collider is left alone.
                m_collision.OnPropShown(id);
                shown += id ? 1 : 0;
            }
            m_effects.FadeIn(ids.Data(), ids.Count());
            Say("map layer %u: tag %u shows %u of %u props", layer.id, effect.tag, shown, ids.Count());
            break;
        }
        case MAP_LAYER_EFFECT_HIDE: {
            world->GetTaggedProps(effect.tag, &ids);
            unsigned hidden = 0;
            for (uint64_t& id : ids) {
                // Here the collider comes first, with the id still whole, so it leaves the scene
                // even when the prop is already invisible. Moved below the zeroing, it would miss
                // those props.
                m_collision.OnPropHidden(id);
                void* prop = id ? world->FindMapProp(id) : nullptr;
                if (prop && !world->IsPropVisible(prop))
                    id = 0;
                hidden += id ? 1 : 0;
            }
            // The props are not made invisible here; they are handed to the fade, with zeros for
            // those already hidden.
            m_effects.FadeOut(ids.Data(), ids.Count());
            Say("map layer %u: tag %u hides %u of %u props", layer.id, effect.tag, hidden, ids.Count());
            break;
        }
        case MAP_LAYER_EFFECT_ANIMATE:
            world->GetTaggedProps(effect.tag, &ids);
            for (const uint64_t id : ids) {
                if (void* prop = id ? world->FindMapProp(id) : nullptr)
                    world->PlayPropAnimation(prop, effect.animation, start);
                // The collider follows the animation even when the prop itself is not found. An id
                // of 0 is ignored by the manager.
                m_collision.SetPropAnimation(id, effect.animation);
            }
            Say("map layer %u: tag %u animates %u props from %u ms", layer.id, effect.tag, ids.Count(), start);
            break;
        case MAP_LAYER_EFFECT_ANIM_CONTINUOUS_BLEND:
            world->GetTaggedProps(effect.tag, &ids);
            // The props leave their earlier blend groups before the new blend starts, so two
            // blends don't drive one prop. This happens even when the definition is missing, and
            // the props then get no new blend.
            m_effects.RemovePropsFromGroups(ANIM_EFFECT_CONTINUOUS_BLEND, ids.Data(), ids.Count());
            if (DATA_CHECK_OK(effect.blend, "animBlend"))
                m_effects.StartBlend(ids.Data(), ids.Count(), effect.blend);
            Say("map layer %u: tag %u blends %u animations on %u props", layer.id, effect.tag,
                effect.blend ? effect.blend->count : 0u, ids.Count());
            break;
        default:
            // An unknown type is logged and passed over; the layer's remaining effects still
            // apply.
            DATA_CHECK_OK(false, "No valid case for switch variable 'effect.type' (%u)", effect.type);
            break;
        }
    }
    ids.Clear();
}

void CContext::ApplyLayerAudioEffects(const Layer& layer) {
    for (unsigned e = 0; e < layer.audioCount; ++e) {
        const AudioEffect& effect = layer.audio[e];
        // Tested before the on/off choice, because otherwise any unknown type would count as off.
        if (effect.type != MAP_LAYER_AUDIO_EFFECT_ENABLE && effect.type != MAP_LAYER_AUDIO_EFFECT_DISABLE) {
            DATA_CHECK_OK(false, "No valid case for switch variable 'effect.type' (%u)", effect.type);
            continue;
        }
        const bool on = effect.type == MAP_LAYER_AUDIO_EFFECT_ENABLE;
        // Without a world no sound is switched, but the line below is still written.
        if (s_world)
            s_world->SwitchTaggedSounds(effect.tag, on);
        Say("map layer %u: tag %u sounds %s", layer.id, effect.tag, on ? "on" : "off");
    }
}

}  // namespace MapLayerClient

namespace {

using MapLayerClient::Layer;

const Layer* FindLayer(uint32_t layerId) {
    return MapLayerClient::s_finder ? MapLayerClient::s_finder(layerId) : nullptr;
}

void RecvLayer765(const void* record) {
    const auto* msg = static_cast<const MapLayerMsg765*>(record);
    MapLayerClient::CContext* context = MapLayerClientContext();
    if (!WLD_MSG_CHECK(context, msg->msgId, "MapLayerClientContext()"))
        return;
    const Layer* layer = FindLayer(msg->layerId);
    // Written before the layer is checked, so a layer that the content lacks shows up in the
    // output too.
    MapLayerClient::Say("map layer 765: layer %u%s", msg->layerId,
                        !layer                ? " is not in the content"
                        : context->IsLoaded() ? ""
                                              : ", waits for the map");
    if (!WLD_MSG_CHECK(layer, msg->msgId, "mapLayer"))
        return;
    // An elapsed time of 0 starts the layer at the world's present time, or at 1 when that time is
    // 0.
    context->ActivateLayer(layer, 0);
}

void RecvLayer766(const void* record) {
    const auto* msg = static_cast<const MapLayerMsg766*>(record);
    MapLayerClient::CContext* context = MapLayerClientContext();
    if (!WLD_MSG_CHECK(context, msg->msgId, "MapLayerClientContext()") ||
        !WLD_MSG_CHECK(msg->entries || !msg->count, msg->msgId, "message.entries"))
        return;
    // The count is held to the list's limit here as well, and entries past it are ignored.
    const unsigned count = msg->count < MAP_LAYER_ACTIVATE_LIST_MAX ? msg->count : MAP_LAYER_ACTIVATE_LIST_MAX;
    for (unsigned i = 0; i < count; ++i) {
        const MapLayerMsgEntry& entry = msg->entries[i];
        const Layer* layer = FindLayer(entry.layerId);
        MapLayerClient::Say("map layer 766: layer %u, running %u ms%s", entry.layerId, entry.elapsedMs,
                            !layer                ? ", is not in the content"
                            : context->IsLoaded() ? ""
                                                  : ", waits for the map");
        // A layer the content does not have is dropped; the others apply.
        if (!WLD_MSG_CHECK(layer, msg->msgId, "mapLayer"))
            continue;
        context->ActivateLayer(layer, entry.elapsedMs);
    }
}

constexpr MsgFieldDef ML_VP = MsgField(MP_DWORD_PACKED);
constinit MsgFieldDef s_layerDef765[] = {MsgId(765), ML_VP, MsgEnd()};
constinit MsgFieldDef s_layerEntry[] = {ML_VP, ML_VP, MsgEnd()};
constinit MsgFieldDef s_layerDef766[] = {
    MsgId(766), MsgField(MP_ARRAY_VAR_SMALL, MAP_LAYER_ACTIVATE_LIST_MAX, s_layerEntry), MsgEnd()};

constexpr WldMsgEntry MAP_LAYER_MESSAGES[] = {
    {765, s_layerDef765, sizeof(MapLayerMsg765), &RecvLayer765},
    {766, s_layerDef766, sizeof(MapLayerMsg766), &RecvLayer766},
};

}  // namespace

void MapLayerCliContextStartup() { CMapLayerSlot::Register(); }

// The 2 is the number of rows in MAP_LAYER_MESSAGES; a row added without raising it would not be
// registered.
void MapLayerCliMsgStartup() { WldMsgRegister(MAP_LAYER_MSG_MODULE, MAP_LAYER_MESSAGES, 2); }
