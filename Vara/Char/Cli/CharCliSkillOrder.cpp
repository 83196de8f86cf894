// The order manager's skill uses and the skill order check.

#include "Vara/Char/Cli/CharCliSkillOrder.h"

#include "Core/Basics/Assert.h"
#include "Vara/Char/CharSkillbar.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Char/Cli/CharCliSkillShells.h"

namespace CharClient {

namespace {

IOrderObserver* s_orderObserver = nullptr;

}  // namespace

void CharCliSetOrderObserver(IOrderObserver* observer) { s_orderObserver = observer; }

void COrderMgr::UseSkill(const CAgent* target, uint32_t slot) {
    ++m_uses;
    if (s_orderObserver)
        s_orderObserver->OnUseSkill(m_owner, target ? target->GetAgentId() : 0, slot);
}

void COrderMgr::UseSkillAt(float x, float y, uint32_t slot) {
    ++m_uses;
    if (s_orderObserver)
        s_orderObserver->OnUseSkillAt(m_owner, x, y, slot);
}

void COrderMgr::EndSkillInput() {
    if (s_orderObserver)
        s_orderObserver->OnEndSkillInput(m_owner);
}

bool CharOrder(uint32_t slot, const CCharacter& character, const void* skill, const CProfession* profession,
               const ISkillbarOwner& query, bool checkBar) {
    ASSERTMSG(skill, "skillDef");
    // The agent's own state index and its blocking flags belong to the
    // agent world; the stand-in's agents have none, so only the character's
    // state flag demands the skill flag here.
    if ((character.GetFlags() & CCharacter::FLAG_STATE_800) && !(SkillGetFlags(skill) & SkillFlag::ORDER_WHILE_BLOCKED))
        return false;
    if (slot >= 12 && slot <= 16 && (!profession || !profession->AcceptsSlot(slot)))
        return false;
    if (!checkBar)
        return true;
    if (!query.IsSkillReady(skill) || !query.HasResourceForSkill(skill) || !query.HasEnduranceForSkill(skill) ||
        !query.HasHealthForSkill(skill))
        return false;
    return slot != 10 || query.HasSlot10Skill();
}

}  // namespace CharClient
