#pragma once
// The interface's record of combat around the player: one combatant history
// per agent that can fight, turning what the game contexts report about it
// into combat events that live 30 seconds, a chat line for the notable ones,
// and listeners told of combatants, events and the low-health warning. The
// floating numbers, the health meters and the damage log read it. One
// tracker per process, on the client context thread.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/List.h"
#include "Services/TagList/TagList.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/Char/Cli/CharCliContext.h"

class CAgent;

namespace Ui {

class CCombatantHistory;
class CCombatTracker;

enum ECombatTrackerEventType : uint32_t {
    COMBAT_TRACKER_EVENT_TYPE_BLOCK = 0,
    COMBAT_TRACKER_EVENT_TYPE_COMBO = 1,
    COMBAT_TRACKER_EVENT_TYPE_DEATH = 2,
    COMBAT_TRACKER_EVENT_TYPE_DOWNED = 3,
    COMBAT_TRACKER_EVENT_TYPE_ENERGY_ADJUSTMENT = 4,
    COMBAT_TRACKER_EVENT_TYPE_EVADE = 5,
    COMBAT_TRACKER_EVENT_TYPE_EXPERIENCE_ADJUSTMENT = 6,
    COMBAT_TRACKER_EVENT_TYPE_HEALTH_ADJUSTMENT = 7,
    COMBAT_TRACKER_EVENT_TYPE_INTERRUPT = 8,
    COMBAT_TRACKER_EVENT_TYPE_INVULNERABILITY_ABSORB = 9,
    COMBAT_TRACKER_EVENT_TYPE_KARMA_ADJUSTMENT = 10,
    COMBAT_TRACKER_EVENT_TYPE_LUCK_ADJUSTMENT = 11,
    COMBAT_TRACKER_EVENT_TYPE_MISSED_BY_SOURCE = 12,
    COMBAT_TRACKER_EVENT_TYPE_MISSED_TARGET = 13,
    COMBAT_TRACKER_EVENT_TYPE_PVP_SCORE = 14,
    COMBAT_TRACKER_EVENT_TYPE_RESIST = 15,
    COMBAT_TRACKER_EVENT_TYPE_SKILL_ABSORBED = 16,
    COMBAT_TRACKER_EVENT_TYPE_SKILL_BEGIN = 17,
    COMBAT_TRACKER_EVENT_TYPE_SKILL_END = 18,
    COMBAT_TRACKER_EVENT_TYPE_SKILL_OBSTRUCTED = 19,
    COMBAT_TRACKER_EVENT_TYPE_SKILL_OUT_OF_RANGE = 20,
    COMBAT_TRACKER_EVENT_TYPE_WVW_WORLD_EXPERIENCE_ADJUSTMENT = 21,
    COMBAT_TRACKER_EVENT_TYPES = 22,
};

// The effects a resist names; 21 is none.
constexpr uint32_t COMBAT_TRACKER_RESISTANCES = 21;
constexpr uint32_t COMBAT_TRACKER_RESISTANCE_NONE = 21;

enum : uint32_t {
    COMBAT_EVENT_FLAG_BONUS = 0x01,
    COMBAT_EVENT_FLAG_CRITICAL = 0x02,
    COMBAT_EVENT_FLAG_HIT_4 = 0x04,
    COMBAT_EVENT_FLAG_FUMBLE = 0x08,
    COMBAT_EVENT_FLAG_HIT_100 = 0x10,
};

// The agent types that can fight: characters, gadgets and attack targets.
constexpr uint32_t COMBAT_AGENT_TYPE_CHARACTER = 0;
constexpr uint32_t COMBAT_AGENT_TYPE_GADGET = 10;
constexpr uint32_t COMBAT_AGENT_TYPE_ATTACK_TARGET = 11;

// An event lives this long.
constexpr float COMBAT_TRACKER_EVENT_SECONDS = 30.0f;

// The names the web interface's combat module writes ("" beyond the tables).
const char* CombatTrackerEventTypeName(uint32_t type);
const char* CombatTrackerResistanceName(uint32_t resistance);

// What the tracker knows of a skill record: its coded name text (null: no
// name) and whether it is a condition (an effect of category 2).
struct CombatSkillInfo {
    const char16_t* codedName = nullptr;
    bool isCondition = false;
};
using CombatSkillQuery = CombatSkillInfo (*)(const void* skillRecord);
// Installs the skill query (null: every skill is nameless and no condition).
void CombatTrackerSetSkillQuery(CombatSkillQuery query);
CombatSkillInfo CombatTrackerSkillInfo(const void* skillRecord);

class CCombatTrackerEvent {
public:
    CCombatTrackerEvent();

    float GetAge() const;
    const void* GetAttackComboDef() const { return m_comboDef; }
    uint32_t GetEventType() const { return m_eventType; }
    uint32_t GetResistance() const { return m_resistance; }
    int32_t GetScore() const { return m_score; }
    const void* GetPvpStatDef() const { return m_pvpStatDef; }
    // The agents are found by id when asked: an agent that has gone reads
    // as null, never as a stale pointer.
    CAgent* GetSourceAgent() const;
    const void* GetSourceSkillDef() const { return m_skill; }
    CAgent* GetTargetAgent() const;
    uint32_t GetSourceAgentId() const { return m_sourceId; }
    uint32_t GetTargetAgentId() const { return m_targetId; }
    float GetEnergyDelta() const;
    float GetExperienceBaseDelta() const;
    float GetExperienceBonusDelta() const;
    float GetHealthDelta() const;
    float GetSecondaryHealthDelta() const;
    float GetKarmaDelta() const;
    float GetLuckDelta() const;
    void GetPosition(float out[3]) const;
    float GetWvwWorldExperienceDelta() const;
    uint32_t GetHitCount() const { return m_hitCount; }
    uint32_t GetFlags() const { return m_flags; }
    bool IsBonus() const { return m_flags & COMBAT_EVENT_FLAG_BONUS; }
    bool IsConditionDamage() const;
    bool IsCritical() const { return m_flags & COMBAT_EVENT_FLAG_CRITICAL; }
    bool HasHitFlag4() const { return m_flags & COMBAT_EVENT_FLAG_HIT_4; }
    bool IsDisplayedBuffDamage() const;
    bool IsFumble() const { return m_flags & COMBAT_EVENT_FLAG_FUMBLE; }
    bool HasHitFlag100() const { return m_flags & COMBAT_EVENT_FLAG_HIT_100; }
    // The two amounts whatever the type.
    float GetFirstAmount() const { return m_amount[0]; }
    float GetSecondAmount() const { return m_amount[1]; }
    bool Names(uint32_t agentId) const { return agentId && (m_sourceId == agentId || m_targetId == agentId); }

private:
    friend class CCombatTracker;
    friend class CCombatantHistory;
    void SetSource(CAgent* agent);
    void SetTarget(CAgent* agent);

    TLink<CCombatTrackerEvent> m_link;
    uint32_t m_created;
    const void* m_comboDef = nullptr;
    uint32_t m_flags = 0;
    uint32_t m_eventType = COMBAT_TRACKER_EVENT_TYPES;
    uint32_t m_resistance = COMBAT_TRACKER_RESISTANCE_NONE;
    int32_t m_score = 0;
    const void* m_pvpStatDef = nullptr;
    uint32_t m_sourceId = 0;
    const void* m_skill = nullptr;
    uint32_t m_hitCount = 0;
    uint32_t m_targetId = 0;
    float m_amount[2] = {};
    float m_position[3] = {};
};

class ICombatTrackerNotify {
public:
    virtual void OnCombatantAdded(CAgent* agent) { (void)agent; }
    virtual void OnCombatantRemoved(CAgent* agent) { (void)agent; }
    virtual void OnEventAdded(CCombatTrackerEvent* event) { (void)event; }
    // The event is freed right after the call.
    virtual void OnEventRemoved(CCombatTrackerEvent* event) { (void)event; }
    virtual void OnWarningStateChanged(CAgent* agent, int state) { (void)agent, (void)state; }
    // Play ends: every listener unregisters here.
    virtual void OnShutdown() {}

protected:
    ~ICombatTrackerNotify() = default;
};

// How a history hands its events to the tracker.
class ICombatEventSink {
public:
    virtual TTagList<ICombatTrackerNotify>& GetNotifier() = 0;
    virtual void OnEvent(CCombatTrackerEvent* event) = 0;

protected:
    ~ICombatEventSink() = default;
};

class CCombatTracker final : private ICombatEventSink, private AgentView::IAvContextNotify {
public:
    CCombatTracker();
    ~CCombatTracker();
    CCombatTracker(const CCombatTracker&) = delete;
    CCombatTracker& operator=(const CCombatTracker&) = delete;

    CAgent* EnumCombatants(unsigned* enumIndex) const;
    float GetWarningIntensity(const CAgent* agent) const;
    int GetWarningState(const CAgent* agent) const;
    float GetHealthRatioTarget(const CAgent* agent) const;
    float GetHealthRatio(const CAgent* agent) const;
    float GetSecondaryRatioTarget(const CAgent* agent) const;
    float GetSecondaryRatio(const CAgent* agent) const;
    float GetEnergyRatio(const CAgent* agent) const;
    CCombatTrackerEvent* GetFirstEvent() const { return m_events.Head(); }
    CCombatTrackerEvent* GetNextEvent(const CCombatTrackerEvent* event) const;
    unsigned GetEventCount() const;
    unsigned GetCombatantCount() const { return m_histories.Count(); }
    CCombatantHistory* FindHistory(uint32_t agentId) const;

    void Advance(float seconds);
    void EnterVara();
    void RegisterNotify(ICombatTrackerNotify* notify);
    void UnregisterNotify(ICombatTrackerNotify* notify);
    void LeaveVara();
    bool IsInitialized() const { return m_isInitialized; }

    // A character joins or leaves the record (its view came or went).
    void AddCombatant(CAgent* agent);
    void RemoveCombatant(CAgent* agent);

    // The chat line of an event: its coded text into *buffer and its
    // channel; false when the event has none.
    bool BuildChatLine(const CCombatTrackerEvent* event, TArray<char16_t>* buffer, uint32_t* channelOut) const;

private:
    TTagList<ICombatTrackerNotify>& GetNotifier() override { return m_notifier; }
    void OnEvent(CCombatTrackerEvent* event) override;
    void OnCharacterViewCreated(AgentView::CAvCharacter* view) override;
    void OnCharacterViewDestroyed(AgentView::CAvCharacter* view) override;
    void FreeEvent(CCombatTrackerEvent* event, bool notify);
    void RemoveCombatantId(uint32_t agentId, CAgent* agent);

    TSortedArray<CCombatantHistory*> m_histories;
    TList<CCombatTrackerEvent> m_events;
    bool m_isInitialized = false;
    bool m_avRegistered = false;
    TTagList<ICombatTrackerNotify> m_notifier;
};

CCombatTracker* CombatTrackerGet();

// Whether an event between the two agents is recorded (either may be null).
bool CombatTrackerShouldRecord(const CAgent* source, const CAgent* target);
// The agent is the player's own or one of the player character's pets.
bool CombatTrackerInvolvesPlayer(const CAgent* agent);
// The player's agent (null out of play).
CAgent* CombatTrackerPlayerAgent();
// The damage-meter add-on's view is up: events between any agents are kept.
void CombatTrackerSetDamageMeterActive(bool active);

}  // namespace Ui
