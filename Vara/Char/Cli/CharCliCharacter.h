#pragma once
// The client's record of one character agent: a player's character, a
// monster (a creature described by a species) or another character agent.
// The character context creates one for every character agent of the agent
// world and keys it by agent id; the character message handlers fill it; it
// listens to its agent, which tells it of agent events, of what its commands
// do and of the agent's going away.
// Interface panels read it through its getters and listen through
// ICharacterNotify.
//
// Values from the server that fail a check are refused (logged; false from
// the setter) and change nothing. The components that the inventory and
// stats modules own (core stats, endurance, health, inventory) and those of
// the progression modules are attached by those modules.

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Services/TagList/TagList.h"
#include "Engine/Agent/AgChar.h"
#include "Engine/Agent/AgTimer.h"
#include "Vara/Char/Cli/CharCliAgentMarkers.h"
#include "Vara/Char/Cli/CharCliAi.h"
#include "Vara/Char/Cli/CharCliCombatant.h"
#include "Vara/Char/Cli/CharCliDeferredEvents.h"
#include "Vara/Char/Cli/CharCliHealth.h"
#include "Vara/Char/Cli/CharCliInvOwner.h"
#include "Vara/Char/Cli/CharCliMoveLink.h"
#include "Vara/Char/Cli/CharCliOrderEvents.h"
#include "Vara/Char/Cli/CharCliSkillOrder.h"

namespace CharClient {

class CCharacter;
class CPlayer;
class CCoreStats;
class CEndurance;
class CHealth;
class CInventory;
class CKennel;
class CWardrobeMgr;
class IItemContext;
class CSkillbar;
class CProfession;
class CChatter;

constexpr uint32_t AFFINITY_ATTITUDES = 4;
constexpr uint32_t CHAR_KIND_MONSTER = 2;
constexpr uint32_t CHAR_KIND_PLAYER = 3;
constexpr uint32_t CHAR_LIFE_ALIVE = 0;
constexpr uint32_t CHAR_LIFE_DEAD = 1;
constexpr uint32_t CHAR_LIFE_DOWNED = 2;
// Texts of the character messages: names of 32 units, titles, info texts
// and monster names of 128 (all with the terminator).
constexpr unsigned CHAR_NAME_CHARS = 32;
constexpr unsigned CHAR_TEXT_CHARS = 128;
constexpr uint32_t CHAR_RANGE_KINDS = 4;

// The transient record of message 201, alive during its notification.
struct InfoListEntry {
    const char16_t* text;
    float value;
};
struct InfoList {
    uint32_t c, d;
    uint8_t e;
    float a, b;
    const char16_t* text;
    const InfoListEntry* entries;
    unsigned count;
};

// The listeners of a character. The first argument is the character unless
// the comment says otherwise; every operation does nothing by default.
class ICharacterNotify {
public:
    virtual void OnValueAChanged(CCharacter*, uint64_t) {}
    // A skill event of another agent is shown on this character.
    virtual void OnSkillEventShown(CCharacter*, const CharSkillEventShown& event) { (void)event; }
    virtual void OnValueBChanged(CCharacter*, uint64_t) {}
    virtual void OnAttitudeChanged(CCharacter*, uint32_t) {}
    virtual void OnState2Set(CCharacter*) {}
    virtual void OnState10000000Changed(CCharacter*, bool) {}
    virtual void OnControlledChanged(CCharacter*, bool) {}
    virtual void OnCharacterDestroyed(CCharacter*) {}
    virtual void OnDied(CCharacter*, uint32_t previousLifeState) { (void)previousLifeState; }
    virtual void OnCharacterEvent22(CCharacter*, uint32_t) {}
    virtual void OnDowned(CCharacter*, uint32_t previousLifeState) { (void)previousLifeState; }
    virtual void OnState20Changed(CCharacter*, bool) {}
    virtual void OnScaleFactorChanged(CCharacter*, float previous) { (void)previous; }
    virtual void OnMasterGuidChanged(CCharacter*, const Guid&) {}
    virtual void OnState40Changed(CCharacter*, uint32_t bits) { (void)bits; }
    virtual void OnState80Changed(CCharacter*, bool) {}
    virtual void OnCharacterEvent41(CCharacter*, uint8_t) {}
    virtual void OnState200Changed(CCharacter*, uint8_t) {}
    virtual void OnInfoTextChanged(CCharacter*) {}
    virtual void OnInfoList(CCharacter*, const InfoList&) {}
    virtual void OnNameChanged(CCharacter*) {}
    virtual void OnPlayerNameChanged(CCharacter*) {}
    virtual void OnState80000Set(CCharacter*) {}
    virtual void OnCharacterEvent86(CCharacter*, uint32_t itemDefId, uint8_t value, CAgent* agent) {
        (void)itemDefId, (void)value, (void)agent;
    }
    virtual void OnRevived(CCharacter*, uint32_t previousLifeState, uint8_t) { (void)previousLifeState; }
    // Without the character.
    virtual void OnCharacterEvent90(uint64_t, uint64_t, uint32_t) {}
    virtual void OnCharacterEvent91(uint64_t, uint64_t, float) {}
    virtual void OnCharacterEvent92(uint64_t, uint64_t, uint64_t) {}
    virtual void OnCharacterEvent93(CCharacter*, uint64_t) {}
    virtual void OnCharacterEvent95(CCharacter*, uint8_t) {}
    virtual void OnCharacterEvent98(CCharacter*, CAgent*, uint64_t) {}
    virtual void OnCharacterEvent114(CCharacter*, CAgent* controlledAgent, uint8_t) { (void)controlledAgent; }
    virtual void OnCharacterEvent115(CCharacter*, CAgent* targetAgent, uint8_t) { (void)targetAgent; }
    virtual void OnScaleChanged(CCharacter*, float) {}
    virtual void OnCharacterEvent128(CCharacter*) {}
    virtual void OnCharacterEvent129(CCharacter*) {}
    // The components: core stats filled by their creating message, health
    // created, the inventory announced complete.
    virtual void OnCoreStatsReady(CCharacter*) {}
    virtual void OnHealthCreated(CCharacter*) {}
    virtual void OnInventoryReady(CCharacter*) {}
    // A skill use refused on the client (reason 1-6), and message 453.
    virtual void OnSkillFailure(CCharacter*, const void* skill, uint32_t reason) { (void)skill, (void)reason; }
    virtual void OnSkillbarAnnounced(CCharacter*) {}
    // The kennel announced complete; its turret changed.
    virtual void OnKennelReady(CCharacter*) {}
    virtual void OnTurretChanged(CCharacter*) {}
    // An emote of the character (target agent id 0: none).
    virtual void OnEmote(CCharacter*, uint32_t emoteId, uint32_t targetAgentId, uint32_t flag) {
        (void)emoteId, (void)targetAgentId, (void)flag;
    }
    // Agent event 36: the two amounts, the skill record (null when the
    // content has none), the two signed bytes (255 reads as -1), the source
    // agent (null when gone), the last byte and the 16-bit value.
    virtual void OnCharacterEvent14(CCharacter*, float a, float b, const void* skill, int32_t c, int32_t d,
                                    CAgent* source, uint8_t e, uint16_t f) {
        (void)a, (void)b, (void)skill, (void)c, (void)d, (void)source, (void)e, (void)f;
    }
    // Message 177 (and the order state): the order's new target agent, its
    // value and a third value.
    virtual void OnCharacterEvent118(CCharacter*, CAgent* target, uint32_t value, uint32_t c) {
        (void)target, (void)value, (void)c;
    }
    // Agent events naming a content record (null when the reference names
    // none) and an agent (null when gone): 31, 41, 45, 46, 51 and 52.
    virtual void OnCharacterEvent3(CCharacter*, const void* record, CAgent* agent) { (void)record, (void)agent; }
    virtual void OnCharacterEvent32(CCharacter*, const void* record, CAgent* agent) { (void)record, (void)agent; }
    virtual void OnCharacterEvent49(CCharacter*, const void* record, CAgent* agent) { (void)record, (void)agent; }
    virtual void OnCharacterEvent51(CCharacter*, const void* record, CAgent* agent) { (void)record, (void)agent; }
    virtual void OnCharacterEvent69(CCharacter*, const void* record, CAgent* agent) { (void)record, (void)agent; }
    virtual void OnCharacterEvent70(CCharacter*, const void* record, CAgent* agent) { (void)record, (void)agent; }
    // Agent events without values: 44 (48), 48 (52), 49 (53), 50 (54) and 55
    // (113); 69 (29 and 30) and 82 (65 and 66) raise forwarder slots.
    virtual void OnCharacterEvent48(CCharacter*) {}
    virtual void OnCharacterEvent52(CCharacter*) {}
    virtual void OnCharacterEvent53(CCharacter*) {}
    virtual void OnCharacterEvent54(CCharacter*) {}
    virtual void OnCharacterEvent113(CCharacter*) {}
    // Agent event 57: its byte and the agent it names.
    virtual void OnCharacterEvent88(CCharacter*, uint8_t value, CAgent* agent) { (void)value, (void)agent; }
    // Agent events 85 and 104: a record of content type 209 (null when the
    // content has none) and 1.
    virtual void OnCharacterEvent68(CCharacter*, const void* record, uint32_t value) { (void)record, (void)value; }
    virtual void OnCharacterEvent132(CCharacter*, const void* record, uint32_t value) { (void)record, (void)value; }
    // The locale changed with the agent's motion state (the previous one);
    // every new state of the agent.
    virtual void OnLocaleChanged(CCharacter*, uint32_t previous) { (void)previous; }
    virtual void OnCharacterEvent79(CCharacter*, uint32_t agentState) { (void)agentState; }
    // Agent events 42 and 43: the event's byte.
    virtual void OnCharacterEvent96(CCharacter*, uint8_t) {}
    virtual void OnCharacterEvent97(CCharacter*, uint8_t) {}
    // Agent event 61: started with the value and the event's 16 bytes after
    // it, or ended with the wardrobe's current record (zeros without one).
    virtual void OnAgentState61(CCharacter*, bool started, uint32_t value, const uint8_t* record) {
        (void)started, (void)value, (void)record;
    }
    // The HUD's centre meter: a new value (the previous one given); the key
    // prompt taken by the player or withdrawn.
    virtual void OnMeterValueChanged(CCharacter*, float previous) { (void)previous; }
    virtual void OnPromptTaken(CCharacter*) {}
    virtual void OnPromptWithdrawn(CCharacter*) {}
    // The HUD animation state changed (the previous one given; the new one
    // is the character's).
    virtual void OnHudAnimationStateChanged(CCharacter*, uint32_t previous) { (void)previous; }

    // Slots raised by the order manager (NotifyEventN) and by the agent's
    // calls, named by their slot; agent records are the agent's own.
#define CHAR_NOTIFY_DECLARE_0(n) \
    virtual void OnCharacterEvent##n(CCharacter*) {}
#define CHAR_NOTIFY_DECLARE_1(n) \
    virtual void OnCharacterEvent##n(CCharacter*, uint32_t) {}
#define CHAR_NOTIFY_DECLARE_2(n) \
    virtual void OnCharacterEvent##n(CCharacter*, uint32_t, uint32_t) {}
#define CHAR_NOTIFY_DECLARE_3(n) \
    virtual void OnCharacterEvent##n(CCharacter*, uint32_t, uint32_t, uint32_t) {}
#define CHAR_NOTIFY_DECLARE_4(n) \
    virtual void OnCharacterEvent##n(CCharacter*, uint32_t, uint32_t, uint32_t, uint32_t) {}
#define CHAR_NOTIFY_DECLARE_5(n) \
    virtual void OnCharacterEvent##n(CCharacter*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
#define CHAR_NOTIFY_DECLARE_RECORD(n) \
    virtual void OnCharacterEvent##n(CCharacter*, const void*) {}
    CHAR_NOTIFY_SLOTS_0(CHAR_NOTIFY_DECLARE_0)
    CHAR_NOTIFY_SLOTS_1(CHAR_NOTIFY_DECLARE_1)
    CHAR_NOTIFY_SLOTS_2(CHAR_NOTIFY_DECLARE_2)
    CHAR_NOTIFY_SLOTS_3(CHAR_NOTIFY_DECLARE_3)
    CHAR_NOTIFY_SLOTS_4(CHAR_NOTIFY_DECLARE_4)
    CHAR_NOTIFY_SLOTS_5(CHAR_NOTIFY_DECLARE_5)
    CHAR_NOTIFY_SLOTS_RECORD(CHAR_NOTIFY_DECLARE_RECORD)
#undef CHAR_NOTIFY_DECLARE_0
#undef CHAR_NOTIFY_DECLARE_1
#undef CHAR_NOTIFY_DECLARE_2
#undef CHAR_NOTIFY_DECLARE_3
#undef CHAR_NOTIFY_DECLARE_4
#undef CHAR_NOTIFY_DECLARE_5
#undef CHAR_NOTIFY_DECLARE_RECORD
    // The combo record (content type 85) and the agent of NotifyCombo.
    virtual void OnCombo(CCharacter*, const void* combo, CAgent* agent) { (void)combo, (void)agent; }
    // Primary operation 142: its eight values.
    virtual void OnCharacterEvent121(CCharacter*, const uint32_t* values) { (void)values; }
    // Agent operation 48: the value alone, without the character.
    virtual void OnCharacterEvent127(uint32_t) {}
    // The controlled character stands elsewhere than at the context's last
    // advance (its agent's position is sampled there, once a frame).
    virtual void OnCharacterMoved(CCharacter*) {}
    // The AI's state was updated; the entries offered since the last update
    // belong to it.
    virtual void OnAiUpdate(CCharacter*) {}
    // One entry the AI weighs, offered before the update it belongs to.
    virtual void OnAiEntryOffered(CCharacter*, const AiEntry& entry) { (void)entry; }

protected:
    ~ICharacterNotify() = default;
};

class CCharacter final : public IAgentCharNotify {
public:
    explicit CCharacter(CAgent* agent);
    ~CCharacter();
    CCharacter(const CCharacter&) = delete;
    CCharacter& operator=(const CCharacter&) = delete;

    // ---- Identity ----
    CAgent* GetAgent() const { return m_agent; }
    uint32_t GetAgentId() const { return m_agentId; }
    uint32_t GetCharacterKey() const { return m_characterKey; }
    bool IsMonster() const { return m_characterKey >> 28 == CHAR_KIND_MONSTER; }
    bool IsPlayer() const { return m_characterKey >> 28 == CHAR_KIND_PLAYER || m_playerIdOverride != 0; }
    uint32_t GetSpeciesId() const { return IsMonster() ? m_characterKey & 0x0FFFFFFF : 0; }
    uint32_t GetPlayerId() const;
    CPlayer* GetPlayer() const;
    // Whether the character's player holds a rank of the WvW ability (its
    // progress record, by id); false without a player or record.
    bool HasAbility(uint32_t abilityId) const;
    bool IsFinalized() const { return (m_flags & FLAG_CREATE_FINALIZED) != 0; }
    bool IsControlled() const { return (m_flags & FLAG_CONTROLLED) != 0; }
    uint32_t GetFlags() const { return m_flags; }
    uint32_t GetSecondFlags() const { return m_flags2; }

    // ---- Values ----
    uint64_t GetValueA() const { return m_valueA; }
    uint64_t GetValueB() const { return m_valueB; }
    uint64_t GetValueC() const { return m_valueC; }
    uint32_t GetAttitudeTowardControlled() const { return m_attitude; }
    uint32_t GetLifeState() const { return m_lifeState; }
    // The character's ECharLocale (0 on land, 1 aquatic, 2 the other in-water
    // value), from the agent's motion state.
    uint32_t GetLocale() const { return m_locale; }
    bool IsAlive() const { return m_lifeState == CHAR_LIFE_ALIVE; }
    bool IsDead() const { return m_lifeState == CHAR_LIFE_DEAD; }
    bool IsDowned() const { return m_lifeState == CHAR_LIFE_DOWNED; }
    const char16_t* GetTitleText() const { return m_titleText; }
    const char16_t* GetMonsterName() const { return m_monsterName; }
    const char16_t* GetNameOverride() const { return m_nameOverride[0] ? m_nameOverride : nullptr; }
    // The name override, else the monster name, else the player's name.
    const char16_t* GetName() const;
    const char16_t* GetInfoText() const { return m_infoText; }
    uint32_t GetRange() const { return m_range.distance ? m_range.distance : 800; }
    uint32_t GetRangeValue() const { return m_range.value; }
    float GetRangeFactor() const { return m_range.factor != 0.0f ? m_range.factor : 367.0f; }
    uint32_t GetRangeKind() const { return m_range.kind; }
    float GetScaleFactor() const { return m_scaleFactor; }
    float GetScale() const { return m_scale; }
    uint32_t GetValue60() const { return m_value60; }
    uint32_t GetValue62() const { return m_value62; }
    uint32_t GetMasterAgentId() const { return m_masterAgentId; }
    CCharacter* GetMaster() const;
    const Guid& GetMasterRecord() const { return m_masterRecord; }
    uint32_t GetMasterValue() const { return m_masterValue; }
    uint32_t GetContentOverrideId() const { return m_contentOverrideId; }
    uint32_t GetValueDId() const { return m_valueDId; }
    uint32_t GetWorldValue() const { return m_worldValue; }
    uint32_t GetRenownSubRegionId() const { return m_renownSubRegionId; }
    const Guid& GetSkillChallengeBit() const { return m_skillChallengeBit; }
    bool HasCompositeData() const { return m_hasComposite; }
    const uint32_t* GetCompositeData() const { return m_hasComposite ? m_composite : nullptr; }

    // ---- Life cycle ----
    // False (and nothing changes) when already finalized or when the
    // character is neither a player with a known player nor a monster.
    bool FinalizeCreate();
    // By the context when control moves.
    void SetControlled(bool controlled, uint32_t playerId);
    void Advance(uint32_t elapsedMs);
    void SamplePosition();

    // ---- Setters of the character messages; false: refused ----
    void SetValueA(uint64_t value) {
        if (value == m_valueA)
            return;
        m_valueA = value;
        Notify(&ICharacterNotify::OnValueAChanged, value);
    }
    void SetValueB(uint64_t value);
    void SetValueC(uint64_t value) { m_valueC = value; }
    bool SetAttitude(uint32_t attitude);
    void SetState1(bool on) { SetFlag(FLAG_STATE_1, on); }
    void SetState2(bool on);
    void SetState10000000(bool on);
    void SetState20(bool on);
    // FLAG_STATE_40 follows bit 3 of bits; the listeners get notified.
    void SetState40(uint32_t bits, uint32_t notified);
    void SetState80(bool on) {
        SetFlag(FLAG_STATE_80, on);
        Notify(&ICharacterNotify::OnState80Changed, on);
    }
    void SetState400(bool on) { SetFlag(FLAG_STATE_400, on); }
    void SetState1000000(bool on);
    void SetState2b(bool on);
    void MarkState80000();
    bool SetMonsterFlag(uint32_t flag, bool on);
    bool SetMonsterName(const char16_t* name);
    bool SetNameOverride(const char16_t* name);
    bool SetPlayerName(const char16_t* name);
    bool SetTitleText(const char16_t* text);
    bool SetInfoText(const char16_t* text, uint32_t a, uint32_t b, uint8_t c, uint8_t d);
    bool SetCompositeData(const uint32_t (&values)[6]);
    void SetScaleFactor(float scale);
    void SetScale(float scale);
    void SetValue60(uint32_t value) { m_value60 = value; }
    bool SetRangeRecord(uint32_t kind, uint32_t distance, float factor, uint32_t value) {
        if (kind >= CHAR_RANGE_KINDS)
            return false;
        m_range = {distance, value, factor, kind};
        return true;
    }
    void SetMasterGuid(const Guid& record);
    void SetMaster(uint32_t masterAgentId, const Guid& record, uint8_t value, uint8_t value2);
    void SetContentOverride(uint32_t contentId) { m_contentOverrideId = contentId; }
    void SetValueDAndWorld(uint32_t recordId, uint32_t worldValue);
    bool SetPreloadWanted(bool wanted);
    // Message 272: the short-lived marker of the agent for 3000 ms.
    void ShowTemporaryMarker();
    // The life marker of a finalized character that is not alive (28: none).
    uint32_t GetLifeMarkerKind() const;
    uint32_t GetMarkerState() const { return m_markerState; }
    bool SetRenownSubRegion(uint32_t subRegionId);
    bool SetSkillChallenge(const Guid& bit);
    void SetBodyScale(float scale) { m_bodyScale = scale; }

    // ---- Components ----
    // Each is null while absent. A creator refuses (false, logged) when its
    // component exists and a destroyer when it is absent: both come from
    // the server. The inventory's creator returns quietly when it exists.
    CCoreStats* GetCoreStats() const { return m_coreStats; }
    CEndurance* GetEndurance() const { return m_endurance; }
    CHealth* GetHealth() const { return m_health; }
    CInventory* GetInventory() const { return m_inventory; }
    CDeathPenalty& GetDeathPenalty() { return m_deathPenalty; }
    CCoreStats* CreateCoreStats();
    bool DestroyCoreStats();
    CEndurance* CreateEndurance(uint32_t points, uint32_t maximum, uint32_t effectiveMaximum);
    bool DestroyEndurance();
    // Creates health (values checked first) or hands the values to the
    // existing health's setters.
    bool CreateOrUpdateHealth(const HealthValues& values, uint32_t lifeState);
    bool DestroyHealth();
    CInventory* CreateInventory();
    bool DestroyInventory();
    const CComponentConfig& GetComponentConfig() const { return m_componentConfig; }
    CChatter* GetChatter() const { return m_chatter; }
    // The skill bar and the profession mechanic (refused like the others).
    CSkillbar* GetSkillbar() const { return m_skillbar; }
    // The character's orders, made and gone with it: the agent's command
    // calls, the instants of its skill orders, death and downing and the
    // controlled state reach them; the skill bar's uses go through them.
    CCharacterOrders& GetOrderMgr() { return m_orders; }
    COrderMgr& GetOrders() { return m_orders.GetOrders(); }
    const COrderMgr& GetOrders() const { return m_orders.GetOrders(); }
    // The character's side of the movement context, made and gone with it.
    CCharMovementLink& GetMovementLink() { return m_moveLink; }
    CProfession* GetProfession() const { return m_profession; }
    // Whether the character has the effect (effect numbers of the combat rules).
    bool HasEffect(uint32_t effect) const;
    bool CreateSkillbar();
    bool DestroySkillbar();
    // Takes the profession; a second one is refused and freed.
    bool SetProfession(CProfession* profession);
    bool DestroyProfession();
    // The ranger's pets (message 239 creates it, 241 destroys it).
    CKennel* GetKennel() const { return m_kennel; }
    CKennel* CreateKennel(uint32_t valueA, uint32_t petMode, const uint32_t* unlockWords, uint32_t wordCount);
    bool DestroyKennel();
    // The character's wardrobe (CharCliWardrobe.h), made on first use.
    CWardrobeMgr& GetWardrobeMgr();

    // The wardrobe when it has been made, else null (never makes it).
    CWardrobeMgr* FindWardrobeMgr() const { return m_wardrobeMgr; }
    // Skill events held until their stamps are reached.
    CDeferredEvents& GetDeferredEvents() { return m_deferredEvents; }

    // ---- Combatant ----
    // The character's combatant role, given to the combat context at
    // construction (the handle is null without a combat context).
    CombatClient::ICombatant* GetCombatant() { return &m_combatant; }
    CombatClient::CombatHandle* GetCombatHandle() const { return m_combatHandle; }
    const CombatClient::BreakBar* GetBreakBar() const { return m_hasBreakBar ? &m_breakBar : nullptr; }
    // Message 133: makes the break bar on first need, stores the values and
    // tells the combatant's listeners; false (nothing kept) for a value that
    // is not finite.
    bool UpdateBreakBar(float value, uint8_t kind, uint32_t state);
    template <class M, class... A>
    void NotifyCombatant(M method, A... args) {
        m_combatantNotifyList.Notify(method, args...);
    }

    // Message 177: when the current order is of the kind that takes a
    // target (the order state's answer), it takes the agent and the value
    // and the listeners hear of it; false when there is no such order.
    bool SetOrderTarget(CAgent* target, uint32_t value);

    // ---- AI ----
    // The AI's state as last updated (no decision, in control, before any).
    const AiState& GetAiState() const { return m_aiState; }
    // An entry of the update to come goes to the listeners.
    void OfferAiEntry(const AiEntry& entry) { m_notifier.Notify(&ICharacterNotify::OnAiEntryOffered, this, entry); }
    // Takes the AI's new state and tells the listeners.
    void UpdateAi(const AiState& state);

    // ---- Inventory timer (players) ----
    // Started with the period while enabled; on expiry the inventory gives
    // the next period (0: the timer stays off).
    void SetInventoryTimer(bool enabled, float seconds);
    bool IsInventoryTimerPending() const { return m_inventoryTimer.IsQueued(); }

    // ---- Listeners ----
    // A second registration of the same listener is refused (false).
    bool AddNotify(ICharacterNotify* notify);
    bool RemoveNotify(ICharacterNotify* notify);
    // Arguments are taken by value: fields of packed records are copied.
    template <class M, class... A>
    void Notify(M method, A... args) {
        m_notifier.Notify(method, this, args...);
    }
    template <class M, class... A>
    void NotifyBare(M method, A... args) {
        m_notifier.Notify(method, args...);
    }
    bool HasListeners() const { return !m_notifier.IsEmpty(); }

    // ---- Agent listener ----
    // The agent is going away: the context removes and deletes this character.
    void OnDetached() override;
    // flags: events without 0x10 are ignored; the first byte is the event code.
    void OnEvent(uint32_t flags, const AgentBehavior& behavior) override;
    void OnHidden() override;
    void OnRevealed() override;
    // Command starts and ends and the stop go to the order manager unchanged.
    void OnCommandInterrupted(uint32_t flags, const AgentBehavior& behavior) override;
    void OnCommandStarted(uint32_t flags, const AgentBehavior& behavior) override;
    void OnCommandFinished(uint32_t flags, const AgentBehavior& behavior) override;
    void OnCommandSuperseded(uint32_t flags, const AgentBehavior& behavior) override;
    void OnStop(uint32_t flags) override;
    void OnOffset(const float motion[4]) override;
    void OnFace(const float facing[3], uint32_t flags, const AgentBehavior& behavior) override;
    // The controlled character losing layer-0 control ends its order.
    void OnLayerControlChanged(uint32_t layer, bool on) override;
    // A long landing of the controlled character ends its order.
    void OnLanded(const AgentCharLanding& landing) override;
    void OnFallContinues() override;
    void OnFallStarted() override;
    void OnTeleport(const AgentCharPoint& to, const float facing[3], const float from[3], uint32_t option,
                    uint32_t flags, const AgentBehavior& behavior) override;
    void OnPathSegmentEnded(uint32_t value) override;
    void OnJump(uint32_t flags, const AgentBehavior& behavior, bool targeted) override;
    // The map's rules decide whether the character is kept from falling.
    const AgentCharOverride* QueryOverride() override;
    void OnAgentAboutToCrash() override;
    void GetMoveDefaults(float* speed, uint32_t* durationMs) override;
    // A value the controller passes to the character's listeners.
    void OnControllerValue(uint32_t value);

    // ---- Order manager forwarders ----
    // Each broadcasts its slot with the values; 52 and 54 clear
    // FLAG_STATE_800 first (with true also sending the agent command 13 or
    // 15), 132 clears FLAG_STATE_400, 14 finds its record by content Guid.
#define CHAR_ORDER_DECLARE_0(n) void NotifyEvent##n();
#define CHAR_ORDER_DECLARE_1(n) void NotifyEvent##n(uint32_t a);
#define CHAR_ORDER_DECLARE_2(n) void NotifyEvent##n(uint32_t a, uint32_t b);
#define CHAR_ORDER_DECLARE_3(n) void NotifyEvent##n(uint32_t a, uint32_t b, uint32_t c);
#define CHAR_ORDER_DECLARE_4(n) void NotifyEvent##n(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
#define CHAR_ORDER_DECLARE_5(n) void NotifyEvent##n(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e);
    CHAR_ORDER_EVENTS_0(CHAR_ORDER_DECLARE_0)
    CHAR_ORDER_EVENTS_1(CHAR_ORDER_DECLARE_1)
    CHAR_ORDER_EVENTS_2(CHAR_ORDER_DECLARE_2)
    CHAR_ORDER_EVENTS_3(CHAR_ORDER_DECLARE_3)
    CHAR_ORDER_EVENTS_4(CHAR_ORDER_DECLARE_4)
    CHAR_ORDER_EVENTS_5(CHAR_ORDER_DECLARE_5)
    CHAR_PRIMARY_EVENTS_0(CHAR_ORDER_DECLARE_0)
    CHAR_PRIMARY_EVENTS_1(CHAR_ORDER_DECLARE_1)
    CHAR_PRIMARY_EVENTS_2(CHAR_ORDER_DECLARE_2)
    void NotifyEvent17();
    void NotifyEvent18(uint32_t value);
    void NotifyEvent121(const uint32_t (&values)[8]);
    // The combo of content type 85 with the id, and the agent with its id;
    // false (logged) when the content has no such combo.
    bool NotifyCombo(uint32_t comboId, uint32_t agentId);
    // Called by the order manager and by agent event 62: a value other than
    // 0 sets the flag and clears FLAG_STATE_100; the listeners get the value.
    void SetState200(uint8_t value);
    // Values passed to the agent's own operations 71 and 72.
    void ForwardToAgent71(uint32_t x);
    void ForwardToAgent72(uint32_t x);
    bool HasMaster() const { return m_masterAgentId != 0; }
#undef CHAR_ORDER_DECLARE_0
#undef CHAR_ORDER_DECLARE_1
#undef CHAR_ORDER_DECLARE_2
#undef CHAR_ORDER_DECLARE_3
#undef CHAR_ORDER_DECLARE_4
#undef CHAR_ORDER_DECLARE_5
    void NotifyEvent14(float a, float b, const Guid& record, int32_t c, int32_t d, CAgent* source, uint8_t e,
                       uint16_t f);
    void NotifyEvent52(bool command);
    void NotifyEvent54(bool command);
    void NotifyEvent68(const void* record, uint32_t value);
    void NotifyEvent118(CAgent* target, uint32_t value, uint32_t c);
    void NotifyEvent132(const void* record, uint32_t value);
    // The locale follows the movement state; a change rebuilds the skill
    // bar's slot skills and is told to the listeners.
    void OnMovementStateChanged(uint32_t oldState, uint32_t oldMedium, uint32_t newState,
                                uint32_t newMedium) override;
    // The movement state the agent last told.
    uint32_t GetMovementState() const { return m_movementState; }
    // Agent state 61 as the character drives it: its value, whether it runs
    // and how often it began.
    uint32_t GetSequenceValue() const { return m_sequenceValue; }
    bool IsSequenceRunning() const { return m_sequenceRunning; }
    unsigned GetSequenceBegins() const { return m_sequenceBegins; }
    // Busy: agent state 61 runs (the timed movement state).
    bool IsBusy() const { return (m_flags & FLAG_AGENT_2000000) != 0; }
    // The client enters the timed movement state itself when it asks the
    // server for it (the order manager's request 20; the controlled player
    // only, false when it is in the state already), and leaves it with
    // request 33.
    bool EnterTimedState(bool subMode);
    void LeaveTimedState();
    // The HUD's centre meter (0 to 1, full at the start): the reserve of the
    // timed movement state. While the state runs it drains in
    // METER_DRAIN_MS, after it it fills again in METER_FILL_MS, stepped by
    // the controlled character's timer 3; an empty reserve leaves the state
    // (request 33, which tells the server). A value that is not a number is
    // refused; others are clamped.
    static constexpr uint32_t METER_STEP_MS = 100, METER_DRAIN_MS = 3000, METER_FILL_MS = 6000;
    float GetMeterValue() const { return m_meterValue; }
    bool SetMeterValue(float value);
    void StepMeter(uint32_t elapsedMs);
    // The key prompt (the jump key's action): offered while the character's
    // buffs hold status key 19 and not status key 18, and it is not busy.
    // The player's answer (argument 0: the key or a click) asks for the
    // timed movement state (request 20 without its flag) and tells the
    // listeners; nothing when none is offered.
    static constexpr uint32_t PROMPT_KEY_BAR = 18, PROMPT_KEY_OFFER = 19;
    bool HasPrompt() const;
    void PromptAction(uint32_t argument);
    unsigned GetPromptsTaken() const { return m_promptsTaken; }
    // The HUD animation state: 0 at first, 1 while the timed movement state
    // runs, 2 once it ended; the HUD's sweep plays as each is entered.
    uint32_t GetHudAnimationState() const { return m_hudAnimationState; }

    static constexpr uint32_t FLAG_STATE_1 = 0x1;
    static constexpr uint32_t FLAG_STATE_2 = 0x2;
    static constexpr uint32_t FLAG_CONTEXT_PENDING = 0x4;
    static constexpr uint32_t FLAG_CONTROLLED = 0x8;
    static constexpr uint32_t FLAG_CREATE_FINALIZED = 0x10;
    static constexpr uint32_t FLAG_STATE_20 = 0x20;
    static constexpr uint32_t FLAG_STATE_40 = 0x40;
    static constexpr uint32_t FLAG_STATE_80 = 0x80;
    static constexpr uint32_t FLAG_STATE_100 = 0x100;
    static constexpr uint32_t FLAG_STATE_200 = 0x200;
    static constexpr uint32_t FLAG_STATE_400 = 0x400;
    static constexpr uint32_t FLAG_STATE_800 = 0x800;
    static constexpr uint32_t FLAG_MONSTER_2000 = 0x2000;
    static constexpr uint32_t FLAG_MONSTER_4000 = 0x4000;
    static constexpr uint32_t FLAG_MONSTER_8000 = 0x8000;
    static constexpr uint32_t FLAG_MONSTER_10000 = 0x10000;
    static constexpr uint32_t FLAG_MONSTER_20000 = 0x20000;
    static constexpr uint32_t FLAG_MONSTER_40000 = 0x40000;
    static constexpr uint32_t FLAG_STATE_80000 = 0x80000;
    static constexpr uint32_t FLAG_MONSTER_100000 = 0x100000;
    static constexpr uint32_t FLAG_TASK_MGR_HAS_REGISTERED = 0x200000;
    static constexpr uint32_t FLAG_SKILL_MGR_HAS_REGISTERED = 0x400000;
    static constexpr uint32_t FLAG_RENOWN_NPC_SUBREGION_ACTIVATED = 0x800000;
    static constexpr uint32_t FLAG_STATE_1000000 = 0x1000000;
    static constexpr uint32_t FLAG_AGENT_2000000 = 0x2000000;
    static constexpr uint32_t FLAG_AGENT_4000000 = 0x4000000;
    static constexpr uint32_t FLAG_AGENT_8000000 = 0x8000000;
    static constexpr uint32_t FLAG_STATE_10000000 = 0x10000000;
    static constexpr uint32_t FLAG_PRELOAD_WANTED = 0x20000000;
    static constexpr uint32_t FLAG_AGENT_40000000 = 0x40000000;
    static constexpr uint32_t FLAG_MODEL_PRELOADED = 0x80000000;
    static constexpr uint32_t TEMPORARY_MARKER_MS = 3000;
    static constexpr uint32_t PRELOAD_DELAY_MS = 15000;
    static constexpr uint32_t FLAG2_BODY_CHANGED = 0x1;
    static constexpr uint32_t FLAG2_EVENT18 = 0x2;
    static constexpr uint32_t FLAG2_STATE_2B = 0x4;
    // The monster-only flags that SetMonsterFlag takes.
    static constexpr uint32_t MONSTER_FLAGS = FLAG_MONSTER_2000 | FLAG_MONSTER_4000 | FLAG_MONSTER_8000 |
                                              FLAG_MONSTER_10000 | FLAG_MONSTER_20000 | FLAG_MONSTER_40000 |
                                              FLAG_MONSTER_100000;

private:
    void SetFlag(uint32_t flag, bool on) { m_flags = on ? m_flags | flag : m_flags & ~flag; }
    void SetLifeState(uint32_t state) { m_lifeState = state; }
    bool CheckedText(const char16_t* text, bool coded, unsigned limit, char16_t* out, const char* what);
    // Most changes leave a living or unfinished character without a
    // marker, which needs neither the relation nor the markers.
    void UpdateLifeMarker() {
        if (m_markerState != CHAR_MARKER_NONE || (IsFinalized() && !IsAlive()))
            ChangeLifeMarker();
    }
    void ChangeLifeMarker();
    void OnTimer(unsigned key);
    // Agent events 32 to 34, 36, 42, 43 and 61 (CharCliCharAgent.cpp).
    void OnBreakBarEvent(uint8_t code, const uint8_t* event);
    void OnCombatEvent(const uint8_t* event);
    void OnAgentFlagEvent(uint8_t code, const uint8_t* event);
    void OnAgentState61(const uint8_t* event);
    // The start of agent state 61 (from the server's event or the client's
    // request) and the end of a running one.
    void BeginAgentState61(uint32_t value, bool subMode, const uint8_t* record);
    void EndAgentState61();
    void SetHudAnimationState(uint32_t state);
    // The meter steps while the controlled character's state runs or its
    // reserve is below full.
    void ArmMeter();
    void OnMeterTimer();
    void OnEffectEvent(uint8_t code, const uint8_t* event, uint32_t bytes);
    // Instants 53, 54 and 56 for the running skill order of their track.
    void OnOrderEvent(uint32_t flags, const AgentBehavior& behavior);
    void TellOrderManagerOfLife(uint32_t lifeState);
    // Agent event 36's offer to the trait watcher; true when it took it.
    bool OfferCombatEventToTraits(CAgent* source, const uint8_t* event);
    // A state of the combat handle (false without one).
    bool HandleState(uint32_t state) const {
        const CombatClient::ICombatContext* combat = CombatClient::CombatGetContext();
        return combat && m_combatHandle && combat->GetHandleState(m_combatHandle, state);
    }
    // The other agent events that only notify (and 48-50's flag).
    void OnNotifyEvent(uint8_t code, const uint8_t* event, uint32_t bytes);
    // Renown and skill-challenge markers with the controlled player's
    // managers (CharCliCharAgent.cpp).
    struct CManagerLinks;
    friend struct CManagerLinks;
    CManagerLinks& Links();
    bool WaitForControlledPlayer();
    void RegisterWithTaskMgr();
    void RegisterWithSkillMgr();
    void UnregisterFromManagers();
    void UpdateRenownMarker();
    void UpdateSkillChallengeMarker();
    void ReplaceMarker(uint32_t from, uint32_t to, uint32_t value);
    void OnInventoryTimerExpired();

    // The combatant role: answers from the core stats.
    class CCombatant final : public CombatClient::ICombatant {
    public:
        explicit CCombatant(CCharacter* character) : m_character(character) {}
        uint32_t GetStat2() const override { return Stat(2); }
        uint32_t GetCappedStat2() const override;
        CAgent* GetAgent() const override { return m_character->m_agent; }
        uint32_t GetStat1() const override { return Stat(1); }
        uint32_t GetStat8() const override { return Stat(8); }
        const CombatClient::BreakBar* GetBreakBar() const override { return m_character->GetBreakBar(); }
        CombatClient::CombatHandle* GetCombatHandle() const override { return m_character->m_combatHandle; }
        CCharacter* GetCharacter() const override { return m_character; }
        uint32_t GetLevel() const override;
        uint32_t GetStat7() const override { return Stat(7); }
        uint32_t GetStat9() const override { return Stat(9); }
        uint32_t GetStat5() const override { return Stat(5); }
        float GetLevelScale() const override;
        uint32_t GetStat6() const override { return Stat(6); }
        bool AddCombatantNotify(CombatClient::ICombatantNotify* notify) override;
        bool RemoveCombatantNotify(CombatClient::ICombatantNotify* notify) override;
        void ForwardEvent(uint32_t event, uint32_t value) override;
        void ForwardBuffEvent(uint32_t event, const CombatClient::BuffData& buff) override;

    private:
        uint32_t Stat(uint32_t attribute) const;
        uint32_t GetTableLevel() const;
        CCharacter* m_character;
    };

    // Keyed timers of the character: 0 the temporary marker, 1 the
    // inventory's, 2 the preload, 3 the centre meter's step.
    class CTimer final : public CAgentTimer {
    public:
        CTimer(CCharacter* owner, unsigned key) : m_owner(owner), m_key(key) {}
        ~CTimer() override = default;

    private:
        void Fire() override { m_owner->OnTimer(m_key); }
        CCharacter* m_owner;
        unsigned m_key;
    };

    // What the components ask of their character.
    class COwner final : public IComponentOwner {
    public:
        explicit COwner(CCharacter* character) : m_character(character) {}
        CCharacter* GetOwnerCharacter() override { return m_character; }
        bool IsPlayer() const override { return m_character->IsPlayer(); }
        bool IsMonster() const override { return m_character->IsMonster(); }
        bool IsFinalized() const override { return m_character->IsFinalized(); }
        uint32_t GetStateFlags() const override { return m_character->m_flags; }
        const CComponentConfig& GetConfig() const override { return m_character->m_componentConfig; }
        // Level and profession from the core stats (1 and none without them).
        uint32_t GetLevel() const override;
        uint32_t GetProfession() const override;
        uint32_t GetStorageTabCount() const override;
        uint32_t GetAccountSharedSlotCount() const override;
        // The VIP state of the player's account and what its level unlocks.
        bool IsVipActive() const override;
        uint32_t GetUnlockedVipRows() const override;
        uint32_t GetUnlockedVipBagSlots() const override;
        bool IsMapNonDefaultMode() const override;
        uint32_t QueryCollectionSlot(const CInvItem* item) const override;
        void OnExperienceChanged(uint32_t previous, uint32_t experience, uint32_t bonusPart) override;
        CInventory* GetInventory() override { return m_character->m_inventory; }
        uint32_t GetWorldValue() const override { return m_character->m_worldValue; }
        uint32_t GetTimeMs() const override;
        uint32_t GetAgentWorldTimeMs() const override;
        uint32_t GetCharLocale() const override { return m_character->m_locale; }
        void OnInventoryTimer(bool running, float periodSeconds) override {
            m_character->SetInventoryTimer(running, periodSeconds);
        }

    private:
        CCharacter* m_character;
    };

    void DestroyComponents();
    void DestroySkillComponents();
    void RegisterChatter();

    CAgent* m_agent;
    // The controlled agent's position at the last advance; none (the first
    // sample tells) after control changes.
    float m_sampledPosition[3] = {};
    bool m_positionSampled = false;
    uint32_t m_agentId;
    uint32_t m_characterKey;
    uint32_t m_movementState;
    // The section of the last teleport's destination: where the next one
    // starts from.
    uint32_t m_section = 0;
    uint32_t m_sequenceValue = 0;
    unsigned m_sequenceBegins = 0;
    bool m_sequenceRunning = false;
    float m_meterValue = 1.0f;
    unsigned m_promptsTaken = 0;
    uint32_t m_hudAnimationState = 0;
    // The agent world's time of the meter's last step.
    uint32_t m_meterSteppedAt = 0;
    // What the listener hands its agent while the map's rules keep it from
    // falling.
    AgentCharOverride m_override;
    uint64_t m_valueA = 0;
    uint64_t m_valueB = 0;
    uint64_t m_valueC = 0;
    uint32_t m_attitude = 0;
    uint32_t m_flags = 0;
    uint32_t m_flags2 = 0;
    uint32_t m_lifeState = CHAR_LIFE_ALIVE;
    uint32_t m_markerState = 28;
    struct {
        uint32_t distance = 0;
        uint32_t value = 0;
        float factor = 0.0f;
        uint32_t kind = 0;
    } m_range;
    TTagList<ICharacterNotify> m_notifier;
    TTagList<CombatClient::ICombatantNotify> m_combatantNotifyList;
    float m_scaleFactor = 1.0f;
    float m_scale = 1.0f;
    float m_bodyScale = 1.0f;
    uint32_t m_value60 = 0x80000000;
    uint32_t m_locale = 0;
    uint32_t m_masterAgentId = 0;
    Guid m_masterRecord = {};
    uint32_t m_masterValue = 11;
    uint32_t m_value62 = 16;
    uint32_t m_contentOverrideId = 0;
    uint32_t m_playerIdOverride = 0;
    uint32_t m_renownSubRegionId = 0;
    Guid m_skillChallengeBit = {};
    uint32_t m_valueDId = 0;
    uint32_t m_worldValue = 0;
    bool m_hasComposite = false;
    uint32_t m_composite[6] = {};
    CTimer m_markerTimer{this, 0};
    CTimer m_preloadTimer{this, 2};
    CTimer m_inventoryTimer{this, 1};
    CTimer m_meterTimer{this, 3};
    CCombatant m_combatant{this};
    CombatClient::CombatHandle* m_combatHandle = nullptr;
    bool m_hasBreakBar = false;
    CombatClient::BreakBar m_breakBar;
    AiState m_aiState;
    CManagerLinks* m_links = nullptr;
    COwner m_owner{this};
    CComponentConfig m_componentConfig;
    CCoreStats* m_coreStats = nullptr;
    CEndurance* m_endurance = nullptr;
    CHealth* m_health = nullptr;
    CInventory* m_inventory = nullptr;
    CSkillbar* m_skillbar = nullptr;
    CProfession* m_profession = nullptr;
    CChatter* m_chatter = nullptr;
    CKennel* m_kennel = nullptr;
    CWardrobeMgr* m_wardrobeMgr = nullptr;
    CDeferredEvents m_deferredEvents{this};
    CDeathPenalty m_deathPenalty;
    CCharacterOrders m_orders{this};
    CCharacterMoveLinkHost m_moveLinkHost{this};
    CCharMovementLink m_moveLink{this, &m_moveLinkHost};
    // Texts last: messages that name a character by agent id mostly touch
    // the fields above, which stay within the first cache lines.
    char16_t m_titleText[CHAR_TEXT_CHARS] = {};
    char16_t m_monsterName[CHAR_TEXT_CHARS] = {};
    char16_t m_nameOverride[CHAR_NAME_CHARS] = {};
    char16_t m_infoText[CHAR_TEXT_CHARS] = {};
    uint32_t m_infoValues[4] = {};
};

// Where the characters' inventories find their items (the item client
// context); null: inventories cannot be created and their messages drop.
void CharCliSetItemContext(IItemContext* items);
IItemContext* CharCliGetItemContext();

// The collections of item definitions (the item owner's lookups) and the
// player's collection manager; installed by the collections module.
class IItemCollections {
public:
    // The collection that holds the definition and the definition's entry
    // slot in it; null when none does.
    virtual const void* FindCollection(const CInvItemDef* itemDef, uint32_t* entrySlot) const = 0;
    // The collection manager's answer for the item in that entry.
    virtual uint32_t QuerySlot(CPlayer& player, const void* collection, uint32_t entrySlot,
                               const CInvItem* item) const = 0;

protected:
    ~IItemCollections() = default;
};
void CharCliSetItemCollections(const IItemCollections* collections);

// The order state of the progression modules as message 177 needs it: true
// when the character's current order is of kind 99 and took the target and
// the value. Not installed: no character has such an order.
using CharOrderTargetSetter = bool (*)(CCharacter& character, CAgent* target, uint32_t value);
void CharCliSetOrderTargetSetter(CharOrderTargetSetter setter);

// Whether the player has completed a skill challenge (the map point and
// progress lookups); null or not installed: not completed.
using CharChallengeQuery = bool (*)(CPlayer& player, const Guid& challenge);
void CharCliSetChallengeQuery(CharChallengeQuery query);

}  // namespace CharClient
