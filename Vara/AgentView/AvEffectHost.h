#pragma once
// The effect layer as the agent views use it: effects are created from
// their definitions, played on a model through the effect host of the view
// they belong to, stopped, launched from one model to another and moved.
// The effect system itself is not part of this library; the program
// installs it at start-up (AvSetEffects). Until then the inert default
// creates nothing, so every path of the views takes its "no effect" branch.
// Tests install a recording implementation.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Basics/StrGuid.h"
#include "Engine/Agent/AgPath.h"

namespace AgentView {

class IAvModel;

// An effect definition (a content record of the effect layer); 0 is none.
using AvEffectDef = uint32_t;
// An effect; 0 is none. A handle does not keep its effect alive: once the
// effect has ended the layer answers it as gone (IsAlive false) and ignores
// calls on it.
using AvEffect = uint32_t;

// Durations in milliseconds: 0 takes the definition's own length, -1 plays
// until the effect is stopped.
constexpr int32_t AV_EFFECT_DURATION_OWN = 0;
constexpr int32_t AV_EFFECT_DURATION_UNTIL_STOPPED = -1;

// Creation flags.
enum : uint32_t {
    AV_EFFECT_CREATE_KEPT = 0x1,
    AV_EFFECT_CREATE_CONTROLLED = 0x2,
};

// Definition kinds the views look at.
enum : uint32_t {
    AV_EFFECT_DEF_KIND_POINT = 4,
    AV_EFFECT_DEF_KIND_MATERIAL = 5,
};

// What an effect asks of the view it plays on: where to put itself, which
// points the host has and which material effects lie on it. Every query has
// a neutral answer so that hosts override only what they have.
class IAvEffectHost {
public:
    // Puts the effect into the world by the placement kind: targetAgent and
    // the two points are what the caller knows of the effect's aim; the two
    // scale flags together choose the camera-distance scale.
    virtual void PlaceEffect(AvEffect effect, uint32_t kind, uint32_t targetAgentId, const SectionPoint& fromPoint,
                             const SectionPoint& atPoint, bool scaleFlagA, bool scaleFlagB) {
        (void)effect, (void)kind, (void)targetAgentId, (void)fromPoint, (void)atPoint, (void)scaleFlagA,
            (void)scaleFlagB;
    }
    // The effect ended or left the host.
    virtual void OnEffectRemoved(AvEffect effect) { (void)effect; }
    // A material effect asks to be applied to the host's model.
    virtual void AddEffectMaterial(AvEffect effect) { (void)effect; }
    virtual bool IsMaterialEffect(AvEffect effect) {
        (void)effect;
        return false;
    }
    virtual bool IsMaterialFileEffect(AvEffect effect) {
        (void)effect;
        return false;
    }
    // The agent id of the host's agent (0: none).
    virtual uint32_t GetHostAgentId() { return 0; }

protected:
    ~IAvEffectHost() = default;
};

// Told by a host when its model changes, is lost, and when the host goes
// away (effects that follow a host listen).
class IAvEffectHostNotify {
public:
    virtual void OnHostModelChanged(IAvEffectHost* host) { (void)host; }
    virtual void OnHostModelLost(IAvEffectHost* host) { (void)host; }
    virtual void OnHostDestroyed(IAvEffectHost* host) { (void)host; }

protected:
    ~IAvEffectHostNotify() = default;
};

class IAvEffects {
public:
    // ---- Definitions ----
    virtual AvEffectDef FindDef(const Guid& guid) {
        (void)guid;
        return 0;
    }
    // By the content id of an effect record.
    virtual AvEffectDef FindDefById(uint32_t contentId) {
        (void)contentId;
        return 0;
    }
    // The effect record of a configuration mapping entry.
    virtual AvEffectDef FindConfiguredDef(uint32_t mappingEntry) {
        (void)mappingEntry;
        return 0;
    }
    virtual uint32_t GetDefKind(AvEffectDef def) {
        (void)def;
        return 0;
    }
    // A material definition's priority and material type (2: a material file).
    virtual int32_t GetDefMaterialPriority(AvEffectDef def) {
        (void)def;
        return 0;
    }
    virtual uint32_t GetDefMaterialType(AvEffectDef def) {
        (void)def;
        return 0;
    }
    // The token of a model effect's model (0 for other definitions).
    virtual uint64_t GetDefModelToken(AvEffectDef def) {
        (void)def;
        return 0;
    }

    // Keeps a definition's resources loaded ahead of its first use, until
    // as many unloads as preloads have come.
    virtual void Preload(AvEffectDef def) { (void)def; }
    virtual void Unload(AvEffectDef def) { (void)def; }

    // ---- Effects ----
    // An effect, or 0 when it cannot be made. Source and target are agent ids
    // (0: none).
    virtual AvEffect Create(AvEffectDef def, int32_t durationMs, uint32_t createFlags, uint32_t sourceAgentId,
                            uint32_t targetAgentId, float scale, uint32_t param) {
        (void)def, (void)durationMs, (void)createFlags, (void)sourceAgentId, (void)targetAgentId, (void)scale,
            (void)param;
        return 0;
    }
    // Plays the effect on the model (and toward the target model) through
    // the host; play flags bits 0 to 2 (and the wider words some callers
    // pass as they stand).
    virtual void Play(AvEffect effect, IAvEffectHost* host, IAvModel* model, IAvModel* targetModel,
                      uint64_t attachPoint, uint32_t playFlags) {
        (void)effect, (void)host, (void)model, (void)targetModel, (void)attachPoint, (void)playFlags;
    }
    // The same with a second point (a point of the target) as the offset.
    virtual void PlayWithOffset(AvEffect effect, IAvEffectHost* host, IAvModel* model, IAvModel* targetModel,
                                uint64_t attachPoint, uint64_t offsetPoint, uint32_t playFlags) {
        (void)effect, (void)host, (void)model, (void)targetModel, (void)attachPoint, (void)offsetPoint,
            (void)playFlags;
    }
    // flag: stopped by its owner.
    virtual void Stop(AvEffect effect, uint32_t flag) { (void)effect, (void)flag; }
    virtual void StopFade(AvEffect effect, float seconds) { (void)effect, (void)seconds; }
    // Moves the effect from its host to the agent's model between the two
    // points; false when it cannot.
    virtual bool Launch(AvEffect effect, uint32_t agentId, uint64_t fromPoint, uint64_t toPoint, uint32_t ms,
                        uint32_t value) {
        (void)effect, (void)agentId, (void)fromPoint, (void)toPoint, (void)ms, (void)value;
        return false;
    }
    virtual void LeaveHost(AvEffect effect) { (void)effect; }
    virtual void SetTransform(AvEffect effect, const Matrix43& frame, uint32_t section, float scale) {
        (void)effect, (void)frame, (void)section, (void)scale;
    }
    virtual void SetSourceAgent(AvEffect effect, uint32_t agentId) { (void)effect, (void)agentId; }
    virtual bool IsAlive(AvEffect effect) {
        (void)effect;
        return false;
    }
    virtual bool IsFinished(AvEffect effect) {
        (void)effect;
        return true;
    }
    virtual AvEffectDef GetDef(AvEffect effect) {
        (void)effect;
        return 0;
    }
    virtual void ReapplyMaterial(AvEffect effect) { (void)effect; }
    // Buff effects: refresh, the skill's end and the buff events (index 0 to
    // 2 with up to six values).
    virtual void Refresh(AvEffect effect) { (void)effect; }
    virtual void SkillEnded(AvEffect effect) { (void)effect; }
    virtual void BuffEvent(AvEffect effect, uint32_t index, const float values[6]) {
        (void)effect, (void)index, (void)values;
    }
    // The model an effect shows of its own (an arrow, a bolt), or null; no
    // reference is added.
    virtual IAvModel* GetModel(AvEffect effect) {
        (void)effect;
        return nullptr;
    }
    // Sets a shader parameter (four floats, by the hash of its name) on the
    // effect's model of the token.
    virtual void SetModelParameter(AvEffect effect, uint64_t modelToken, uint32_t name, const float value[4]) {
        (void)effect, (void)modelToken, (void)name, (void)value;
    }
    // Connects an effect between two models at a token (0: the default one).
    virtual void Connect(AvEffect effect, IAvModel* from, IAvModel* to, uint64_t token) {
        (void)effect, (void)from, (void)to, (void)token;
    }

protected:
    ~IAvEffects() = default;
};

// Installs the effect layer (null: the inert default again).
void AvSetEffects(IAvEffects* effects);
IAvEffects* AvEffects();

}  // namespace AgentView
