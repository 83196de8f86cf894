// The character's order manager with the skill bar's uses, its host over
// the character, and the skill order check.

#include "Vara/Char/Cli/CharCliSkillOrder.h"

#include "Vara/Char/Cli/CharCliNames.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgChar.h"
#include "Engine/Agent/AgWorld.h"
#include "Vara/Char/CharSkillbar.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Char/Cli/CharCliSkillShells.h"
#include "Vara/Content/Content.h"

namespace CharClient {

namespace {

// Sits between a character's skill uses and the order manager that runs them. Uses enter through
// CCharacterOrders, which counts them, tells the observer and, for a controlled character, turns
// them into requests. The order manager calls back through CCharacterOrderHost, which passes its
// notes to the character, looks up agents and skills, and issues commands to the agent the client
// controls. The observer and the skill finder are file-wide pointers shared by all characters.
// CharOrder stands apart: it only answers whether a skill may be ordered now.
CAgent* FindAgent(uint32_t agentId) {
    CAgentWorld* world = AgentWorldGet();
    return world ? world->GetAgent(agentId) : nullptr;
}

// Not owned: whoever installs an observer must set null again before the observer dies, since each
// use calls through this pointer.
IOrderObserver* s_orderObserver = nullptr;
CharOrderSkillFinder s_skillFinder = &CharCliContentSkillDesc;
// Records that the content names by data id for the order notes 68 and 132.
constexpr uint32_t ORDER_CONTENT_TYPE_EVENT = 209;

}  // namespace

void CharCliSetOrderObserver(IOrderObserver* observer) { s_orderObserver = observer; }
// Null puts the content lookup back, so uninstalling a finder leaves orders with working
// descriptions.
void CharCliSetOrderSkillFinder(CharOrderSkillFinder finder) {
    s_skillFinder = finder ? finder : &CharCliContentSkillDesc;
}

const CharSkillDesc* CharCliContentSkillDesc(uint32_t skillId) {
    CContext* context = CharClientContext();
    return context ? context->GetSkillDesc(skillId) : nullptr;
}

// Descriptions are cached by skill id. While the cached entry still points to the same content
// record it is returned as it is; otherwise it is filled again from the new record. Id 0 and ids
// without a record answer null and add no entry.
const CharSkillDesc* CContext::GetSkillDesc(uint32_t skillId) {
    const void* skill = skillId ? SkillFind(skillId) : nullptr;
    if (!skill)
        return nullptr;
    CharSkillDesc* desc = nullptr;
    for (SkillDescEntry& entry : m_skillDescs)
        if (entry.desc->id == skillId) {
            if (entry.record == skill)
                return entry.desc;
            // Content loaded anew: an order may still hold the old
            // description, which keeps its place and takes the new values.
            entry.record = skill;
            desc = entry.desc;
        }
    if (!desc) {
        // Each description has its own allocation and the array holds only pointers, so an address
        // given to an order stays good when the array grows.
        desc = MemNew<CharSkillDesc>(MemCategoryGetCharClient());
        m_skillDescs.Add(SkillDescEntry{skill, desc});
    }
    *desc = CharSkillDesc{};
    // The reset just before this clears tokens left from the old record. Without it, a reloaded
    // skill that lost its sequence would keep playing the old one.
    desc->id = skillId;
    desc->isAbility = SkillHasAbility(skill);
    desc->defFlags = SkillGetFlags(skill);
    desc->dataFlags = SkillGetAbilityFlags(skill);
    // The animation its use plays: the sequence and animation tokens of
    // the animation pack, and those of the alternate.
    SkillSequenceKey key;
    // Without a sequence key both tokens keep their default values; the description is still
    // returned.
    if (SkillGetSequenceKey(skill, false, &key)) {
        desc->animationToken = key.sequence;
        desc->animationVariant = key.animation;
    }
    if (SkillHasAltSequence(skill) && SkillGetSequenceKey(skill, true, &key)) {
        desc->altAnimationToken = key.sequence;
        desc->altAnimationVariant = key.animation;
    }
    return desc;
}

// Counting and observing happen for every character, but only a controlled one sends a request. A
// use without a target is reported and requested with agent id 0.
void CCharacterOrders::UseSkill(const CAgent* target, uint32_t slot) {
    ++m_uses;
    if (s_orderObserver)
        s_orderObserver->OnUseSkill(m_owner, target ? target->GetAgentId() : 0, slot);
    if (m_orders.IsControlled())
        m_orders.RequestUseSkill(false, slot, target ? target->GetAgentId() : 0);
}

// Works as UseSkill does, with a ground point in place of a target. Only x and y are given; the
// other two fields of the point are zero.
void CCharacterOrders::UseSkillAt(float x, float y, uint32_t slot) {
    ++m_uses;
    if (s_orderObserver)
        s_orderObserver->OnUseSkillAt(m_owner, x, y, slot);
    if (m_orders.IsControlled())
        m_orders.RequestUseSkillAtPointOnly(OrderPoint{x, y, 0.0f, 0}, slot);
}

// Goes to the observer alone: the use count stays as it is and the order manager is not told.
void CCharacterOrders::EndSkillInput() {
    if (s_orderObserver)
        s_orderObserver->OnEndSkillInput(m_owner);
}

// The order manager's casting slot wins over the stored one. If slot 3 is casting while 7 was set
// by SetRunningSkillSlot, the answer is 3; once the cast ends it is 7 again, until another slot is
// set.
uint32_t CCharacterOrders::GetRunningSkillSlot() const {
    const uint32_t casting = m_orders.GetCastingSkillSlot();
    return casting != ORDER_NO_SLOT ? casting : m_runningSlot;
}

// ---- The character's host ----

void CCharacterOrderHost::Notify(const OrderNote& note) {
    CCharacter& c = *m_character;
    const uint32_t* v = note.values;
    // Each slot takes as many values as its forwarder declares; a note of
    // another count is the order code's mistake.
    switch (note.operation) {
// The event lists apply these macros to their operation numbers, so a number n in the two-value
// list becomes a case calling NotifyEvent n with v[0] and v[1]. A number may stand in one list
// only, and in none if it has its own case below, because a switch cannot repeat a case.
#define CHAR_ORDER_CASE_0(n) \
    case n: c.NotifyEvent##n(); return;
#define CHAR_ORDER_CASE_1(n) \
    case n: c.NotifyEvent##n(v[0]); return;
#define CHAR_ORDER_CASE_2(n) \
    case n: c.NotifyEvent##n(v[0], v[1]); return;
#define CHAR_ORDER_CASE_3(n) \
    case n: c.NotifyEvent##n(v[0], v[1], v[2]); return;
#define CHAR_ORDER_CASE_4(n) \
    case n: c.NotifyEvent##n(v[0], v[1], v[2], v[3]); return;
#define CHAR_ORDER_CASE_5(n) \
    case n: c.NotifyEvent##n(v[0], v[1], v[2], v[3], v[4]); return;
        CHAR_ORDER_EVENTS_0(CHAR_ORDER_CASE_0)
        CHAR_ORDER_EVENTS_1(CHAR_ORDER_CASE_1)
        CHAR_ORDER_EVENTS_2(CHAR_ORDER_CASE_2)
        CHAR_ORDER_EVENTS_3(CHAR_ORDER_CASE_3)
        CHAR_ORDER_EVENTS_4(CHAR_ORDER_CASE_4)
        CHAR_ORDER_EVENTS_5(CHAR_ORDER_CASE_5)
#undef CHAR_ORDER_CASE_0
#undef CHAR_ORDER_CASE_1
#undef CHAR_ORDER_CASE_2
#undef CHAR_ORDER_CASE_3
#undef CHAR_ORDER_CASE_4
#undef CHAR_ORDER_CASE_5
        case 25: CharPlayEmote(c, v[0], v[1], v[2]); return;
        // The first value is a data id and is exchanged for its content record. Without a content
        // context the listeners get null, but the note still goes out.
        case 68:
        case 132: {
            const void* record = ContentContext() ? ContentContext()->FindByDataId(ORDER_CONTENT_TYPE_EVENT, v[0])
                                                  : nullptr;
            if (note.operation == 68)
                c.NotifyEvent68(record, v[1]);
            else
                c.NotifyEvent132(record, v[1]);
            return;
        }
        // The agent is looked up at the moment of the note, so the listener gets null when there
        // is no agent world.
        case 118: c.NotifyEvent118(FindAgent(v[0]), v[1], v[2]); return;
        default: ASSERT_NO_VALID_CASE(note.operation); return;
    }
}

// Id 0 means no agent and is answered without asking the world.
bool CCharacterOrderHost::AgentExists(uint32_t agentId) const {
    return agentId && FindAgent(agentId) != nullptr;
}

uint32_t CCharacterOrderHost::GetOwnAgentId() const { return m_character->GetAgentId(); }
uint32_t CCharacterOrderHost::GetStateWord() const { return m_character->GetFlags(); }
bool CCharacterOrderHost::IsPlayer() const { return m_character->IsPlayer(); }
bool CCharacterOrderHost::EnterTimedState(bool subMode) { return m_character->EnterTimedState(subMode); }
void CCharacterOrderHost::LeaveTimedState() { m_character->LeaveTimedState(); }
bool CCharacterOrderHost::HasSkillbar() const { return m_character->GetSkillbar() != nullptr; }
// Without a skill bar there is nothing to mark. A slot at or past CHAR_SKILLBAR_SLOTS is reported
// and never reaches the bar.
void CCharacterOrderHost::MarkSlotCasting(uint32_t slot, bool casting) {
    CSkillbar* bar = m_character->GetSkillbar();
    // The slot comes from the server's cast record.
    if (bar && DATA_CHECK_OK(slot < CHAR_SKILLBAR_SLOTS, "character %u: cast in slot %u", m_character->GetAgentId(),
                             slot))
        bar->SetSlotOrderRunning(slot, casting);
}
const CharSkillDesc* CCharacterOrderHost::FindSkill(uint32_t skillId) const {
    return s_skillFinder ? s_skillFinder(skillId) : nullptr;
}

// ---- The agent's client-control operations ----

namespace {

// The character agent the client controls, or null (another character, or
// none on this thread's world yet).
CAgentChar* ControlledAgent(const CCharacter* character) {
    CAgent* agent = character->GetAgent();
    CAgentChar* body = agent ? agent->AsChar() : nullptr;
    // A body can be outside any world, so the world is tested before it is asked whether it is the
    // client's. Every command below starts with this check and does nothing on null.
    if (!body || !body->GetWorld() || !body->GetWorld()->IsClient() || !body->IsClientControlled())
        return nullptr;
    return body;
}

// The agent layer's record of an order's behaviour, under the same id.
struct CAgentRecord {
    explicit CAgentRecord(const OrderBehavior& behavior) : record(AgentBehavior::FromMessage{}) {
        record.sequence = behavior.id;
        // Data longer than the agent's limit is cut to it, which keeps the copy inside the record.
        // With size 0 the copy is skipped, so the data pointer is not read then.
        const uint32_t size = behavior.size < AGENT_BEHAVIOR_MAX_BYTES ? behavior.size : AGENT_BEHAVIOR_MAX_BYTES;
        if (size)
            std::memcpy(record.SetSize(size), behavior.data, size);
        record.extra[0] = behavior.extra[0];
        record.extra[1] = behavior.extra[1];
    }
    AgentBehavior record;
};

// A unit vector, or false when the order's vector has no direction.
bool UnitVector(const OrderVector& v, float out[3]) {
    // A NaN or infinite component makes the length non-finite, and a length under 1e-4 is too
    // short to divide by; both leave out untouched. Example: (3, 0, 4) has length 5 and gives
    // (0.6, 0, 0.8).
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!std::isfinite(length) || length < 1e-4f)
        return false;
    out[0] = v.x / length;
    out[1] = v.y / length;
    out[2] = v.z / length;
    return true;
}

}  // namespace

void CCharacterOrderHost::SendClientBehavior(uint32_t commandFlags, const OrderBehavior& behavior) {
    if (CAgentChar* body = ControlledAgent(m_character)) {
        // The record lives on this stack frame, so its pointer is good only during the call.
        const CAgentRecord agent(behavior);
        body->SendClientBehavior(commandFlags, &agent.record);
    }
}

void CCharacterOrderHost::SendClientCommand(uint32_t commandFlags, const OrderBehavior& behavior) {
    // Commands and behaviours take the same path to the agent.
    SendClientBehavior(commandFlags, behavior);
}

// The mode is ignored: every mode issues the same stop.
void CCharacterOrderHost::StopClientMotion(uint32_t) {
    if (CAgentChar* body = ControlledAgent(m_character))
        body->IssueStop(0);
}

void CCharacterOrderHost::IssueFacing(uint32_t commandFlags, const OrderBehavior& behavior, const OrderVector& facing) {
    float unit[3];
    CAgentChar* body = ControlledAgent(m_character);
    // A facing without direction issues nothing, so the character keeps its present facing order.
    if (body && UnitVector(facing, unit)) {
        const CAgentRecord agent(behavior);
        body->IssueFace(unit, commandFlags, &agent.record);
    }
}

void CCharacterOrderHost::IssueMoveFacing(uint32_t commandFlags, const OrderBehavior& behavior,
                                          const OrderVector& direction, const OrderVector& facing) {
    // At the character's own speed, for as long as nothing replaces it.
    IssueMoveDirection(commandFlags, behavior, direction, facing, 0.0f);
}

void CCharacterOrderHost::IssueMoveDirection(uint32_t commandFlags, const OrderBehavior& behavior,
                                             const OrderVector& direction, const OrderVector& facing, float speed) {
    float unitDirection[3], unitFacing[3];
    CAgentChar* body = ControlledAgent(m_character);
    if (!body || !UnitVector(direction, unitDirection))
        return;
    // The direction is required, the facing is not: without a usable one the character faces where
    // it moves. Direction (0, 2, 0) with facing (0, 0, 0) gives (0, 1, 0) for both.
    if (!UnitVector(facing, unitFacing))
        std::memcpy(unitFacing, unitDirection, sizeof unitFacing);
    const CAgentRecord agent(behavior);
    // Negative, NaN and infinite speeds become 0, the value IssueMoveFacing passes for the
    // character's own speed.
    body->IssueMoveDirection(unitDirection, unitFacing, speed > 0 && std::isfinite(speed) ? speed : 0.0f, 0,
                             commandFlags, &agent.record);
}

void CCharacterOrderHost::IssueFloatCommand(uint32_t commandFlags, const OrderBehavior& behavior, float value) {
    // The turn rate order: the character turns at the rate while it lasts.
    CAgentChar* body = ControlledAgent(m_character);
    // A non-finite rate is dropped here and never reaches the agent.
    if (body && std::isfinite(value)) {
        const CAgentRecord agent(behavior);
        body->IssueTurnTo(value, commandFlags, &agent.record);
    }
}

// Only the facing is used; the float value has no effect.
void CCharacterOrderHost::IssueValueFacing(uint32_t commandFlags, const OrderBehavior& behavior, float,
                                           const OrderVector& facing) {
    IssueFacing(commandFlags, behavior, facing);
}

bool CharOrder(uint32_t slot, const CCharacter& character, const void* skill, const CProfession* profession,
               const ISkillbarOwner& query, bool checkBar) {
    ASSERTMSG(skill, "skillDef");
    // The agent's own state index and its blocking flags belong to the
    // agent world; the stand-in's agents have none, so only the character's
    // state flag demands the skill flag here.
    if ((character.GetFlags() & CCharacter::FLAG_STATE_800) && !(SkillGetFlags(skill) & SkillFlag::ORDER_WHILE_BLOCKED))
        return false;
    // Slot 13 needs a profession that accepts it, while slot 5 passes whether or not there is a
    // profession.
    if (slot >= 12 && slot <= 16 && (!profession || !profession->AcceptsSlot(slot)))
        return false;
    // Without checkBar the query is not touched, so a skill that is recharging or too costly still
    // passes.
    if (!checkBar)
        return true;
    // One failed check is enough to refuse.
    if (!query.IsSkillReady(skill) || !query.HasResourceForSkill(skill) || !query.HasEnduranceForSkill(skill) ||
        !query.HasHealthForSkill(skill))
        return false;
    return slot != 10 || query.HasSlot10Skill();
}

}  // namespace CharClient
