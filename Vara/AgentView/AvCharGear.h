#pragma once
// The gear of a character view: its effects, its equipment and its sound,
// answered from the view (position, facing, velocity, model) and from the
// character facts the owner sets here (inventory, combatant, state) until
// the character client hands them over itself. Without a view the facts
// stand for the view too.

#include <cstdint>
#include <vector>

#include "Vara/AgentView/AvCharEffect.h"
#include "Vara/AgentView/AvCharEquipment.h"
#include "Vara/AgentView/AvCharSound.h"

namespace AgentView {

class CAvCharacter;

// The character facts of the gear.
struct AvGearFacts {
    AvItem* slots[AV_EQUIP_SLOTS] = {};
    uint32_t armorSet = 0;
    uint32_t activeToolSlot = AV_EQUIP_SLOTS;
    uint32_t mainHandSlot = AV_EQUIP_SLOTS;
    uint32_t offHandSlot = AV_EQUIP_SLOTS;
    bool weaponsDrawn = false;
    bool controlled = false;
    bool player = true;
    uint32_t race = 0, sex = 0, profession = 0;
    float health = 100.0f, maxHealth = 100.0f;
    uint32_t state = 0;
    std::vector<AvBuff> buffs;
    std::vector<const AvCharSkillDef*> skills;
    const AvModelAudioEntry* audioEntries = nullptr;
    uint32_t audioEntryCount = 0;
    // The time of day where the world has no clock to give.
    ContentTimeOfDay timeOfDay = {0, 0, 12};
    // Without a view: the character's own agent id, model and motion.
    uint32_t agentId = 0;
    IAvModel* model = nullptr;
    SectionPoint position{};
    float velocity[3] = {};
    uint32_t medium = 0;
};

class CAvCharGear final : public IAvEquipHost, public IAvCharEffectHost, public IAvCharSoundHost {
public:
    CAvCharGear(CAvCharacter* view, IAvEquipModels* models);
    ~CAvCharGear();
    CAvCharGear(const CAvCharGear&) = delete;
    CAvCharGear& operator=(const CAvCharGear&) = delete;

    // Binds the equipment once the facts are set.
    void Attach();
    void Advance(float dt, const float observer[3], float distanceSq);
    // The view's frame runs the three apart, in its own order: the sound
    // after the state machine, the equipment and the effects after the
    // model; without a model only the effects.
    void AdvanceSound(float dt) { m_sound.Advance(dt); }
    void AdvanceEquipmentAndEffects(float dt, const float observer[3], float distanceSq);
    void AdvanceEffects(float dt, const float observer[3], float distanceSq);
    // The view replaced its model: the effects and the equipment follow it
    // and the sound reloads its script.
    void OnModelReplaced();
    void SetWeaponsDrawn(bool drawn);
    void SetTimeMs(uint32_t ms) { m_timeMs = ms; }

    AvGearFacts& Facts() { return m_facts; }
    CAvCharEffect& Effects() { return m_effects; }
    CAvCharEquipment& Equipment() { return m_equipment; }
    CAvCharSound& Sound() { return m_sound; }

    // ---- Shared by the three hosts ----
    bool IsControlled() override { return m_facts.controlled; }
    bool IsPlayer() override { return m_facts.player; }
    void GetVelocity(float out[3]) override;
    uint32_t GetMovementMode() override;
    uint32_t GetProfession() override { return m_facts.profession; }
    const AvItemDef* GetMainHandWeapon() override;
    const AvItemDef* GetOffHandWeapon() override;
    // New equipment models get the outline with the next selection update.
    void ResetSelectionEffect() override;

    // ---- IAvEquipHost ----
    AvItem* GetSlotItem(uint32_t slot) override { return slot < AV_EQUIP_SLOTS ? m_facts.slots[slot] : nullptr; }
    bool IsSlotHidden(uint32_t) override { return false; }
    uint32_t GetActiveArmorSet() override { return m_facts.armorSet; }
    uint32_t GetActiveToolSlot() override { return m_facts.activeToolSlot; }
    bool IsInActiveWeaponSet(uint32_t slot) override {
        return slot == m_facts.mainHandSlot || slot == m_facts.offHandSlot || slot == 1;
    }
    AvItem* GetMainHandItem() override { return GetSlotItem(m_facts.mainHandSlot); }
    AvItem* GetOffHandItem() override { return GetSlotItem(m_facts.offHandSlot); }
    uint32_t GetMainHandSlot() override { return m_facts.mainHandSlot; }
    uint32_t GetOffHandSlot() override { return m_facts.offHandSlot; }
    uint32_t GetEnvironment() override { return 0; }
    bool WeaponsDrawn() override { return m_facts.weaponsDrawn; }
    bool ToolInUse() override { return false; }
    bool SuppressesWeapons() override { return false; }
    bool SuppressesArmor() override { return false; }
    IAvModel* GetViewModel() override;
    float GetSpeciesWeaponScale(uint32_t) override { return 0.0f; }
    float GetViewFadeOpacity() override { return 1.0f; }
    float GetModelOpacity(IAvModel*) override { return 1.0f; }
    Token64 GetItemAnimationToken(uint32_t type, uint32_t index) override;
    uint32_t Random(uint32_t min, uint32_t max) override;
    bool IsTransformed() override { return false; }
    bool TransformationHasOwnAppearance() override { return false; }
    uint32_t GetTransformationFlags() override { return 0; }
    bool AllTransformationItemsActive() override { return false; }
    bool IsOutfitEquipped() override { return false; }
    const AvItemDef* GetOutfitSkin(uint32_t) override { return nullptr; }
    // Armour reaches the view's composite.
    void OnItemEquipped(AvItem* item) override;
    void OnItemRemoved(AvItem* item) override;
    void OnSkinApplied(const AvItemDef*) override {}
    void OnSkinRemoved(const AvItemDef*) override {}
    void AddArmorEffect(AvItem* item) override { m_effects.AddArmorEffect(item); }
    void RemoveArmorEffect(AvItem* item) override { m_effects.RemoveArmorEffect(item); }
    void AddItemDefEffect(const AvItemDef* def) override { m_effects.AddItemDefEffect(def); }
    void RemoveItemDefEffect(const AvItemDef* def) override { m_effects.RemoveItemDefEffect(def); }
    void AddWeaponEffects(AvItem* item, bool mainHand) override { m_effects.AddWeaponEffects(item, mainHand); }
    void RemoveWeaponEffects(AvItem* item) override { m_effects.RemoveWeaponEffects(item); }
    void DropItemAndWeaponEffects() override { m_effects.DropItemAndWeaponEffects(); }

    // ---- IAvCharEffectHost ----
    IAvModel* GetModel() override { return GetViewModel(); }
    uint32_t GetAgentId() override;
    bool ShowsEffectsFromOthers() override { return true; }
    float GetScale() override;
    void GetPosition(SectionPoint* out) override;
    void GetFacing(float out[3]) override;
    float GetRadius() override;
    float GetHeight() override;
    uint32_t GetMedium() override;
    Token64 GetGroundSurface() override { return Token64{uint64_t{0x5244}}; }
    uint32_t GetStateWord() override { return 0; }
    uint32_t GetViewFlags() override { return 0; }
    uint32_t GetRaceKey() override { return m_facts.race; }
    uint32_t GetWeaponUseState() override { return 0; }
    bool HasAquaticHelm() override { return false; }
    bool GetBonePosition(Token64 bone, SectionPoint* out) override;
    bool GetAgentPosition(uint32_t agentId, SectionPoint* out) override;
    float GetAgentRadius(uint32_t) override { return GetRadius(); }
    void GetAgentFacing(uint32_t, float out[3]) override { GetFacing(out); }
    uint32_t GetControlledAgentId() override;
    IAvModel* GetAgentModel(uint32_t) override { return nullptr; }
    IAvModel* GetHandModel(bool offHand) override {
        IAvEquipModel* weapon = offHand ? m_equipment.GetOffHandModel() : m_equipment.GetMainHandModel();
        return weapon ? weapon->AsModel() : nullptr;
    }
    uint32_t GetBuffStacks(uint32_t skillId) override;
    uint32_t GetBuffs(AvBuff* out, uint32_t capacity) override;
    const AvCharSkillDef* FindSkill(uint32_t skillId) override;
    const AvCharSkillDef* GetSkillBarSkill(uint32_t slot) override;
    // The configuration's entries as the installed content answers them.
    bool HasConfigEntry(uint32_t entry) override;
    const AvCharSkillDef* GetConfigSkill(uint32_t entry) override;
    const AvEmoteDef* FindEmote(uint32_t) override { return nullptr; }
    uint32_t GetLootState() override { return 0; }
    bool IsPrizeVisible() override { return false; }
    uint32_t GetTimeMs() override { return m_timeMs; }
    ContentTimeOfDay GetTimeOfDay() override { return AvWorldTimeOfDay(m_facts.timeOfDay); }
    bool AllowsFootprint(const SectionPoint&) override { return true; }
    void AddDecal(const AvDecal&) override { ++m_decals; }
    bool CastGround(const SectionPoint&, float, float[3]) override { return false; }
    void ShakeCamera(uint32_t) override {}
    void Rumble(float, float) override {}
    float Random01() override;
    void OnAttachPointBegin(Token64 name) override { m_equipment.OnAttachPointBegin(name); }
    void OnAttachPointEnd(Token64 name) override { m_equipment.OnAttachPointEnd(name); }
    void ApplyProxyTint() override {}
    bool IsPlayerUnderWater() override { return false; }
    uint32_t GetAnimationState() override { return 0; }
    void ClearModelAnimationControl() override {}
    bool HasScene(uint32_t) override { return false; }
    void PlayScene(uint32_t) override {}
    void StopScene(uint32_t) override {}
    void RecreateScene(uint32_t) override {}
    void SetAmbienceDepth(float) override {}
    bool IsScenePlaying(uint32_t) override { return false; }
    void SetSceneFlag(uint32_t) override {}
    void SetUnderwaterLook(bool) override {}
    uint32_t GetPostProcessLevel() override { return 0; }
    void SetAudioState(Token64, Token64) override {}

    // ---- IAvCharSoundHost ----
    bool HasModel() override { return GetViewModel() != nullptr; }
    bool IsModelLoaded() override;
    Token64 GetModelKey() override { return TOKEN64_INVALID; }
    IAvSoundScript* SetModelScript(const char16_t* file) override;
    void ClearModelScript() override;
    // The script the model's file names, which the model plays as it loads.
    IAvSoundScript* GetModelDefaultScript() override;
    Token64 GetModelToken(Token64, Token64 fallback) override { return fallback; }
    // The audio mode is the shown model's: a model shown later starts at 0
    // until the sound component's priority rule runs for it again.
    uint32_t GetAudioMode() override;
    void SetAudioMode(uint32_t mode) override;
    const AvSpeciesAudio* GetSpecies() override { return nullptr; }
    const AvModelAudioEntry* GetModelAudioEntries(uint32_t* count) override;
    bool IsDead() override { return m_facts.health <= 0.0f; }
    uint32_t GetRace() override { return m_facts.race; }
    uint32_t GetSex() override { return m_facts.sex; }
    // Only a character whose owner's agent has a character view has an
    // owner kind: the controlled character, else a player, else other.
    uint32_t GetOwnerKind() override;
    float GetHealth() override { return m_facts.health; }
    float GetMaxHealth() override { return m_facts.maxHealth; }
    uint32_t GetState() override { return m_facts.state; }
    float GetLevel() override { return 80.0f; }
    bool IsUnderWater() override { return false; }
    bool IsGliding() override { return false; }
    uint32_t GetGlideFlags() override { return 0; }
    float GetMaxSpeed() override { return 300.0f; }
    Token64 GetTerrain() override { return TOKEN64_INVALID; }
    bool GetPlayerAudioFlag() override { return false; }
    // The owner's view's model is sounding (audio mode not 0).
    bool OwnerHasAudio() override;
    // The hooks' selected agent is this view's, and the agent-view
    // context's selection changed in this frame.
    bool IsSelectionTarget() override;
    bool SelectionChanged() override;
    void SetGlobalToken(Token64, Token64) override {}
    void SetGlobalFloat(Token64, float) override {}
    IAvVoice* StartVoice(Token64, Token64) override { return nullptr; }
    void RegisterWithAudio(CAvCharSound*) override {}
    void SetNamedAudioState(Token64) override {}
    bool AudioDebugOption(uint32_t) override { return false; }
    void ChatLine(const char*) override {}
    void OnCombatReset() override {}
    void EffectEvent(AvEffect, Token64) override {}
    void EffectToken(AvEffect, Token64, Token64) override {}
    void EffectFloat(AvEffect, Token64, float) override {}

    // Scripts the sound component was given, by file (the gear's own
    // stand-in for the model's script: variables are kept by name).
    class CScriptRecord;
    const CScriptRecord* GetScriptRecord() const { return m_scriptRecord; }
    uint32_t GetDecalCount() const { return m_decals; }

private:
    // The character view of the owner's agent, if the character has one.
    CAvCharacter* OwnerView();

    CAvCharacter* m_view;
    AvGearFacts m_facts;
    // Before the components: the effects read the clock and the facts as
    // they are built.
    uint32_t m_timeMs = 0;
    uint32_t m_random = 12345;
    CAvCharEffect m_effects;
    CAvCharEquipment m_equipment;
    CAvCharSound m_sound;
    uint32_t m_decals = 0;
    CScriptRecord* m_scriptRecord = nullptr;
    // The model the effects and the equipment follow.
    IAvModel* m_followedModel = nullptr;
    void FollowModel();
};

// The script variables a gear's stand-in script holds.
class CAvCharGear::CScriptRecord final : public IAvSoundScript {
public:
    explicit CScriptRecord(const char16_t* file) : m_file(file) {}
    void AddRef() override { ++m_refs; }
    void Release() override;
    void SetToken(Token64 name, Token64 value) override { Put(name, value.Bits(), true); }
    void SetFloat(Token64 name, float value) override;
    Token64 GetToken(Token64 name) override;
    float GetFloat(Token64 name) override;
    void Trigger(Token64 event) override { m_lastEvent = event; }
    void SetMode(uint32_t) override {}
    void Stop() override {}
    bool CopyTo(Token64, IAvSoundScript*) override { return false; }
    const char16_t* GetFile() const { return m_file; }
    struct Variable {
        Token64 name;
        uint64_t bits;
        bool token;
    };
    const std::vector<Variable>& GetVariables() const { return m_variables; }

private:
    void Put(Token64 name, uint64_t bits, bool token);
    const char16_t* m_file;
    uint32_t m_refs = 1;
    Token64 m_lastEvent;
    std::vector<Variable> m_variables;
    size_t m_cursor = 0;
};

}  // namespace AgentView
