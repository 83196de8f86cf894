#pragma once
// The controlled character's events that light the machine: it follows the
// controlled character and hands its deaths, downs and revivals, emotes,
// revivals by other agents, level ups, conditions and health changes to the
// lighting effect manager. It registers with nothing while the manager is absent.

#include <cstdint>
#include <vector>

#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliCombatant.h"
#include "Vara/Char/Cli/CharCliHealth.h"
#include "Vara/Char/Cli/CharCliStats.h"

namespace HwLighting {

// What the events need of the content.
class IHwlCharacterRules {
public:
    // The lighting effect an emote's record names (0: none).
    virtual unsigned EmoteEffect(uint32_t emoteId) = 0;
    // Whether a skill record is one of the two revive skills of the
    // configuration (entries 555 and 556).
    virtual bool IsReviveSkill(const void* skill) = 0;
    // Whether a skill record is one of the two conditions of the
    // configuration (entries 80 and 83).
    virtual bool IsConfiguredCondition(const void* skill) = 0;
    // The ground position of an agent; false when it has none.
    virtual bool AgentPosition(uint32_t agentId, float xy[2]) = 0;

protected:
    ~IHwlCharacterRules() = default;
};

class CHwlCharacterEvents final : private CharClient::ICharacterNotify,
                                  private CharClient::IHealthNotify,
                                  private CharClient::ICoreStatsNotify,
                                  private CombatClient::ICombatantNotify {
public:
    explicit CHwlCharacterEvents(IHwlCharacterRules* rules) : m_rules(rules) {}
    ~CHwlCharacterEvents() { Follow(nullptr); }
    CHwlCharacterEvents(const CHwlCharacterEvents&) = delete;
    CHwlCharacterEvents& operator=(const CHwlCharacterEvents&) = delete;

    // Follows the character (null: none). Without the effect manager no
    // character is followed.
    void Follow(CharClient::CCharacter* character);
    CharClient::CCharacter* Followed() const { return m_character; }

private:
    bool IsOurs(const CharClient::CCharacter* character) const { return character && character == m_character; }
    bool IsOtherReviver(CAgent* reviver) const;
    void Unregister();

    // The character.
    void OnDied(CharClient::CCharacter*, uint32_t) override;
    void OnDowned(CharClient::CCharacter*, uint32_t) override;
    void OnRevived(CharClient::CCharacter*, uint32_t, uint8_t) override;
    void OnEmote(CharClient::CCharacter*, uint32_t emoteId, uint32_t, uint32_t) override;
    // A revival by another agent: started, then finished, interrupted or
    // cancelled (the skill record and the reviver).
    void OnCharacterEvent49(CharClient::CCharacter*, const void* skill, CAgent* reviver) override;
    void OnCharacterEvent51(CharClient::CCharacter*, const void* skill, CAgent* reviver) override;
    void OnCharacterEvent69(CharClient::CCharacter*, const void* skill, CAgent* reviver) override;
    void OnCharacterEvent70(CharClient::CCharacter*, const void* skill, CAgent* reviver) override;
    void OnCharacterDestroyed(CharClient::CCharacter*) override;
    void OnHealthCreated(CharClient::CCharacter*) override;
    void OnCoreStatsReady(CharClient::CCharacter*) override;
    // The health.
    void OnHealthChange(CharClient::CCharacter*, float healthDelta, float decayingDelta, uint32_t kind,
                        uint32_t skillId, uint32_t sourceAgentId, uint32_t value) override;
    void OnHealthDestroyed(CharClient::CCharacter*) override;
    // The core stats.
    void OnLevelChanged(CharClient::CCharacter*, uint32_t previous) override;
    void OnCoreStatsUnreport(CharClient::CCharacter*) override;
    // The character's buffs: a condition, or one of the configuration's
    // buffs, lights the machine until the last such goes.
    bool Qualifies(const CombatClient::BuffData& buff);
    void OnBuffAdded(CombatClient::ICombatant*, const CombatClient::BuffData& buff) override;
    void OnBuffRemoved(CombatClient::ICombatant*, const CombatClient::BuffData& buff) override;
    void OnCombatantDestroyed(CombatClient::ICombatant*) override;

    IHwlCharacterRules* m_rules;
    CharClient::CCharacter* m_character = nullptr;
    CharClient::CHealth* m_health = nullptr;
    CharClient::CCoreStats* m_stats = nullptr;
    CombatClient::ICombatant* m_combatant = nullptr;
    // The ids of the qualifying buffs heard of: a buff that goes is no
    // longer its manager's.
    std::vector<uint32_t> m_conditions;
    unsigned m_emoteEffect = 0;
};

}  // namespace HwLighting
