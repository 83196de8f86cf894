// The input side of the skill bar: presses and releases of a slot's
// activation key, the client-side checks that refuse a use with an error
// line, and the deferral of a use on an out-of-range target until the owner
// has come into range.

#include <cmath>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Vara/Char/CharEquipment.h"
#include "Vara/Char/CharProfession.h"
#include "Vara/Char/Cli/CharCliAgents.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliRequest.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"

namespace CharClient {

namespace {

// Error lines of a refused press: a line of kind 1 on channel 8.
constexpr uint32_t SKILL_CHAT_CHANNEL = 8;
constexpr uint32_t SKILL_CHAT_KIND = 1;
// Maps whose type lets a skill with the state-20 flag through.
constexpr uint32_t SKILL_STATE_20_MAP_TYPES = 0x5E0C;

bool HostileAttitude(uint32_t attitude) { return attitude == 1 || attitude == 2; }

float SkillSquaredDistance(const CAgent* from, float x, float y) {
    float at[3];
    CharAgentGetPosition(from, at);
    return (x - at[0]) * (x - at[0]) + (y - at[1]) * (y - at[1]);
}

// The current map's type is the map context's; until it answers, the map
// counts as type 1 (an ordinary map), which keeps the state-20 skills out.
constexpr uint32_t SKILL_CURRENT_MAP_TYPE = 1;
bool SkillMapAllowsState20() { return (SKILL_STATE_20_MAP_TYPES >> SKILL_CURRENT_MAP_TYPE & 1) != 0; }

}  // namespace

// ---- Press ----

void CSkillbar::PressActivationInput(uint32_t slot, CAgent* target, bool force) {
    ASSERTMSG(slot < CHAR_SKILLBAR_SLOTS, "skillbarSlot < CHAR_SKILLBAR_SLOTS");
    ClearOutOfRangeActivation();
    if (m_pressedSlot != SKILLBAR_SLOT_HELD_NONE && (SkillGetFlags(m_slotSkillDefs[m_pressedSlot]) & SkillFlag::GROUND_TARGETED)) {
        if (slot == m_pressedSlot) {
            Notify(&ISkillbarNotify::OnToggleSkillRepeated);
            return;
        }
        CancelActivationInput();
    }
    if (m_wasDowned && AgentWorldGetTime() - m_downedTime < SKILLBAR_DOWNED_GRACE_MS)
        return;
    const void* skill = m_slotSkillDefs[slot];
    if (skill && !CheckPress(slot, skill, target))
        return;
    if (m_pressedSlot != SKILLBAR_SLOT_HELD_NONE && m_pressedSlot != slot)
        ReleaseActivationInput(m_pressedSlot);
    m_pressedSlot = slot;
    if (ShouldDefer(slot, skill, target)) {
        const float huge[3] = {HUGE_VALF, HUGE_VALF, HUGE_VALF};
        SetOutOfRangeActivation(slot, target, huge);
        return;
    }
    if (!skill)
        return;
    if (SkillGetFlags(skill) & SkillFlag::GROUND_TARGETED) {
        if (m_owner->GetLifeState() != CHAR_LIFE_DEAD)
            Notify(&ISkillbarNotify::OnToggleSkillUsed, slot, skill);
    } else {
        UseOnTarget(slot, skill, target, force);
    }
    Notify(&ISkillbarNotify::OnActivationPressed, slot, target);
}

bool CSkillbar::CheckPress(uint32_t slot, const void* skill, CAgent* target) {
    (void)slot;
    const uint32_t flags = SkillGetFlags(skill);
    const uint32_t abilityFlags = SkillGetAbilityFlags(skill);
    if (abilityFlags & AbilityFlag::IGNORE_INPUT)
        return false;
    if ((flags & SkillFlag::NEEDS_HOSTILE_TARGET) &&
        (!target || !HostileAttitude(CharClientContext()->GetAttitudeToward(target)))) {
        Refuse(SkillText::NEEDS_TARGET, skill, SkillFailure::TARGET);
        return false;
    }
    const CCharacter* controlled = CharClientContext()->GetControlledCharacter();
    if ((flags & SkillFlag::REFUSED_WHILE_STATE_20) && !SkillMapAllowsState20() && controlled &&
        (controlled->GetFlags() & CCharacter::FLAG_STATE_20)) {
        Refuse(SkillText::MAP_REFUSES, skill, SkillFailure::MAP);
        return false;
    }
    if (!m_query.IsSkillReady(skill)) {
        Refuse(SkillText::NOT_READY, skill, SkillFailure::NOT_READY);
        return false;
    }
    if (!m_query.HasResourceForSkill(skill)) {
        // The server may create the mechanic before the core stats name the
        // profession whose line it is.
        const uint32_t profession = m_query.GetCoreStatsProfession();
        const bool known = profession != CHAR_PROFESSION_NONE && profession < CHAR_PROFESSIONS;
        Refuse(known ? CharProfessionGetNoticeText(profession) : SkillText::NO_RESOURCE, skill, SkillFailure::RESOURCE);
        return false;
    }
    // Too little health is reported, but the use still goes to the server.
    if (!m_query.HasHealthForSkill(skill))
        Refuse(SkillText::NO_HEALTH, skill, SkillFailure::HEALTH);
    if (!m_query.HasEnduranceForSkill(skill)) {
        Refuse(SkillText::NO_ENDURANCE, skill, SkillFailure::ENDURANCE);
        return false;
    }
    return !(abilityFlags & AbilityFlag::DROP_PRESS);
}

void CSkillbar::Refuse(uint32_t textId, const void* skill, uint32_t reason) {
    CharCliPostSkillChatLine(SKILL_CHAT_CHANNEL, SKILL_CHAT_KIND, textId);
    m_owner->Notify(&ICharacterNotify::OnSkillFailure, skill, reason);
}

void CSkillbar::UseOnTarget(uint32_t slot, const void* skill, CAgent* target, bool force) {
    const uint32_t abilityFlags = SkillGetAbilityFlags(skill);
    if (target && (abilityFlags & AbilityFlag::RANGE_TEST)) {
        const float range = SkillGetRange(skill);
        float at[3];
        CharAgentGetPosition(target, at);
        if (m_owner->GetAgent() && SkillSquaredDistance(m_owner->GetAgent(), at[0], at[1]) > range * range) {
            CharCliPostSkillChatLine(SKILL_CHAT_CHANNEL, SKILL_CHAT_KIND, SkillText::OUT_OF_RANGE);
            return;
        }
    }
    // The combat line test belongs to the combat context; every line counts
    // as clear until it answers.
    GetOrderMgr().UseSkill(target, slot);
    const CPlayer* player = CharClientContext()->GetControlledPlayer();
    const bool selected = target && player && player->GetTargetAgentId() == target->GetAgentId();
    const bool holdBack = !m_serverTargetId && ((abilityFlags & AbilityFlag::NO_ENGAGE_WITHOUT_SERVER_TARGET) || force);
    if (!(abilityFlags & AbilityFlag::NEVER_ENGAGE) && SkillHasAbility(skill) && CharSkillbar::SkillIsAttack(skill) &&
        selected && !holdBack)
        EngageTarget(target);
    if (!(SkillGetFlags(skill) & SkillFlag::NO_PENDING))
        SetSlotPending(slot, true);
}

void CSkillbar::EngageTarget(const CAgent* agent) {
    const uint32_t agentId = agent ? agent->GetAgentId() : 0;
    if (agentId == m_serverTargetId)
        return;
    CharRequestSend(CharMsgCli146{146, agentId});
}

// ---- Release and cancel ----

void CSkillbar::ReleaseActivationInput(uint32_t slot) {
    if (slot != m_pressedSlot || slot == SKILLBAR_SLOT_HELD_NONE)
        return;
    const void* skill = m_slotSkillDefs[slot];
    if (SkillGetAbilityFlags(skill) & AbilityFlag::IGNORE_INPUT)
        return;
    // A ground-targeted skill's press waits for its point (or its cancel);
    // the cast-mode option that would ask for the place on the release is
    // the interface's and is off here.
    if (SkillGetFlags(skill) & SkillFlag::GROUND_TARGETED)
        return;
    GetOrderMgr().EndSkillInput();
    m_pressedSlot = SKILLBAR_SLOT_HELD_NONE;
    Notify(&ISkillbarNotify::OnActivationInputReleased, slot);
}

void CSkillbar::ReleaseActivationInputAt(float x, float y) {
    ASSERTMSG(m_pressedSlot != SKILLBAR_SLOT_HELD_NONE,
              "m_activationInputPressedSkillbarSlot != CHAR_SKILLBAR_SLOTS");
    const uint32_t slot = m_pressedSlot;
    GetOrderMgr().UseSkillAt(x, y, slot);
    if (!(SkillGetFlags(m_slotSkillDefs[slot]) & SkillFlag::NO_PENDING))
        SetSlotPending(slot, true);
    GetOrderMgr().EndSkillInput();
    m_pressedSlot = SKILLBAR_SLOT_HELD_NONE;
    Notify(&ISkillbarNotify::OnActivationInputReleased, slot);
}

void CSkillbar::CancelActivationInput() {
    const uint32_t old = std::exchange(m_pressedSlot, SKILLBAR_SLOT_HELD_NONE);
    Notify(&ISkillbarNotify::OnActivationInputCancelled, old);
}

// ---- Deferral ----

bool CSkillbar::OwnerWithin(const CAgent* target, float range) const {
    const CAgent* own = m_owner->GetAgent();
    if (!own || !target)
        return false;
    float at[3];
    CharAgentGetPosition(target, at);
    return SkillSquaredDistance(own, at[0], at[1]) <= range * range;
}

bool CSkillbar::OrderCheck(uint32_t slot, const void* skill) const {
    return CharOrder(slot, *m_owner, skill, m_owner->GetProfession(), m_query, true);
}

bool CSkillbar::ShouldDefer(uint32_t slot, const void* skill, const CAgent* target) const {
    if (!m_owner->IsAlive() || !skill || !target)
        return false;
    const float range = SkillGetRange(skill);
    if (range <= 0.0f || (SkillGetFlags(skill) & SkillFlag::GROUND_TARGETED))
        return false;
    if (!HostileAttitude(CharClientContext()->GetAttitudeToward(target)))
        return false;
    const float radius = GetOutOfRangeActivationTargetRadius();
    return !OwnerWithin(target, std::fmax(range + radius, 1.0f)) || !OrderCheck(slot, skill);
}

void CSkillbar::ClearOutOfRangeActivation() {
    const float huge[3] = {HUGE_VALF, HUGE_VALF, HUGE_VALF};
    SetOutOfRangeActivation(CHAR_SKILLBAR_SLOTS, nullptr, huge);
}

void CSkillbar::SetOutOfRangeActivation(uint32_t slot, CAgent* target, const float (&point)[3]) {
    ASSERTMSG(slot <= CHAR_SKILLBAR_SLOTS, "skillbarSlot <= CHAR_SKILLBAR_SLOTS");
    const uint32_t targetId = target ? target->GetAgentId() : 0;
    auto samePoint = [&] {
        for (unsigned i = 0; i < 3; ++i)
            if (!(point[i] == m_deferredPoint[i]))
                return false;
        return true;
    };
    if (slot == m_deferredSlot && targetId == m_deferredTargetId && samePoint())
        return;
    const uint32_t oldSlot = m_deferredSlot, oldTarget = m_deferredTargetId;
    const float oldPoint[3] = {m_deferredPoint[0], m_deferredPoint[1], m_deferredPoint[2]};
    if (m_deferredSlot != CHAR_SKILLBAR_SLOTS) {
        m_deferTimer.Stop();
        RegisterTarget(m_deferredTargetId, false);
        m_deferredSlot = CHAR_SKILLBAR_SLOTS;
        m_deferredTargetId = 0;
        for (float& coordinate : m_deferredPoint)
            coordinate = HUGE_VALF;
    }
    if (slot != CHAR_SKILLBAR_SLOTS) {
        m_deferredSlot = slot;
        m_deferredTargetId = targetId;
        for (unsigned i = 0; i < 3; ++i)
            m_deferredPoint[i] = point[i];
        RegisterTarget(targetId, true);
        m_deferTimer.Start(SKILLBAR_DEFER_CHECK_MS);
    }
    Notify(&ISkillbarNotify::OnOutOfRangeActivationChanged, oldSlot, oldTarget, static_cast<const float*>(oldPoint));
}

// A character target is listened to so that its end clears the deferral;
// other targets are looked up by id each time the timer fires.
void CSkillbar::RegisterTarget(uint32_t agentId, bool on) {
    if (!on) {
        if (m_targetListened)
            if (CCharacter* character = CharClientContext()->CharacterGet(agentId))
                character->RemoveNotify(static_cast<ICharacterNotify*>(this));
        m_targetListened = false;
        return;
    }
    CCharacter* character = agentId ? CharClientContext()->CharacterGet(agentId) : nullptr;
    if (character && character != m_owner)
        m_targetListened = character->AddNotify(static_cast<ICharacterNotify*>(this));
}

bool CSkillbar::GetOutOfRangeActivationTargetPosition(float* x, float* y) const {
    if (m_deferredSlot == CHAR_SKILLBAR_SLOTS)
        return false;
    if (m_deferredTargetId) {
        const CAgent* agent = AgentGet(m_deferredTargetId);
        if (!agent)
            return false;
        float at[3];
        CharAgentGetPosition(agent, at);
        *x = at[0];
        *y = at[1];
        return true;
    }
    if (std::isinf(m_deferredPoint[0]))
        return false;
    *x = m_deferredPoint[0];
    *y = m_deferredPoint[1];
    return true;
}

void CSkillbar::OnDeferTimer() {
    ASSERTMSG(m_deferredSlot != CHAR_SKILLBAR_SLOTS, "m_outOfRangeActivationSkillbarSlot != CHAR_SKILLBAR_SLOTS");
    const void* skill = m_slotSkillDefs[m_deferredSlot];
    ASSERTMSG(skill, "skillDef");
    float x, y;
    const CAgent* own = m_owner->GetAgent();
    if (!own || !GetOutOfRangeActivationTargetPosition(&x, &y)) {
        // The target left the world without telling us: nothing to wait for.
        ClearOutOfRangeActivation();
        return;
    }
    // The use goes out a little inside the range, so that it does not fail
    // on the server's side of the distance.
    float reach = SkillGetRange(skill) + GetOutOfRangeActivationTargetRadius() - SKILLBAR_DEFER_RANGE_MARGIN;
    if (reach - 1.0f < 0.0f)
        reach = 1.0f;
    const uint32_t slot = m_deferredSlot;
    if (SkillSquaredDistance(own, x, y) <= reach * reach && OrderCheck(slot, skill)) {
        GetOrderMgr().UseSkill(AgentGet(m_deferredTargetId), slot);
        SetSlotPending(slot, true);
        return;
    }
    m_deferTimer.Start(SKILLBAR_DEFER_CHECK_MS);
}

}  // namespace CharClient
