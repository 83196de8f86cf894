// The skill manager: learned skills, progress, points, the standard slots
// and the skill requests of a player.

#include "Vara/Char/Cli/CharCliSkillMgr.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliRequest.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Char/Cli/CharCliStats.h"

namespace CharClient {

namespace {

// Refused equip requests: a line of kind 25 on channel 8.
constexpr uint32_t SKILLMGR_CHAT_CHANNEL = 8;
constexpr uint32_t SKILLMGR_CHAT_KIND = 25;
constexpr uint32_t SKILLMGR_PROFESSION_OWN_EQUIP = 9;

}  // namespace

CSkillMgr::~CSkillMgr() {
    Notify(&ISkillMgrNotify::OnSkillMgrDestroyed);
    ASSERTMSG(m_notifier.IsEmpty(), "m_notifier.IsEmpty()");
}

bool CSkillMgr::RegisterNotify(ISkillMgrNotify* handler) {
    if (!handler || m_notifier.IsRegistered(handler))
        return false;
    m_notifier.Add(handler);
    return true;
}

bool CSkillMgr::UnregisterNotify(ISkillMgrNotify* handler) { return m_notifier.Remove(handler); }

// ---- Queries ----

bool CSkillMgr::IsSkillUnlearned(const void* skill) const {
    ASSERTMSG(skill, "skillDef");
    return !m_learned.Test(SkillGetId(skill));
}

bool CSkillMgr::HasSkill(const void* skill) const {
    ASSERTMSG(skill, "skillDef");
    return m_learned.Test(SkillGetId(skill)) || CharWorld().IsCurrentMapNonDefaultMode();
}

// Weapons, tools, the profession and a transformation may lend skills; their
// skill lists belong to the item and progression contexts, which lend none
// yet, so what the player has learned decides.
bool CSkillMgr::IsSkillProvided(const void* skill) const { return HasSkill(skill); }

int CSkillMgr::FindProgress(uint32_t skillId) const {
    for (unsigned i = 0; i < m_progress.Count(); ++i)
        if (m_progress[i].skillId == skillId)
            return static_cast<int>(i);
    return -1;
}

uint32_t CSkillMgr::GetSkillProgress(const void* skill) const {
    const int at = FindProgress(SkillGetId(skill));
    return at < 0 ? 0 : m_progress[static_cast<unsigned>(at)].value;
}

uint32_t CSkillMgr::TakeProgress(uint32_t skillId) {
    const int at = FindProgress(skillId);
    if (at < 0)
        return 0;
    const uint32_t value = m_progress[static_cast<unsigned>(at)].value;
    m_progress.RemoveAt(static_cast<unsigned>(at));
    return value;
}

uint32_t CSkillMgr::GetStandardSlotSkill(uint32_t slot, uint32_t locale) const {
    ASSERTMSG(slot <= CHAR_SKILLBAR_SLOT_STANDARD_LAST,
              "MathInRangeFirstLast(slot, CHAR_SKILLBAR_SLOT_STANDARD_FIRST, CHAR_SKILLBAR_SLOT_STANDARD_LAST)");
    return locale == 1 ? m_water[slot] : m_land[slot];
}

const void* CSkillMgr::GetStandardSlotSkillDef(uint32_t slot, uint32_t locale) const {
    const uint32_t skillId = GetStandardSlotSkill(slot, locale);
    return skillId ? SkillFind(skillId) : nullptr;
}

// ---- Messages ----

void CSkillMgr::SetSkillPoints(uint32_t points, uint32_t secondValue) {
    m_points = points;
    m_secondValue = secondValue;
    Notify(&ISkillMgrNotify::OnSkillPointsChanged, points);
}

// The map point lookup that names challenges belongs to the map context; no
// challenge is known until it answers, so nothing is raised.
void CSkillMgr::NotifyChallenge(const Guid&) {}

bool CSkillMgr::MarkSkillLearned(const void* skill) {
    ASSERTMSG(skill, "skillDef");
    const uint32_t id = SkillGetId(skill);
    DATA_CHECK(id < CHAR_SKILL_ID_LIMIT, false, "skill id %u over the learned bits", id);
    m_learned.Set(id);
    return true;
}

void CSkillMgr::ResetSkills() {
    m_learned.ClearAll();
    m_progress.Clear();
}

void CSkillMgr::SetSkillProgress(const void* skill, uint32_t progress) {
    if (HasSkill(skill))
        return;
    const uint32_t id = SkillGetId(skill);
    const int at = FindProgress(id);
    uint32_t previous = 0;
    if (at < 0) {
        m_progress.Add({id, progress});
    } else {
        previous = m_progress[static_cast<unsigned>(at)].value;
        m_progress[static_cast<unsigned>(at)].value = progress;
    }
    Notify(&ISkillMgrNotify::OnSkillProgressChanged, skill, previous);
}

void CSkillMgr::UnlearnSkill(const void* skill) {
    ASSERTMSG(skill, "skillDef");
    const uint32_t id = SkillGetId(skill);
    TakeProgress(id);
    m_learned.Clear(id);
    RebuildOwnerSkillbar();
    Notify(&ISkillMgrNotify::OnSkillUnlearned, skill);
}

bool CSkillMgr::SetStandardSlotSkill(const void* skill, uint32_t slot, uint32_t locale) {
    DATA_CHECK(slot <= CHAR_SKILLBAR_SLOT_STANDARD_LAST, false, "standard skill slot %u", slot);
    (locale == 1 ? m_water : m_land)[slot] = skill ? SkillGetId(skill) : 0;
    RebuildOwnerSkillbar();
    return true;
}

bool CSkillMgr::LearnSkill(const void* skill, bool a, bool b) {
    ASSERTMSG(skill, "skillDef");
    const uint32_t id = SkillGetId(skill);
    DATA_CHECK(id < CHAR_SKILL_ID_LIMIT, false, "skill id %u over the learned bits", id);
    const uint32_t removed = TakeProgress(id);
    m_learned.Set(id);
    RebuildOwnerSkillbar();
    Notify(&ISkillMgrNotify::OnSkillLearned, skill, removed, a, b);
    return true;
}

void CSkillMgr::RebuildOwnerSkillbar() const {
    const CCharacter* owned = m_player->GetCharOwned();
    if (CSkillbar* bar = owned ? owned->GetSkillbar() : nullptr)
        bar->RebuildSlotSkills();
}

// ---- Requests ----

bool CSkillMgr::PurchaseSkill(const void* skill) {
    ASSERTMSG(skill, "skillDef");
    // Only a skill not learned yet can be bought; what the profession offers
    // is the server's to check.
    if (!IsSkillUnlearned(skill))
        return false;
    CharRequestSend(CharMsgCli143{143, SkillGetId(skill)});
    Notify(&ISkillMgrNotify::OnSkillPurchaseRequested, skill);
    return true;
}

bool CSkillMgr::RequestEquipSkill(const void* skill, uint32_t slot, uint32_t locale) {
    ASSERTMSG(skill, "skillDef");
    ASSERTMSG(slot < CHAR_SKILLBAR_SLOTS, "skillbarSlot < CHAR_SKILLBAR_SLOTS");
    CCharacter* character = m_player->GetCharControlled();
    if (!character)
        return false;
    if (CSkillbar* bar = character->GetSkillbar()) {
        const void* current = bar->GetSlotSkillDef(slot);
        if (current && !bar->IsSkillReady(current)) {
            CharCliPostSkillChatLine(SKILLMGR_CHAT_CHANNEL, SKILLMGR_CHAT_KIND, SKILLMGR_TEXT_RECHARGING);
            return false;
        }
        if (bar->GetOrderMgr().GetRunningSkillSlot() == slot) {
            CharCliPostSkillChatLine(SKILLMGR_CHAT_CHANNEL, SKILLMGR_CHAT_KIND, SKILLMGR_TEXT_ORDER_RUNNING);
            return false;
        }
    }
    // Transformations belong to the progression subsystem: none is active.
    const CCoreStats* stats = character->GetCoreStats();
    if (stats && stats->GetProfession() == SKILLMGR_PROFESSION_OWN_EQUIP && slot >= 12 && slot <= 16)
        return character->GetProfession() != nullptr;  // the mechanic equips its own slots
    return CharRequestSend(CharMsgCli144{144, SkillGetId(skill), static_cast<uint8_t>(slot),
                                         static_cast<uint8_t>(locale)});
}

}  // namespace CharClient
