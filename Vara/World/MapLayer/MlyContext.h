#pragma once
// The map layer client context: the game server activates map layers by id
// (765, and 766 with the time each one has been running), and each layer
// shows or hides tagged map props with a short fade, plays an animation on
// them, blends animations on them by live values and switches tagged sound
// sources of the map on or off. While the map is loading, layers wait, with
// the time of their activation, until the map loader reports the map
// complete. Props a layer hides lose their collision; props it animates get
// an animated collider of the layer's own. One per client context thread,
// in property slot 48.
//
//   MapLayerClientContext()->ActivateLayer(layer, elapsedMs);
//   MapLayerClientContext()->Advance(dt);   // the view, once a frame
//
// Everything runs on the client context thread.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/MapLayer/MlyGroups.h"

namespace MapLayerClient {

enum PropEffectType : uint32_t {
    MAP_LAYER_EFFECT_SHOW = 0,
    MAP_LAYER_EFFECT_HIDE = 1,
    MAP_LAYER_EFFECT_ANIMATE = 2,
    MAP_LAYER_EFFECT_ANIM_CONTINUOUS_BLEND = 3,
};
enum AudioEffectType : uint32_t { MAP_LAYER_AUDIO_EFFECT_ENABLE = 0, MAP_LAYER_AUDIO_EFFECT_DISABLE = 1 };

struct PropEffect {
    uint32_t type;
    uint32_t tag;
    uint64_t animation;            // animate
    const BlendDefinition* blend;  // continuous blend
};
struct AudioEffect {
    uint32_t tag;
    uint32_t type;
};
// A map layer record (content type 220).
struct Layer {
    uint32_t id;
    const PropEffect* props;
    unsigned propCount;
    const AudioEffect* audio;
    unsigned audioCount;
};

// The loaded map as the layers change it.
class IMapLayerWorld : public IMapProps {
public:
    // The ids of the map props with the tag (out emptied first).
    virtual void GetTaggedProps(uint32_t tag, TArray<uint64_t>* out) = 0;
    // A keyframed collider made from the map prop, playing the token; null
    // when the prop has no collision.
    virtual void* CreateLayerCollider(uint64_t propId, uint64_t token) = 0;
    virtual void DestroyLayerCollider(void* collider) = 0;
    virtual bool ColliderInScene(void* collider) = 0;
    virtual void ColliderEnterScene(void* collider) = 0;
    virtual bool ColliderLeaveScene(void* collider) = 0;
    virtual void SetColliderAnimation(void* collider, uint64_t token) = 0;
    // Every sound location with the tag that lies on a tile of the map
    // switches its sound source on or off.
    virtual void SwitchTaggedSounds(uint32_t tag, bool on) = 0;
    virtual uint32_t NowMs() = 0;
};

// The layer colliders of props whose collision follows the layers.
class CPropCollisionManager {
public:
    explicit CPropCollisionManager(IMapLayerWorld** world) : m_world(world) {}
    ~CPropCollisionManager() { Reset(); }
    CPropCollisionManager(const CPropCollisionManager&) = delete;
    CPropCollisionManager& operator=(const CPropCollisionManager&) = delete;

    void SetPropAnimation(uint64_t propId, uint64_t token);
    bool OnPropHidden(uint64_t propId);
    void OnPropShown(uint64_t propId);
    void Reset();
    void* FindCollider(uint64_t propId) const;

private:
    IMapLayerWorld** m_world;
    TDictionary<uint64_t, void*> m_colliders{8};
};

class CContext {
public:
    CContext();
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    CPropCollisionManager* Collision() { return &m_collision; }
    CPropEffectManager* Effects() { return &m_effects; }
    void Advance(float elapsedSeconds);
    void Reset();
    void OnMapLoaded();
    void ActivateLayer(const Layer* layer, uint32_t elapsedMs);

    bool IsLoaded() const { return (m_flags & FLAG_LOADED) != 0; }
    unsigned PendingCount() const { return m_pending.Count(); }
    uint32_t PendingStart(unsigned i) const { return m_pending[i].start; }

    // The map the layers change (the program's; null: none, nothing applies).
    static void SetWorld(IMapLayerWorld* world);
    static void SetGuildHall(MapLayerCommon::IGuildHallValues* guildHall);

private:
    static constexpr uint32_t FLAG_LOADED = 0x1;
    struct Pending {
        const Layer* layer;
        uint32_t start;
    };
    void ApplyLayerPropEffects(const Layer& layer, uint32_t start);
    void ApplyLayerAudioEffects(const Layer& layer);

    CPropCollisionManager m_collision;
    CPropEffectManager m_effects;
    TArray<Pending> m_pending{32};
    // The tagged props of the effect being applied, kept from one to the next.
    TArray<uint64_t> m_ids{32};
    uint32_t m_flags = 0;
};

// The layers the messages name (the content's, or a test's).
using LayerFinder = const Layer* (*)(uint32_t layerId);
void MapLayerSetFinder(LayerFinder finder);
// Each layer activation as it is received and applied, as a line; null stops it.
using MapLayerLineSink = void (*)(const char* line);
void MapLayerSetLineSink(MapLayerLineSink sink);

}  // namespace MapLayerClient

constexpr unsigned PROP_SLOT_MAP_LAYER_CLIENT = 48;
using CMapLayerSlot = TWorldContextSlot<MapLayerClient::CContext, PROP_SLOT_MAP_LAYER_CLIENT>;
inline MapLayerClient::CContext* MapLayerClientContext() { return CMapLayerSlot::Get(); }

// Module 29 on the game channel, from the server: 765 {layer id (varint)};
// 766 {u8 count, at most 200 of {layer id, elapsed milliseconds (varints)}}.
constexpr uint32_t MAP_LAYER_MSG_MODULE = 29;
constexpr unsigned MAP_LAYER_ACTIVATE_LIST_MAX = 200;

#pragma pack(push, 1)
struct MapLayerMsg765 {
    uint16_t msgId;
    uint32_t layerId;
};
struct MapLayerMsgEntry {
    uint32_t layerId;
    uint32_t elapsedMs;
};
struct MapLayerMsg766 {
    uint16_t msgId;
    uint8_t count;
    const MapLayerMsgEntry* entries;
};
#pragma pack(pop)
static_assert(sizeof(MapLayerMsg765) == 6 && sizeof(MapLayerMsg766) == 11);

void MapLayerCliContextStartup();
void MapLayerCliMsgStartup();
