#pragma once
// The effects of one character view: the effects of buffs, skills, hits,
// weapons and armour; footsteps, footprints, ripples, landings and other
// movement effects; loot, glider, stun, emote and underwater effects. The
// component starts, keeps and ends them through the effect layer
// (AvEffectHost.h) and is the effect host of its character.
//
// What it needs of the character view and the world around it (position,
// combatant, content records, the map's decal and footprint parts, the
// camera) it asks of IAvCharEffectHost.

#include <cstdint>
#include <vector>

#include "Vara/AgentView/AvEffectHost.h"
#include "Vara/AgentView/AvGear.h"
#include "Vara/AgentView/AvMorph.h"
#include "Vara/Content/ContentValue.h"

namespace AgentView {

class IAvModel;

// Rows of the table of fixed effects.
enum : uint32_t {
    AV_FX_FOOTSTEP_1 = 1,
    AV_FX_LAND = 2,
    AV_FX_HARD_LAND = 3,
    AV_FX_FOOTSTEP_2 = 4,
    AV_FX_FOOTSTEP_3 = 5,
    AV_FX_FOOTSTEP_4 = 6,
    AV_FX_FOOTSTEP_WATER = 7,
    AV_FX_LAND_WATER = 8,
    AV_FX_HARD_LAND_WATER = 9,
    AV_FX_FOOTSTEP_FLAGGED = 10,
    AV_FX_STATE_50 = 11,
    AV_FX_UNDERWATER = 12,
    AV_FX_DIVE = 13,
    AV_FX_HAND_STROKE = 14,
    AV_FX_BREATHING = 15,
    AV_FX_RIPPLE_STILL = 16,
    AV_FX_RIPPLE_STILL_WADING = 17,
    AV_FX_MEDIUM_CHANGE = 18,
    AV_FX_SURFACE = 19,
    AV_FX_RIPPLE_MOVING = 20,
    AV_FX_RIPPLE_MOVING_WADING = 21,
    AV_FX_ROWS = 22,
};

// Effect flags of the component.
enum : uint32_t {
    AVFX_FLAG_SUPPRESSED = 0x01,
    AVFX_FLAG_MORPHING = 0x02,
    AVFX_FLAG_TRANSFORMED = 0x04,
    AVFX_FLAG_WEAPONS_DRAWN = 0x08,
    AVFX_FLAG_PRELOADED = 0x10,
    AVFX_FLAG_HAS_MODEL = 0x20,
    AVFX_FLAG_ANCHORS = 0x40,
};

// The slot that fixed effects play with.
constexpr uint32_t AV_FX_SLOT_FIXED = 20;

// Movement modes and media of the character agent.
enum : uint32_t {
    AV_MOVE_GROUND = 0,
    AV_MOVE_GROUND_STANDING = 1,
    AV_MOVE_UNDER_WATER_STANDING = 6,
    AV_MOVE_UNDER_WATER_SWIMMING = 7,
    AV_MOVE_SURFACE_STANDING = 8,
    AV_MOVE_SURFACE_SWIMMING = 9,
};
enum : uint32_t {
    AV_MEDIUM_GROUND = 0,
    AV_MEDIUM_AIR = 1,
    AV_MEDIUM_WATER = 2,
};
bool AvIsStandingMode(uint32_t mode);
// Whether a time of day lights weapons as by day: 05:00:00 to 21:00:00,
// both ends included.
bool AvIsDayTime(const ContentTimeOfDay& time);
// The world's clock as the character views read it: the world installs its
// source at start-up; without one the fallback is the answer.
void AvSetWorldTimeOfDaySource(ContentTimeOfDay (*source)());
ContentTimeOfDay AvWorldTimeOfDay(const ContentTimeOfDay& fallback);

// The ground surfaces and model events the movement effects know.
constexpr Token64 AV_SURFACE_WATER{uint64_t{0x4A97}};
constexpr Token64 AV_SURFACE_WADING{uint64_t{0x1037}};
constexpr Token64 AV_EVENT_FOOTSTEP_0{uint64_t{0x00000EBBC947BCCC}};
constexpr Token64 AV_EVENT_FOOTSTEP_1{uint64_t{0x00000EBBC947BCD2}};
constexpr Token64 AV_EVENT_FOOTPRINT_0{uint64_t{0x000000042B47BCCC}};
constexpr Token64 AV_EVENT_FOOTPRINT_1{uint64_t{0x000000042B47BCD2}};
constexpr Token64 AV_EVENT_HAND_STROKE_0{uint64_t{0x002261642647050C}};
constexpr Token64 AV_EVENT_HAND_STROKE_1{uint64_t{0x0022616426470512}};
constexpr Token64 AV_EVENT_PROFESSION{uint64_t{0x0000000000095582}};
constexpr Token64 AV_EVENT_STATE_50{uint64_t{0x000245A50289B189}};
extern const Token64 g_avBallBones[2];
extern const Token64 g_avAnkleBones[2];
extern const Token64 g_avToeBones[2];
extern const Token64 g_avHandBones[2];
constexpr Token64 AV_RIPPLE_BONE{uint64_t{0x02B82C848B40DF06}};
// The audio state group of the water and its two values.
constexpr Token64 AV_AUDIO_STATE_WATER{uint64_t{0x0060CE1CD8113D87}};
constexpr Token64 AV_AUDIO_STATE_ABOVE{uint64_t{0x0319EE486476B126}};
constexpr Token64 AV_AUDIO_STATE_DEEP{uint64_t{0x0039EE486476B126}};

// A footprint decal for the map's decal part.
struct AvDecal {
    uint32_t materialFileId = 0;
    uint32_t textureFileId = 0;
    SectionPoint position{};
    float width = 0, length = 0, depth = 0, yaw = 0;
    float textureScale[2][2] = {};
    float textureOffset[2][2] = {};
    float lifetime = 0;
};

// A buff of the character's combatant.
struct AvBuff {
    uint32_t skillId = 0;
    uint32_t sourceAgentId = 0;
};

// One effect of an emote record.
struct AvEmoteEffect {
    AvEffectDef effect = 0;
    uint32_t durationMs = 0;
    uint32_t flags = 0;     // 0x1: until stopped
    uint32_t defFlags = 0;  // the definition's 0x2: placed at an offset
    float offset[3] = {};
};
struct AvEmoteDef {
    const AvEmoteEffect* effects = nullptr;
    uint32_t count = 0;
};

// What the effects need of the character view and its world.
class IAvCharEffectHost {
public:
    // ---- The character ----
    virtual IAvModel* GetModel() = 0;  // null while none is shown
    virtual uint32_t GetAgentId() = 0;
    virtual bool IsControlled() = 0;
    virtual bool IsPlayer() = 0;
    virtual bool ShowsEffectsFromOthers() = 0;
    virtual float GetScale() = 0;
    virtual void GetPosition(SectionPoint* out) = 0;
    virtual void GetFacing(float out[3]) = 0;
    virtual void GetVelocity(float out[3]) = 0;
    virtual float GetRadius() = 0;
    virtual float GetHeight() = 0;
    virtual uint32_t GetMovementMode() = 0;
    virtual uint32_t GetMedium() = 0;
    virtual Token64 GetGroundSurface() = 0;
    virtual uint32_t GetStateWord() = 0;
    virtual uint32_t GetViewFlags() = 0;
    virtual uint32_t GetRaceKey() = 0;
    virtual uint32_t GetProfession() = 0;
    virtual uint32_t GetWeaponUseState() = 0;
    virtual const AvItemDef* GetMainHandWeapon() = 0;
    virtual const AvItemDef* GetOffHandWeapon() = 0;
    virtual bool HasAquaticHelm() = 0;
    // False when the model has no such bone.
    virtual bool GetBonePosition(Token64 bone, SectionPoint* out) = 0;
    virtual bool GetAgentPosition(uint32_t agentId, SectionPoint* out) = 0;
    virtual float GetAgentRadius(uint32_t agentId) = 0;
    virtual void GetAgentFacing(uint32_t agentId, float out[3]) = 0;
    virtual uint32_t GetControlledAgentId() = 0;
    // The model of another agent's view, and of the weapon in a hand (null:
    // none).
    virtual IAvModel* GetAgentModel(uint32_t agentId) = 0;
    virtual IAvModel* GetHandModel(bool offHand) = 0;
    // ---- The combatant and content ----
    virtual uint32_t GetBuffStacks(uint32_t skillId) = 0;
    virtual uint32_t GetBuffs(AvBuff* out, uint32_t capacity) = 0;
    virtual const AvCharSkillDef* FindSkill(uint32_t skillId) = 0;
    // ---- What the controlled character preloads ----
    // The skill in a skill-bar slot (0 to 18; null: none).
    virtual const AvCharSkillDef* GetSkillBarSkill(uint32_t slot) {
        (void)slot;
        return nullptr;
    }
    // Whether the configuration table has an entry, and the skill it names.
    virtual bool HasConfigEntry(uint32_t entry) {
        (void)entry;
        return false;
    }
    virtual const AvCharSkillDef* GetConfigSkill(uint32_t entry) {
        (void)entry;
        return nullptr;
    }
    virtual const AvCharSkillDef* FindSkillByGuid(const Guid& guid) {
        (void)guid;
        return nullptr;
    }
    // The current map's id (0: none).
    virtual uint32_t GetMapId() { return 0; }
    virtual const AvEmoteDef* FindEmote(uint32_t emoteId) = 0;
    virtual uint32_t GetLootState() = 0;  // 0 without a loot record
    virtual bool IsPrizeVisible() = 0;
    virtual uint32_t GetTimeMs() = 0;
    // The world's time of day (AvWorldTimeOfDay where the world sets one).
    virtual ContentTimeOfDay GetTimeOfDay() = 0;
    // ---- The world ----
    // The map's footprint part; false when it answers nothing or forbids one.
    virtual bool AllowsFootprint(const SectionPoint& point) = 0;
    virtual void AddDecal(const AvDecal& decal) = 0;
    // The ground below, as a unit normal; false over empty space.
    virtual bool CastGround(const SectionPoint& from, float distance, float normal[3]) = 0;
    virtual void ShakeCamera(uint32_t profile) = 0;
    virtual void Rumble(float strength, float seconds) = 0;
    virtual float Random01() = 0;
    // The equipment's attach points and the model component's tint.
    virtual void OnAttachPointBegin(Token64 name) = 0;
    virtual void OnAttachPointEnd(Token64 name) = 0;
    virtual void ApplyProxyTint() = 0;
    virtual void ResetSelectionEffect() = 0;
    virtual bool IsPlayerUnderWater() = 0;
    // The animation state machine's current state, and the model operation
    // that clears its first animation-control word.
    virtual uint32_t GetAnimationState() = 0;
    virtual void ClearModelAnimationControl() = 0;
    // The shared underwater scenes: 0 surfacing, 1 ambience, 2 deep water.
    virtual bool HasScene(uint32_t scene) = 0;
    virtual void PlayScene(uint32_t scene) = 0;
    virtual void StopScene(uint32_t scene) = 0;
    virtual void RecreateScene(uint32_t scene) = 0;
    virtual void SetAmbienceDepth(float depth) = 0;
    virtual bool IsScenePlaying(uint32_t scene) = 0;
    // The cinema context's scene flag, the post-processing manager's
    // underwater look (off, or on with its colours and strength) and level,
    // and the audio engine's state of a group.
    virtual void SetSceneFlag(uint32_t flag) = 0;
    virtual void SetUnderwaterLook(bool on) = 0;
    virtual uint32_t GetPostProcessLevel() = 0;
    virtual void SetAudioState(Token64 group, Token64 value) = 0;

protected:
    ~IAvCharEffectHost() = default;
};

class CAvCharEffect final : public IAvEffectHost {
public:
    explicit CAvCharEffect(IAvCharEffectHost* host);
    ~CAvCharEffect();
    CAvCharEffect(const CAvCharEffect&) = delete;
    CAvCharEffect& operator=(const CAvCharEffect&) = delete;

    // ---- The effect host ----
    void PlaceEffect(AvEffect effect, uint32_t kind, uint32_t targetAgentId, const SectionPoint& fromPoint,
                     const SectionPoint& atPoint, bool scaleFlagA, bool scaleFlagB) override;
    void OnEffectRemoved(AvEffect effect) override;
    void AddEffectMaterial(AvEffect effect) override;
    bool IsMaterialEffect(AvEffect effect) override;
    bool IsMaterialFileEffect(AvEffect effect) override;
    uint32_t GetHostAgentId() override;
    void OnEffectAttachPointBegin(AvEffect effect, Token64 name);
    void OnEffectAttachPointEnd(AvEffect effect, Token64 name);

    // Effects that follow this host hear when its model changes or goes and
    // when the host goes away.
    void AddHostNotify(IAvEffectHostNotify* listener);
    void RemoveHostNotify(IAvEffectHostNotify* listener);

    // ---- Life cycle ----
    void Advance(float dt, const float observer[3], float distanceSq);
    void OnModelChanged();
    void Refresh();
    void SetEffectsEnabled(bool enabled);
    uint32_t GetFlags() const { return m_flags; }
    // The trail this character ploughs through the map's morph region.
    const MorphSource* GetMorphSource() const { return m_morpher.GetSource(); }

    // ---- Common plays ----
    static AvEffectDef LookupEffect(uint32_t row);
    // Forgets the fixed effects, to be found again in the effect layer
    // installed next (tools and tests that install layers of their own).
    static void ResetLookupTable();
    AvEffect PlayContentEffect(AvEffectDef def, uint32_t slot, uint32_t sourceAgent, uint32_t targetAgent);
    AvEffect PlayEntryEffect(const AvAttachEntry* entry, uint32_t slot, uint32_t sourceAgent, uint32_t otherAgent);
    AvEffect PlayEffectAt(AvEffectDef def, const SectionPoint& point, uint32_t kind);
    AvEffect PlayEffectAtHand(AvEffectDef def, const SectionPoint& point, const float direction[3]);
    void PlayWithEntry(AvEffect effect, const AvAttachEntry* entry, uint32_t sourceAgent, uint32_t defaultMode);
    void PlayEffectOnModel(AvEffect effect);

    // ---- Buffs, skills, hits, weapons and armour ----
    void OnBuffAdded(const AvBuff& buff);
    void OnBuffRemoved(const AvBuff& buff);
    void RebuildEffects();
    void RefreshBuffEffects();
    void SetWeaponsDrawn(bool drawn);
    void OnTransformationChanged(bool exists, uint32_t flags);
    void PlaySkillCastEffects(const AvCharSkillDef* skill, const AvItemDef* weapon);
    void PlaySkillSwingEffects(const AvCharSkillDef* skill, uint32_t otherAgent, const AvItemDef* weapon);
    void PlaySkillEffectsOnce(const AvCharSkillDef* skill, uint32_t slot, uint32_t sourceAgent, uint32_t otherAgent,
                              AvEffectDef fallback, const AvItemDef* weapon);
    void EndSkillEffects();
    // Weapon trails of both hands for streak index 0 or 1.
    void StartStreaks(const AvCharSkillDef* skill, uint32_t streakIndex, uint32_t otherAgent, const AvItemDef* weapon);
    void StopStreaks(uint32_t streakIndex);
    void StopAllStreaks();
    // The agent-view context's effect events on this character, and effects
    // aimed from it at another agent's model.
    void PlayEventEffect(AvEffectDef def, int32_t durationMs, uint32_t placement, bool fromSelf, bool loop);
    void PlayTargetedEffect(AvEffectDef def, uint32_t targetAgent, int32_t durationMs, uint32_t placement,
                            Token64 attachPoint, bool loop);
    void CancelSkillEffects();
    // The attacker's character weapon is the host's concern; attackerWeapon
    // may be null.
    void PlayHitEffects(const AvCharSkillDef* skill, uint32_t attackerAgent, bool attackerHasView,
                        const AvItemDef* attackerWeapon, uint32_t damageType, uint32_t hitFlags);
    void PlayDeathEffects(uint32_t damageType);
    void PlayDownedEffect(uint32_t damageType);
    void PlayKindGroupEffect(uint32_t kind);
    void AddWeaponEffects(const AvItem* weapon, bool mainHand);
    void RemoveWeaponEffects(const AvItem* weapon);
    void RemoveAllWeaponEffects();
    void ShowWeaponEffects();
    void OnWeaponVariantChanged(bool set);
    void AddArmorEffect(const AvItem* item);
    void AddItemDefEffect(const AvItemDef* def);
    void RemoveArmorEffect(const AvItem* item);
    void RemoveItemDefEffect(const AvItemDef* def);
    void DropItemAndWeaponEffects();
    // ---- Preloading (the controlled character only) ----
    void PreloadEffects(bool enable);
    void PreloadSkillBarEffects();
    void UnloadSkillBarEffects();
    void OnSkillBarSlotChanged(uint32_t slot, const AvCharSkillDef* oldSkill);
    void OnSkillReplaced(const AvCharSkillDef* newSkill, const AvCharSkillDef* oldSkill);
    static void PreloadSkillEffects(const AvCharSkillDef* skill);
    static void UnloadSkillEffects(const AvCharSkillDef* skill);

    // ---- Movement ----
    void OnModelEvent(Token64 token);
    void PlayFootstep(const SectionPoint& point);
    void LeaveFootprint(uint32_t foot);
    void PlayHandStroke(uint32_t hand);
    void OnLand();
    void OnHardLand();
    void OnSplat();
    void OnKnockdown();
    void OnKnockback();
    void OnMovementStateChanged(uint32_t oldMode, uint32_t oldMedium, uint32_t newMode, uint32_t newMedium);

    // ---- Status and environment ----
    void CreatePrizeEffect();
    void UpdatePrizeEffect(uint32_t lootState, bool launch);
    void SetPrizeVisible(bool visible, bool launch);
    void StopPrizeEffect();
    void PlayPrizeFlash();
    void SetPrizeSwitch(bool enable);
    void StartGlider(AvEffectDef def, const uint32_t dyes[4], bool persistent);
    void StopGlider();
    // The glider's model takes the colours of its two dyes (ids of dye
    // colours) when both are set.
    void ApplyGliderDyes();
    AvEffect GetGliderEffect() const { return m_gliderEffect; }
    void StartStun(uint32_t sourceAgent, uint32_t kind);
    void StopStun();
    void PlayEmote(uint32_t emoteId);
    void StopEmotes();
    void SetConfiguredEffect(uint32_t which, bool enable);
    void PlayCharacterEventEffect();
    void PlayRequestedEffect(uint32_t agent);
    void UpdateUnderwaterEffects();
    void UpdateUnderwaterCamera(const float observer[3]);
    void UpdateUnderwaterState();

    // ---- State the tests and tools read ----
    uint32_t GetBuffEffectCount() const { return static_cast<uint32_t>(m_buffEffects.size()); }
    uint32_t GetStowedBuffCount() const { return static_cast<uint32_t>(m_stowedBuffs.size()); }
    uint32_t GetWeaponEffectCount() const { return static_cast<uint32_t>(m_weaponEffects.size()); }
    uint32_t GetItemEffectCount() const { return static_cast<uint32_t>(m_itemEffects.size()); }
    AvEffect GetStunEffect() const { return m_stunEffect; }
    AvEffect GetStreak(uint32_t hand, uint32_t index) const { return m_streaks[hand & 1][index & 1]; }
    AvEffect GetPrizeEffect() const { return m_prizeEffect; }
    AvEffect GetUnderwaterEffect() const { return m_underwaterEffect; }
    AvEffect GetBreathingEffect() const { return m_breathingEffect; }
    uint32_t GetEmoteEffectCount() const { return static_cast<uint32_t>(m_emoteEffects.size()); }
    const SectionPoint& GetLastFootprint(uint32_t foot) const { return m_lastFootprint[foot]; }

private:
    struct BuffEffect {
        uint32_t buffId;
        AvEffect effect;
    };
    struct StowedBuff {
        uint32_t buffId;
        AvEffectDef def;
    };
    struct ItemEffect {
        const void* key;
        uint32_t sourceKind;  // 1 an equipped item, 0 a definition
        AvEffect effect;
    };
    struct WeaponEffect {
        const AvItemDef* weapon;
        AvEffect effect;
        uint32_t flags;
    };
    struct MaterialEntry {
        AvEffect effect;
        int32_t key;
    };
    struct ActiveEffect {
        AvEffect effect = 0;
        Token64 bone;
        bool listed = false;
    };

    bool Alive(AvEffect effect) const;
    // An effect of the definition's own length from and on the character;
    // none while suppressed or without a model.
    AvEffect CreateOwnEffect(AvEffectDef def);
    // An effect kept until stopped, played on the whole model; none without
    // a model or when it cannot be made.
    AvEffect PlayKeptOnModel(AvEffectDef def, uint32_t playFlags);
    // Stops and drops the weapon records whose flags lack the bit, then adds
    // the entries of both hands whose flags under the mask are the bit.
    void SwitchWeaponEffects(uint32_t keep, uint32_t mask);
    void StopAndClear(AvEffect* effect, uint32_t flag);
    uint32_t CreateFlags(bool kept) const;
    bool Suppressed() const { return m_flags & AVFX_FLAG_SUPPRESSED; }
    bool Stowed() const { return !(m_flags & AVFX_FLAG_WEAPONS_DRAWN) || (m_flags & AVFX_FLAG_TRANSFORMED); }
    void ApplyStowedChange(bool wasStowed);
    void PlaySkillSlotEffects(const AvCharSkillDef* skill, uint32_t slot, uint32_t otherAgent, const AvItemDef* weapon);
    uint32_t PlaySlotEntries(const AvAttachEntry* entries, uint32_t count, uint32_t slot, uint32_t sourceAgent,
                             uint32_t otherAgent, bool keep);
    bool WeaponEntryShown(uint32_t flags) const;
    void AddWeaponEffectsFiltered(const AvItemDef* weapon, bool mainHand, uint32_t mask, uint32_t value);
    void RemoveWeaponEffectsWhere(uint32_t mask, uint32_t value);
    void AddItemEffect(const void* key, uint32_t sourceKind, AvEffectDef def);
    void RemoveItemEffects(const void* key, uint32_t sourceKind);
    void ChangeArmorEffect(const AvItemDef* def, const void* key, uint32_t sourceKind, bool add);
    void UpdateDayNight();
    void DrawFootprint(uint32_t foot);
    void UpdateMorphTrail(float dt, float distanceSq);
    void ReleasePreloads();
    void UpdateFallbackFootstep(float distanceSq);
    void UpdateWaterActiveEffects(float distanceSq);
    void UseActive(ActiveEffect& record, uint32_t row);
    void ClearActive(ActiveEffect& record);
    void PlaceActiveEffects();
    void PlayLandingEffect(uint32_t profile, uint32_t groundRow, uint32_t waterRow);
    const AvItemDef* FootfallWeapon();
    void CollectAnchors();

    IAvCharEffectHost* m_host;
    uint32_t m_flags = 0;
    std::vector<ItemEffect> m_itemEffects;
    std::vector<BuffEffect> m_buffEffects;  // sorted by buff id
    std::vector<StowedBuff> m_stowedBuffs;  // sorted by buff id
    std::vector<WeaponEffect> m_weaponEffects;
    std::vector<MaterialEntry> m_materials;  // sorted by key
    std::vector<AvEffect> m_skillEffects;
    std::vector<AvEffect> m_emoteEffects;
    std::vector<ActiveEffect*> m_activeEffects;
    std::vector<IAvEffectHostNotify*> m_hostListeners;
    ActiveEffect m_stillRipple;
    ActiveEffect m_movingRipple;
    AvEffect m_configured[2] = {};
    AvEffect m_streaks[2][2] = {};
    AvEffect m_gliderEffect = 0;
    uint32_t m_gliderDyes[4] = {};
    AvEffect m_prizeEffect = 0;
    AvEffect m_stunEffect = 0;
    AvEffect m_underwaterEffect = 0;
    AvEffect m_breathingEffect = 0;
    bool m_isDay = true;
    bool m_variantSet = false;
    uint32_t m_lastDayCheck = 0;
    uint32_t m_lastFootstep = 0;
    SectionPoint m_lastFootprint[2] = {};
    // The camera's last height and the last surfacing sound.
    float m_lastCameraHeight = -1.0f;
    uint32_t m_lastSurfacing = 0;
    bool m_surfacedOnce = false;
    uint32_t m_postProcessLevel = 0;
    CAvMorpher m_morpher;
};

}  // namespace AgentView
