#pragma once
// One agent's listener for the combat tracker: it hears the agent's
// character and health, makes the tracker's events from what they report,
// keeps the smoothed ratios of the health meters, pulses the low-health
// warning of the player's own character and spaces out condition ticks on
// the player so that the floating numbers do not pile up.

#include <cstdint>

#include "Core/Collections/List.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliHealth.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Ui/Services/CombatTracker/CombatTracker.h"

class CAgent;

namespace Ui {

// A critically damped spring toward its target.
struct CombatSpring {
    float smoothTime = 0.1f;
    float value = 0.0f;
    float target = 0.0f;
    float velocity = 0.0f;
    void Step(float dt);
    void Snap(float to) { value = target = to, velocity = 0.0f; }
};

// Condition hits with more ticks than this are split into this many.
constexpr uint32_t COMBAT_HISTORY_MAX_TICKS = 50;
// The interface flag that keeps queued ticks of one skill apart.
constexpr unsigned UI_FLAG_SEPARATE_CONDITION_TICKS = 29;

enum : uint32_t {
    COMBAT_HISTORY_CORE_STATS_REGISTERED = 0x01,
    COMBAT_HISTORY_CHARACTER_REGISTERED = 0x100,
    COMBAT_HISTORY_ENDURANCE_REGISTERED = 0x04,
    COMBAT_HISTORY_HEALTH_REGISTERED = 0x40,
    COMBAT_HISTORY_PLAYER = 0x80,
};

class CCombatantHistory final : private CharClient::ICharacterNotify,
                                private CharClient::ICoreStatsNotify,
                                private CharClient::IEnduranceNotify,
                                private CharClient::IHealthNotify {
public:
    CCombatantHistory(CAgent* agent, ICombatEventSink* sink);
    ~CCombatantHistory();
    CCombatantHistory(const CCombatantHistory&) = delete;
    CCombatantHistory& operator=(const CCombatantHistory&) = delete;

    static bool CanBeCombatant(const CAgent* agent);

    void Update(float seconds);
    // Queued events naming the agent are freed (the agent goes).
    void ForgetAgent(uint32_t agentId);
    CAgent* GetAgent() const { return m_agent; }
    const CombatSpring& GetEnergySpring() const { return m_energy; }
    const CombatSpring& GetHealthSpring() const { return m_health; }
    const CombatSpring& GetSecondarySpring() const { return m_secondary; }
    int GetWarningState() const { return m_warningState; }
    float GetWarningIntensity() const;
    unsigned GetQueuedCount() const;
    uint32_t GetFlags() const { return m_flags; }

    // The combat hit of agent event 36 and a health change, as the
    // character reports them (also the tests' way in).
    void RecordCombatHit(float amountA, float amountB, const void* skill, CAgent* source, uint32_t hitFlags);
    void RecordHealthChange(float amount1, float amount2, uint32_t changeKind, const void* skill, CAgent* source,
                         uint32_t hitCount);

private:
    // ICharacterNotify
    void OnCharacterEvent14(CharClient::CCharacter* character, float a, float b, const void* skill, int32_t c,
                            int32_t d, CAgent* source, uint8_t e, uint16_t hitFlags) override;
    void OnDied(CharClient::CCharacter* character, uint32_t previousLifeState) override;
    void OnDowned(CharClient::CCharacter* character, uint32_t previousLifeState) override;
    void OnHealthCreated(CharClient::CCharacter* character) override;
    void OnCoreStatsReady(CharClient::CCharacter* character) override;
    void OnCharacterDestroyed(CharClient::CCharacter* character) override;
    // ICoreStatsNotify
    void OnExperienceChanged(CharClient::CCharacter* character, uint32_t previous, uint32_t bonusPart,
                             uint32_t reason) override;
    void OnCoreStatsUnreport(CharClient::CCharacter* character) override;
    // IEnduranceNotify
    void OnEndurancePointsChanged(CharClient::CCharacter* character, uint32_t previousPoints) override;
    void OnEnduranceDestroyed(CharClient::CCharacter* character) override;
    // IHealthNotify
    void OnHealthChange(CharClient::CCharacter* character, float healthDelta, float decayingDelta, uint32_t kind,
                        uint32_t skillId, uint32_t sourceAgentId, uint32_t hitCount) override;
    void OnHealthDestroyed(CharClient::CCharacter* character) override;

    CharClient::CCharacter* Character() const;
    CCombatTrackerEvent* NewEvent(uint32_t type, CAgent* source, CAgent* target);
    void MakeHealthEvent(float first, float second, const void* skill, CAgent* source, uint32_t flags,
                         uint32_t hitCount);
    void Queue(CCombatTrackerEvent* event);
    void Unregister();
    void ComputeTargets();
    void FollowEndurance();
    bool WarningRatio(float* ratio) const;
    void EvaluateWarning();
    void PublishWarning();

    CAgent* m_agent;
    uint32_t m_agentId;
    CharClient::CCharacter* m_character = nullptr;
    CharClient::CHealth* m_healthObject = nullptr;
    CharClient::CCoreStats* m_coreStats = nullptr;
    CharClient::CEndurance* m_endurance = nullptr;
    TList<CCombatTrackerEvent> m_queue;
    float m_spacing = 0.0f;
    float m_remaining = 0.0f;
    CombatSpring m_energy;
    uint32_t m_flags = 0;
    CombatSpring m_health;
    CombatSpring m_secondary;
    int m_warningState = 1;
    int m_warningPending = 1;
    float m_warningTimer = 0.0f;
    ICombatEventSink* m_sink;
};

}  // namespace Ui
