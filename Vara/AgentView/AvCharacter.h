#pragma once
// The view of one client character: it owns the character's animator
// (slots, state machine and motion), its model, its effects, equipment and
// sound (the gear), its shadow caster and its selection marks, runs them
// once per frame in a fixed order, routes the character's notifications to
// them and keeps the character state that they share.

#include <cstdint>

#include "Vara/AgentView/AvAgent.h"
#include "Vara/AgentView/AvCharGear.h"
#include "Vara/AgentView/AvCharLod.h"
#include "Vara/AgentView/AvCharModel.h"
#include "Vara/AgentView/AvSelection.h"

class CAvCharMachine;

namespace AgentView {

class IAvCharAnimator;
class IAvCharSource;

// Character flags of the view.
enum : uint32_t {
    AVCHAR_FLAG_STUNNED = 0x1,
    AVCHAR_FLAG_KNOCKED_DOWN = 0x2,
    AVCHAR_FLAG_LOADING = 0x4,
    AVCHAR_FLAG_SPLAT = 0x8,
    AVCHAR_FLAG_SKILL = 0x10,
    AVCHAR_FLAG_NEEDED = 0x40,
    AVCHAR_FLAG_RESET = 0x80,
    AVCHAR_FLAG_MODEL_CHANGED = 0x100,
    AVCHAR_FLAG_PRESENTATION_OFF = 0x400,
};

class CAvCharacter final : public IAvAgent {
public:
    explicit CAvCharacter(IAvCharSource* character);
    ~CAvCharacter() override;

    // ---- IAvAgent ----
    CAvCharacter* AsCharacter() override { return this; }
    IAgent* GetAgent() const override;
    const char16_t* GetName() const override;
    void GetMotionPosition(SectionPoint* out) const override;
    void GetFacing(float out[3]) const override;
    float GetYaw() const override;
    void GetVelocity(float out[3]) const override;
    void GetAttachPosition(SectionPoint* out) const override;
    void GetPosition(SectionPoint* out) const override;
    void Advance(float dt, const float cameraPoint[3]) override;
    void GetTransform(Matrix43* out, float scale) const override;
    uint32_t GetKind() const override { return AV_AGENT_TYPE_CHAR; }
    IAvModel* GetModel() const override;
    bool TakeEffectSound(IAvSoundScript* sound) override;
    bool HasSoundPriority() override;
    // A character shows its guild's emblem, the default one without a guild.
    bool GetEmblem(Guid* out) override {
        *out = m_model.GetEmblemGuild();
        return true;
    }

    // ---- The character view ----
    IAvCharSource* GetCharacter() const { return m_character; }
    bool HasModel() const { return m_model.GetShownModel() != nullptr; }
    float GetCharacterScale() const;
    const char16_t* GetLodName() const;
    const char16_t* GetSpeciesModelFile() const;
    // The agent's position (the origin without an agent).
    void GetAgentPosition(float out[3]) const;
    float GetHeightFactor() const { return m_heightFactor; }

    void SetControlled(bool on);
    void OnStun(uint32_t type, uint32_t sourceAgent = 0);
    void OnStunEnd(uint32_t type);
    void OnPresentationFlag(bool flag);
    void OnSpeciesChanged() { m_model.SelectLodProxyAndRebuild(); }
    // The core stats came or changed: race, sex and profession again, the
    // model rebuilt and the sound's script reloaded.
    void OnCoreStatsChanged();
    // The character's equipment, buffs and hits, as its client reports
    // them: each reaches the components in the view's order.
    void OnEquipmentChanged(uint32_t slot, AvItem* item);
    // The item the slot holds has new dyes (its record holds them).
    void OnEquipmentColorsChanged(uint32_t slot, const AvItem* item);
    void OnWeaponSlotsChanged(uint32_t mainHandSlot, uint32_t offHandSlot);
    void OnWeaponsDrawnChanged(bool drawn);
    void OnBuffAdded(const AvBuff& buff);
    void OnBuffRemoved(const AvBuff& buff);
    // A hit: amount and extra are the two amounts, skill the hitting skill
    // (null: none), sourceAgent the attacker (0: none).
    void OnHit(float amount, float extra, const AvCharSkillDef* skill, uint32_t sourceAgent, uint32_t damageType,
               uint32_t hitFlags);
    // The character's life and its server-driven reactions: each reaches the
    // state machine, the effects, the equipment and the sound in the
    // view's order. Agents are ids (0: none).
    void OnDeath(uint32_t flags, uint32_t damageKind);
    void OnDowned(uint32_t damageKind);
    void OnRevive(uint32_t previousLifeState);
    void OnEmote(uint32_t emoteId, uint32_t durationMs);
    // Bit 0x8: weapons drawn; bit 0x1: an alert for the machine.
    void OnWeaponStateChanged(uint32_t bits);
    void OnKnockdown(uint32_t attackerAgent, bool forward);
    void OnKnockdownEnd();
    void OnKnockdownRecover();
    void OnKnockback(uint32_t attackerAgent, float distance);
    void OnBlowout();
    void OnBlowoutEnd();
    void OnBlowoutRecover();
    void OnEvade(uint32_t direction);
    // The character's scale from the server: a value that is not a finite
    // one of 0 or more is logged and changes nothing.
    void OnScaleChanged(float scale);
    // Where an attacker stands: AV_ATTACKER_NONE without its agent, else in
    // front of the character's facing or behind it.
    uint32_t AttackerSide(uint32_t attackerAgent) const;
    void MarkNeeded() { m_charFlags |= AVCHAR_FLAG_NEEDED; }
    void RequestReset() { m_charFlags |= AVCHAR_FLAG_RESET; }
    void SetModelChanged() { m_charFlags |= AVCHAR_FLAG_MODEL_CHANGED; }
    uint32_t GetCharFlags() const { return m_charFlags; }
    bool IsLoading() const { return m_charFlags & AVCHAR_FLAG_LOADING; }
    bool IsNeeded() const { return m_charFlags & AVCHAR_FLAG_NEEDED; }

    CAvCharModel& GetModelComponent() { return m_model; }
    const CAvCharModel& GetModelComponent() const { return m_model; }
    CAvShadowCaster& GetShadowCaster() { return m_shadow; }
    CAvSelectionEffect& GetSelection() { return m_selection; }
    IAvCharAnimator* GetAnimator() const { return m_animator; }
    // The state machine (null: an animator without one).
    CAvCharMachine* GetMachine() const;
    CAvCharGear& GetGear() { return m_gear; }

private:
    void CheckLoading();
    void Reset();
    void UpdateSelection();

    IAvCharSource* m_character;
    IAvCharAnimator* m_animator;
    CAvCharModel m_model;
    CAvShadowCaster m_shadow;
    CAvSelectionEffect m_selection;
    CAvCharGear m_gear;
    // The gear's clock (milliseconds of the view's frames).
    uint32_t m_timeMs = 0;
    uint32_t m_charFlags = 0;
    float m_heightFactor = 0;
    uint32_t m_profession = 0;
    bool m_skillbar = false;
};

// The character view of an agent (null when it has none).
CAvCharacter* AvCharacterFromAgent(const IAgent* agent);

}  // namespace AgentView
