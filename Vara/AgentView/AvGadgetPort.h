#pragma once
// What the gadget, attack-target and capture-point views need of the gadget
// client and of the skill records: the gadget client context answers it for
// the gadgets the server runs; tests and tools give gadgets of their own.
// Every optional query has a neutral answer.

#include <cstdint>

#include "Engine/Agent/AgPath.h"
#include "Vara/AgentView/AvEffectHost.h"

class IAgent;

namespace AgentView {

class IAvModel;

// One effect entry of a skill or weapon skin: the definition, whose model it
// aims at (1 the host's own, 2 the source's), its attach point, its
// placement (the play mode) and its slot.
struct AvSkillEffectEntry {
    AvEffectDef def = 0;
    uint32_t targetKind = 0;
    uint64_t attachPoint = 0;
    uint32_t placement = 0;
    uint32_t slot = 0;
};

// Skill flag: the weapon skin's effects do not replace the skill's.
constexpr uint32_t AV_SKILL_FLAG_OWN_EFFECTS = 0x200;

// A skill definition as the views read it. Buff skills (kind 1) carry their
// buff record.
struct AvSkillDef {
    uint32_t id = 0;
    uint32_t kind = 0;
    uint32_t flags = 0;
    uint32_t category = 0;
    const char16_t* name = u"";
    const AvSkillEffectEntry* entries = nullptr;
    uint32_t entryCount = 0;
    // The default launch point of its missiles and the launch type (0 a
    // point of the source, 1 the main hand, 2 the off hand).
    uint64_t launchToken = 0;
    uint32_t launchType = 0;
};

// A weapon skin (skin records of kind 18) with effects of its own.
struct AvWeaponSkin {
    uint32_t kind = 18;
    const AvSkillEffectEntry* entries = nullptr;
    uint32_t entryCount = 0;
};

// The first entry of the slot in the list, or null.
const AvSkillEffectEntry* AvFindEffectEntry(const AvSkillEffectEntry* entries, uint32_t count, uint32_t slot);

// Hit flags.
enum : uint32_t {
    AV_HIT_FLAG_CRITICAL = 0x01,
    AV_HIT_FLAG_02 = 0x02,
    AV_HIT_FLAG_04 = 0x04,
    AV_HIT_FLAG_10 = 0x10,
};

// Damage types below this have impact effects.
constexpr uint32_t AV_DAMAGE_TYPES = 9;

// Gadget types with views of their own.
enum : uint32_t {
    AV_GADGET_TYPE_CAPTURE_POINT = 2,
    AV_GADGET_TYPE_CONTAINER = 3,
    AV_GADGET_TYPE_METER = 8,
    AV_GADGET_TYPE_PROP_BOSS = 12,
    AV_GADGET_TYPE_RESOURCE_NODE = 15,
    AV_GADGET_TYPE_TURRET = 19,
};

// A capture area's shape: a circle or a polygon of x, y points.
struct AvCaptureShape {
    bool polygon = false;
    float radius = 0.0f;
    const Coord2f* points = nullptr;
    uint32_t pointCount = 0;
    // The smaller z first.
    float heightRange[2] = {0.0f, 0.0f};
};

// The capture-point data of a gadget of type 2.
class IAvCapturePoint {
public:
    // False until the shape has arrived.
    virtual bool GetShape(AvCaptureShape* out) = 0;
    virtual float GetCaptureValue() = 0;
    // The file id of the decal's first texture; 0: no decal.
    virtual uint32_t GetDecalTexture() = 0;
    virtual uint32_t GetDecalSize() = 0;
    virtual bool IsDecalHidden() = 0;
    virtual bool IsNeutralAllowed() = 0;
    // Colour numbers 0 to 5 (5: no side).
    virtual uint32_t GetRadiusColor() = 0;
    virtual uint32_t GetCaptureColor() = 0;
    virtual uint32_t GetOwnedColor() = 0;
    virtual Coord2f GetCenter() = 0;
    virtual bool GetCollisionFlag() = 0;

protected:
    ~IAvCapturePoint() = default;
};

// The effect that a prop boss starts at a time of its state animation.
struct AvTimedEffect {
    uint32_t durationMs = 0;
    uint32_t effectId = 0;
    uint32_t kind = 0;
    uint32_t timeMs = 0;
};

struct AvPropBossData {
    uint64_t restState = 0;
    uint64_t restStateAlt1 = 0;
    uint64_t restStateAlt2 = 0;
    const AvTimedEffect* timedEffects = nullptr;
    uint32_t timedEffectCount = 0;
};

struct AvTurretData {
    uint32_t turnPeriodMs = 0;
    float turnAngle = 0.0f;
    bool aimFixed = false;
};

// What a gadget tells its view. Notifications reach only the view that
// registered with that gadget.
class IAvGadgetNotify {
public:
    virtual void OnStateChanged() {}
    virtual void OnRestart() {}
    virtual void OnRemoveStarted() {}
    virtual void OnHit(float amountA, float amountB, const AvSkillDef* skill, uint32_t sourceAgentId,
                       uint32_t damageType, uint32_t hitFlags) {
        (void)amountA, (void)amountB, (void)skill, (void)sourceAgentId, (void)damageType, (void)hitFlags;
    }
    virtual void OnGadgetDestroyed() {}
    virtual void OnEmblemChanged() {}
    // The combatant's buffs.
    virtual void OnBuffAdded(const AvSkillDef* skill, uint32_t sourceAgentId) { (void)skill, (void)sourceAgentId; }
    virtual void OnBuffRemoved(const AvSkillDef* skill) { (void)skill; }
    // Capture points.
    virtual void OnCapturePointDecalHidden() {}
    virtual void OnCapturePointNeutralAllowed() {}
    virtual void OnCapturePointProgress() {}
    virtual void OnCapturePointRadiusHide() {}
    virtual void OnCapturePointShapeSet() {}
    virtual void OnCapturePointRadiusShow(uint32_t color) { (void)color; }
    virtual void OnCapturePointRadiusUpdate(uint32_t color) { (void)color; }
    // The other kinds.
    virtual void OnPropBossReset() {}
    virtual void OnInteractionChanged() {}
    virtual void OnTurretRangeTexture(const char16_t* name) { (void)name; }
    virtual void OnTurretRangeVisible(bool visible) { (void)visible; }
    // The loot client's record of the gadget: gone, or its availability.
    virtual void OnLootRemoved() {}
    virtual void OnLootAvailabilityChanged(bool available) { (void)available; }

protected:
    ~IAvGadgetNotify() = default;
};

// A gadget of the gadget client.
class IAvGadgetSource {
public:
    virtual IAgent* GetAgent() { return nullptr; }
    virtual uint32_t GetAgentId() = 0;
    virtual uint32_t GetType() = 0;
    virtual const char16_t* GetName() { return u""; }
    virtual void GetPosition(SectionPoint* out) = 0;
    virtual void GetFacing(float out[3]) {
        out[0] = 0.0f, out[1] = 1.0f, out[2] = 0.0f;
    }
    virtual float GetYaw() { return 0.0f; }
    // The agent's orientation as three Euler angles (the third is the yaw).
    virtual void GetEulerAngles(float out[3]) { out[0] = out[1] = out[2] = 0.0f; }
    virtual float GetScale() { return 1.0f; }
    virtual void GetVelocity(float out[3]) { out[0] = out[1] = out[2] = 0.0f; }
    // The collider's motion (either of its two queries) or an animated
    // transform asks for the transform every frame.
    virtual bool IsMoving() { return false; }
    virtual bool IsTransformAnimated() { return false; }

    // ---- Model ----
    // The model file's name; empty: the gadget has no model.
    virtual const char16_t* GetModelFile() { return u""; }
    virtual uint64_t GetModelPermutation() { return 0; }
    virtual bool IsProp() { return false; }
    virtual bool IsPropDisabled() { return false; }
    virtual uint64_t GetPropId() { return 0; }
    // The map prop the gadget stands for: false when the map has no prop of
    // that id; else its current model with one reference (null: none).
    virtual bool FindPropModel(IAvModel** outModel) {
        *outModel = nullptr;
        return false;
    }
    virtual void SetPropEnabled(bool enabled) { (void)enabled; }
    virtual void ApplyEmblem(IAvModel* model) { (void)model; }

    // ---- State ----
    virtual uint64_t GetState() { return 0; }
    virtual uint32_t GetStateElapsedMs() { return 0; }
    virtual bool IsInteractable() { return false; }

    // ---- Combat and sound ----
    virtual bool IsCombatant() { return false; }
    virtual void GetHealth(float* current, float* maximum) { *current = *maximum = 0.0f; }
    // The buffs of the combatant's buff manager.
    virtual uint32_t GetBuffCount() { return 0; }
    virtual const AvSkillDef* GetBuff(uint32_t index, uint32_t* outSourceAgentId) {
        (void)index;
        *outSourceAgentId = 0;
        return nullptr;
    }
    virtual bool HasBuff(const AvSkillDef* skill) {
        (void)skill;
        return false;
    }
    virtual bool HasNoSound() { return false; }
    // Null: no script of its own.
    virtual const char16_t* GetSoundScriptName() { return nullptr; }

    // ---- Kinds ----
    virtual IAvCapturePoint* GetCapturePoint() { return nullptr; }
    virtual const AvPropBossData* GetPropBoss() { return nullptr; }
    virtual float GetMeterValue() { return 0.0f; }
    virtual bool IsGatherable() { return false; }
    virtual AvTurretData GetTurret() { return {}; }
    virtual bool IsContainerAlwaysShown() { return false; }
    // The loot client's record of the gadget: false when there is none.
    virtual bool GetLoot(bool* outAvailable) {
        *outAvailable = false;
        return false;
    }

    virtual void RegisterNotify(IAvGadgetNotify* notify) = 0;
    virtual void UnregisterNotify(IAvGadgetNotify* notify) = 0;

protected:
    ~IAvGadgetSource() = default;
};

// An attack target: a small agent of a gadget.
class IAvAttackTargetSource {
public:
    virtual IAgent* GetAgent() { return nullptr; }
    virtual uint32_t GetAgentId() = 0;
    virtual uint32_t GetGadgetAgentId() = 0;
    virtual const char16_t* GetName() { return u""; }
    virtual void GetPosition(SectionPoint* out) = 0;
    // The gadget model's point that stands for the target (0: none).
    virtual uint64_t GetPointToken() { return 0; }

protected:
    ~IAvAttackTargetSource() = default;
};

}  // namespace AgentView
