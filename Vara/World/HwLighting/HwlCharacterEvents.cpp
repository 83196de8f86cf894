/*
 * Hooks one listener object up to a character, its combatant, its health and its core stats, and
 * turns their callbacks into calls on the lighting effect manager. Follow attaches and Unregister
 * detaches; between them the stored pointers say which registrations are live, so a null pointer
 * means there is nothing to undo. Health and stats can attach at once or through a later callback,
 * by the same two handlers. Callbacks are matched against the followed character or combatant
 * before they reach the lights. The condition ids and the emote effect belong to the followed
 * character and are dropped with it.
 */
#include "Vara/World/HwLighting/HwlCharacterEvents.h"

#include <algorithm>

#include "Vara/World/Combat/CmbtCliBuff.h"
#include "Vara/World/HwLighting/HwlEffectManager.h"

namespace HwLighting {

void CHwlCharacterEvents::Follow(CharClient::CCharacter* character) {
    // Turning the request into null, rather than returning, also lets go of a character that was
    // followed before the manager went away.
    if (!HwlEffectManagerExists())
        character = nullptr;
    // A repeated call must not register this listener a second time.
    if (character == m_character)
        return;
    // Unregister works from the old pointers, so it has to run before m_character is replaced. The
    // new pointer in turn must be set before the two handlers below, because IsOurs compares
    // against it.
    Unregister();
    m_character = character;
    if (!character)
        return;
    character->AddNotify(this);
    m_combatant = character->GetCombatant();
    if (m_combatant)
        m_combatant->AddCombatantNotify(this);
    // Parts that already exist are picked up here. A part that is still absent leaves its pointer
    // null, and the same handler attaches it when the character announces it.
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
    if (m_combatant)
        m_combatant->RemoveCombatantNotify(this);
    m_character->RemoveNotify(this);
    m_combatant = nullptr;
    m_health = nullptr;
    m_stats = nullptr;
    m_character = nullptr;
    m_conditions.clear();
    m_emoteEffect = 0;
}

// The health and the core stats may come after the character.
void CHwlCharacterEvents::OnHealthCreated(CharClient::CCharacter* character) {
    // The m_health test keeps one registration per health: if Follow already attached it, a later
    // announcement changes nothing.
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
    // Clearing the pointer keeps Unregister from touching this health later and lets
    // OnHealthCreated attach a new one for the same character.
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
    // Zero means the previous emote lit nothing, so there is nothing to end. For example, a
    // dancing emote followed by one without an effect stops the dance light, stores 0 and starts
    // nothing.
    if (m_emoteEffect)
        HwlEffectManagerOnEmoteEnded();
    m_emoteEffect = m_rules->EmoteEffect(emoteId);
    HwlEffectManagerOnEmote(m_emoteEffect);
}

// Reads m_character without a null test, so callers must have passed IsOurs first; the order of
// the conditions in the handlers below matters. A character that revives itself does not count.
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
    // Unlike the two handlers above, this one ends the light whoever the reviver is.
    if (IsOurs(character) && m_rules->IsReviveSkill(skill))
        HwlEffectManagerOnReviveEnded();
}

void CHwlCharacterEvents::OnLevelChanged(CharClient::CCharacter* character, uint32_t previous) {
    // The callback carries only the old level; the new one is read from the stats at this moment,
    // and the manager lights up only if it is higher.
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
    // Agent id 0 skips the lookup. The array is filled only when the lookup succeeds, so a null
    // pointer is passed on otherwise and the unset values are never read.
    const bool hasSource = sourceAgentId && m_rules->AgentPosition(sourceAgentId, source);
    HwlEffectManagerOnHealthChanged(m_health->GetHealth(), m_health->GetMaxHealth(), healthDelta, decayingDelta,
                                    value != 0, hasSource ? source : nullptr);
}

namespace {

constexpr uint32_t BUFF_CATEGORY_CONFIGURED = 1;

// Prefers the live instance held by the buff's manager and falls back on the buff record of its
// skill definition. Returns 0 when neither is found, and the record is read only after a
// successful fetch.
uint32_t CategoryOf(const CombatClient::BuffData& buff) {
    if (buff.manager)
        if (const CombatClient::CBuffInstance* instance = buff.manager->GetBuff(buff.buffId))
            return instance->GetBuff().category;
    CombatClient::BuffRecord record;
    return buff.skillDef && CombatClient::CmbtSkillGetBuff(buff.skillDef, &record) ? record.category : 0;
}

}  // namespace

bool CHwlCharacterEvents::Qualifies(const CombatClient::BuffData& buff) {
    const uint32_t category = CategoryOf(buff);
    // Category 1 alone is not enough: the skill must also be one the rules name.
    return category == CombatClient::CMBT_BUFF_CATEGORY_CONDITION ||
           (category == BUFF_CATEGORY_CONFIGURED && m_rules->IsConfiguredCondition(buff.skillDef));
}

void CHwlCharacterEvents::OnBuffAdded(CombatClient::ICombatant* combatant, const CombatClient::BuffData& buff) {
    if (!m_character || combatant != m_combatant)
        return;
    const bool qualifies = Qualifies(buff);
    // The id is kept once per qualifying add, and a removal erases one entry. An id added twice
    // therefore needs two removals before it is unknown.
    if (qualifies)
        m_conditions.push_back(buff.buffId);
    HwlEffectManagerOnConditionApplied(qualifies);
}

void CHwlCharacterEvents::OnBuffRemoved(CombatClient::ICombatant* combatant, const CombatClient::BuffData& buff) {
    if (!m_character || combatant != m_combatant)
        return;
    const auto heard = std::find(m_conditions.begin(), m_conditions.end(), buff.buffId);
    const bool known = heard != m_conditions.end();
    if (known)
        m_conditions.erase(heard);
    // A buff that was never recorded, such as one already present when following began, is judged
    // by its own data instead.
    if (!known && !Qualifies(buff))
        return;
    bool others = false;
    unsigned cursor = 0;
    // The manager is asked for the remaining buffs rather than m_conditions, so buffs that were
    // never announced count too. The leaving id is skipped in case it is still listed. With 7 and
    // 9 both qualifying, removing 7 finds 9 and keeps the light; removing 9 then finds none and
    // ends it. Without a manager, no others are found.
    while (const CombatClient::BuffData* other = buff.manager ? buff.manager->NextVisibleBuff(&cursor) : nullptr)
        if (other->buffId != buff.buffId && Qualifies(*other)) {
            others = true;
            break;
        }
    HwlEffectManagerOnConditionRemoved(true, others);
}

void CHwlCharacterEvents::OnCombatantDestroyed(CombatClient::ICombatant* combatant) {
    if (!m_combatant || combatant != m_combatant)
        return;
    m_combatant->RemoveCombatantNotify(this);
    m_combatant = nullptr;
}

}  // namespace HwLighting
