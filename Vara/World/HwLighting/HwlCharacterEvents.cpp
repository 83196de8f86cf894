#include "Vara/World/HwLighting/HwlCharacterEvents.h"

#include "Vara/World/HwLighting/HwlEffectManager.h"

namespace HwLighting {

void CHwlCharacterEvents::Follow(CharClient::CCharacter* character) {
    if (!HwlEffectManagerExists())
        character = nullptr;
    if (character == m_character)
        return;
    Unregister();
    m_character = character;
    if (!character)
        return;
    character->AddNotify(this);
    OnHealthCreated(character);
    OnCoreStatsReady(character);
}

void CHwlCharacterEvents::Unregister() {
    if (!m_character)
        return;
    if (m_health)
        m_health->UnregisterNotify(this);
    if (m_stats)
        m_stats->UnregisterNotify(this);
    m_character->RemoveNotify(this);
    m_health = nullptr;
    m_stats = nullptr;
    m_character = nullptr;
    m_emoteEffect = 0;
}

// The health and the core stats may come after the character.
void CHwlCharacterEvents::OnHealthCreated(CharClient::CCharacter* character) {
    if (!IsOurs(character) || m_health || !character->GetHealth())
        return;
    m_health = character->GetHealth();
    m_health->RegisterNotify(this);
}

void CHwlCharacterEvents::OnCoreStatsReady(CharClient::CCharacter* character) {
    if (!IsOurs(character) || m_stats || !character->GetCoreStats())
        return;
    m_stats = character->GetCoreStats();
    m_stats->RegisterNotify(this);
}

void CHwlCharacterEvents::OnCharacterDestroyed(CharClient::CCharacter* character) {
    if (IsOurs(character))
        Unregister();
}

void CHwlCharacterEvents::OnHealthDestroyed(CharClient::CCharacter* character) {
    if (!IsOurs(character) || !m_health)
        return;
    m_health->UnregisterNotify(this);
    m_health = nullptr;
}

// The core stats go away: only their listener goes, whichever character
// they belong to.
void CHwlCharacterEvents::OnCoreStatsUnreport(CharClient::CCharacter*) {
    if (!m_stats)
        return;
    m_stats->UnregisterNotify(this);
    m_stats = nullptr;
}

void CHwlCharacterEvents::OnDied(CharClient::CCharacter* character, uint32_t) {
    if (IsOurs(character))
        HwlEffectManagerOnDeath();
}

void CHwlCharacterEvents::OnDowned(CharClient::CCharacter* character, uint32_t) {
    if (IsOurs(character))
        HwlEffectManagerOnDowned();
}

void CHwlCharacterEvents::OnRevived(CharClient::CCharacter* character, uint32_t, uint8_t) {
    if (IsOurs(character))
        HwlEffectManagerOnRevived();
}

// A new emote ends the light of the one before it.
void CHwlCharacterEvents::OnEmote(CharClient::CCharacter* character, uint32_t emoteId, uint32_t, uint32_t) {
    if (!IsOurs(character))
        return;
    if (m_emoteEffect)
        HwlEffectManagerOnEmoteEnded();
    m_emoteEffect = m_rules->EmoteEffect(emoteId);
    HwlEffectManagerOnEmote(m_emoteEffect);
}

bool CHwlCharacterEvents::IsOtherReviver(CAgent* reviver) const { return reviver != m_character->GetAgent(); }

void CHwlCharacterEvents::OnCharacterEvent49(CharClient::CCharacter* character, const void* skill, CAgent* reviver) {
    if (IsOurs(character) && IsOtherReviver(reviver) && m_rules->IsReviveSkill(skill))
        HwlEffectManagerOnReviveStarted();
}

void CHwlCharacterEvents::OnCharacterEvent51(CharClient::CCharacter* character, const void* skill, CAgent* reviver) {
    if (IsOurs(character) && IsOtherReviver(reviver) && m_rules->IsReviveSkill(skill))
        HwlEffectManagerOnReviveEnded();
}

void CHwlCharacterEvents::OnCharacterEvent69(CharClient::CCharacter* character, const void* skill, CAgent* reviver) {
    if (IsOurs(character) && IsOtherReviver(reviver) && m_rules->IsReviveSkill(skill))
        HwlEffectManagerOnReviveEnded();
}

void CHwlCharacterEvents::OnCharacterEvent70(CharClient::CCharacter* character, const void* skill, CAgent*) {
    if (IsOurs(character) && m_rules->IsReviveSkill(skill))
        HwlEffectManagerOnReviveEnded();
}

void CHwlCharacterEvents::OnLevelChanged(CharClient::CCharacter* character, uint32_t previous) {
    if (IsOurs(character) && m_stats)
        HwlEffectManagerOnLevel(previous, m_stats->GetLevel());
}

// A change with a negative amount is damage; its direction comes from the
// source agent's position (none: the source is unknown).
void CHwlCharacterEvents::OnHealthChange(CharClient::CCharacter* character, float healthDelta, float decayingDelta,
                                         uint32_t, uint32_t, uint32_t sourceAgentId, uint32_t value) {
    if (!IsOurs(character) || !m_health)
        return;
    float source[2];
    const bool hasSource = sourceAgentId && m_rules->AgentPosition(sourceAgentId, source);
    HwlEffectManagerOnHealthChanged(m_health->GetHealth(), m_health->GetMaxHealth(), healthDelta, decayingDelta,
                                    value != 0, hasSource ? source : nullptr);
}

}  // namespace HwLighting
