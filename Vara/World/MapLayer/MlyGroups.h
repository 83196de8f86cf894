#pragma once
// The animation group manager of the map layer context: props a layer
// shows fade in, props it hides fade out and disappear, and props of a
// continuous-blend effect play a set of animations whose weights follow
// evaluators frame by frame. A prop belongs to at most one group of each
// type; groups are pooled and reused. The manager also holds the
// evaluator overrides and their listeners.
//
//   manager.FadeOut(ids, count);    // hidden once half a second has passed
//   manager.Advance(dt);            // every frame
//
// Everything runs on the client context thread.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Vara/World/MapLayer/MlyEvaluator.h"

namespace MapLayerClient {

// The map's props as the layers see them (the program's map, or a fake).
// A prop and an animation controller are opaque handles of the world.
class IMapProps {
public:
    virtual ~IMapProps() = default;
    // The props that answer the calls below: these, or the ones these pass
    // the calls on to (null: none). A group looping over its props asks once.
    virtual IMapProps* Target() { return this; }
    // Null when no loaded map module has the prop.
    virtual void* FindMapProp(uint64_t propId) = 0;
    virtual bool IsPropVisible(void* prop) = 0;
    virtual void SetPropVisible(void* prop, bool visible) = 0;
    virtual void PlayPropAnimation(void* prop, uint64_t token, uint32_t startMs) = 0;
    // False while the prop's model is not loaded.
    virtual bool PropHasModel(void* prop) = 0;
    // The model's fade value; nothing without a model.
    virtual void SetPropFade(void* prop, float alpha) = 0;
    // Starts every request in one operation; controllers[i] for request i
    // (null where the model gave none).
    virtual void StartPropAnimations(void* prop, const uint64_t* tokens, const uint32_t* variants, const float* weights,
                                     unsigned count, void** controllers) = 0;
    // False once the controller is gone (the reference is empty).
    virtual bool SetControllerWeight(void* controller, float weight) = 0;
    virtual void StopController(void* controller, float blendOutSeconds) = 0;
    virtual void ReleaseController(void* controller) = 0;
};

// The fade of a show or a hide, in seconds.
constexpr float FADE_SECONDS = 0.5f;
// A blend's animations fade out when its props leave it, in seconds.
constexpr float BLEND_OUT_SECONDS = 0.25f;

enum GroupType : uint32_t { ANIM_EFFECT_FADE = 0, ANIM_EFFECT_CONTINUOUS_BLEND = 1, ANIM_EFFECT_TYPES = 2 };

// One entry of a continuous blend: its animation and the evaluators whose
// ratio (blend / normal, clamped to 0..1) weights it.
struct BlendEntry {
    uint64_t animation;
    const MapLayerCommon::EvaluatorBlueprint* normal;
    const MapLayerCommon::EvaluatorBlueprint* blend;
};
struct BlendDefinition {
    const BlendEntry* entries;
    unsigned count;
};

class CGroup;

class CPropEffectManager {
public:
    CPropEffectManager(IMapProps* props, MapLayerCommon::IGuildHallValues* guildHall);
    ~CPropEffectManager();
    CPropEffectManager(const CPropEffectManager&) = delete;
    CPropEffectManager& operator=(const CPropEffectManager&) = delete;

    void Advance(float elapsedSeconds);
    // Ids of 0 are skipped.
    void FadeIn(const uint64_t* ids, unsigned count);
    void FadeOut(const uint64_t* ids, unsigned count);
    void StartBlend(const uint64_t* ids, unsigned count, const BlendDefinition* blend);
    void RemovePropsFromGroups(uint32_t type, const uint64_t* ids, unsigned count);
    void Reset();

    MapLayerCommon::CEvaluatorOverrides& Overrides() { return m_overrides; }
    IMapProps* Props() const { return m_propsWorld; }
    MapLayerCommon::IGuildHallValues* GuildHall() const { return m_guildHall; }

    // For tests and the program's lines.
    unsigned GroupCount() const { return m_animGroups.Count(); }
    unsigned ActiveGroupCount() const;
    // The group id the prop has in groups of the type; -1: none.
    int FindPropGroup(uint32_t type, uint64_t propId) const;

private:
    unsigned FindOrCreateGroup(uint32_t type);
    void AssignProps(unsigned groupId, uint32_t type, const uint64_t* ids, unsigned count);
    void Fade(const uint64_t* ids, unsigned count, uint32_t direction);

    IMapProps* m_propsWorld;
    MapLayerCommon::IGuildHallValues* m_guildHall;
    TArray<CGroup*> m_animGroups{64};
    // Looked up only, never walked: prop ids hash by one multiply.
    using GroupOfPropMap = TDictionary<uint64_t, unsigned, THashKeyFast<uint64_t>>;
    GroupOfPropMap m_fadeGroupOfProp{8};
    GroupOfPropMap m_blendGroupOfProp{8};
    GroupOfPropMap& GroupOfProp(uint32_t type) { return type ? m_blendGroupOfProp : m_fadeGroupOfProp; }
    const GroupOfPropMap& GroupOfProp(uint32_t type) const { return type ? m_blendGroupOfProp : m_fadeGroupOfProp; }
    // The scratch of AssignProps, kept from one call to the next.
    struct Leaving {
        unsigned group;
        uint64_t id;
    };
    TArray<uint64_t> m_moving{32};
    TArray<Leaving> m_leaving{32};
    TArray<uint64_t> m_runs{32};
    MapLayerCommon::CEvaluatorOverrides m_overrides;
};

}  // namespace MapLayerClient
