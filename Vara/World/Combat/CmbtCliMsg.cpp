// The combat messages: each finds the combatant's buff manager and hands
// it the change.

#include "Vara/World/Combat/CmbtCliMsg.h"

#include <cmath>

#include "Vara/Content/Content.h"
#include "Vara/World/Combat/CmbtCliBuff.h"
#include "Vara/World/Combat/CmbtCliContext.h"

namespace {

using CombatClient::CBuffManager;

// The field order follows the packed struct the handler casts the record to: id, agentId and
// buffId make 2 + 4 + 4 = 10 bytes, the size the header asserts. Change both together.
constinit MsgFieldDef s_defSrv535[] = {MsgId(535), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
// Five dwords, then inputByte and active as single bytes: 2 + 5 * 4 + 2 = 24 bytes in
// CmbtMsgSrv536.
constinit MsgFieldDef s_defSrv536[] = {MsgId(536),
                                       MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_BYTE),
                                       MsgField(MP_BYTE),
                                       MsgEnd()};
constinit MsgFieldDef s_defSrv537[] = {MsgId(537), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv538[] = {MsgId(538), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv539[] = {MsgId(539), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_DWORD_PACKED), MsgEnd()};
// The key travels packed, the value as a plain dword, because it holds the bits of a float that
// RecvCombatValues turns back with WldMsgFloat.
constinit MsgFieldDef s_defSrv540_entry[] = {MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgEnd()};
// The array fills two members of CmbtMsgSrv540, the one-byte entriesCount and the entries pointer.
constinit MsgFieldDef s_defSrv540[] = {MsgId(540), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_ARRAY_VAR_SMALL, CMBT_MSG_VALUES_MAX, s_defSrv540_entry),
                                       MsgEnd()};
constinit MsgFieldDef s_defSrv541[] = {MsgId(541), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};

// The buff manager of the agent's combatant, or null (the message dropped).
CBuffManager* CombatantBuffs(uint16_t msgId, uint32_t agentId) {
    // Without a context the combatant stays null, so that case ends in the same check line as an
    // unknown agent.
    CombatClient::CContext* context = CombatClientContext();
    CombatClient::ICombatant* combatant = context ? context->GetCombatantByAgentId(agentId) : nullptr;
    if (!WLD_MSG_CHECK(combatant, msgId, "combatant"))
        return nullptr;
    CBuffManager* manager = CombatClient::CombatGetBuffManager(combatant);
    return WLD_MSG_CHECK(manager, msgId, "buffManager") ? manager : nullptr;
}

void RecvBuffActivate(const void* record) {
    const auto* msg = static_cast<const CmbtMsgSrv535*>(record);
    if (CBuffManager* manager = CombatantBuffs(msg->msgId, msg->agentId))
        manager->ActivateBuff(msg->buffId);
}

void RecvBuffAdd(const void* record) {
    const auto* msg = static_cast<const CmbtMsgSrv536*>(record);
    // The combatant is settled before the content is asked, so a message for an unknown agent is
    // reported as that and costs no skill lookup.
    CBuffManager* manager = CombatantBuffs(msg->msgId, msg->agentId);
    if (!manager)
        return;
    const Content::CContext* content = ContentContext();
    const void* skillDef = content ? content->GetSkillDef(msg->skillId) : nullptr;
    CombatClient::BuffRecord buff;
    // The order matters: the buff block is only asked for once skillDef is known to be non-null,
    // and buff is only used after CmbtSkillGetBuff has reported success.
    if (!WLD_MSG_CHECK(skillDef, msg->msgId, "skillDef") ||
        !WLD_MSG_CHECK(CombatClient::CmbtSkillGetBuff(skillDef, &buff), msg->msgId, "skillBuff"))
        return;
    manager->AddBuff(msg->sourceAgentId, skillDef, buff, msg->buffId, msg->durationMs, msg->inputByte, msg->active);
}

void RecvBuffDuration(const void* record) {
    const auto* msg = static_cast<const CmbtMsgSrv537*>(record);
    if (CBuffManager* manager = CombatantBuffs(msg->msgId, msg->agentId))
        manager->UpdateBuffDuration(msg->buffId, msg->durationMs);
}

void RecvBuffRemoveSkill(const void* record) {
    const auto* msg = static_cast<const CmbtMsgSrv538*>(record);
    // The sourceAgentId is not handed on, so the manager gets the skill id alone, whoever applied
    // the buffs.
    if (CBuffManager* manager = CombatantBuffs(msg->msgId, msg->agentId))
        manager->RemoveBuffsOfSkill(msg->skillId);
}

void RecvBuffRemove(const void* record) {
    const auto* msg = static_cast<const CmbtMsgSrv539*>(record);
    if (CBuffManager* manager = CombatantBuffs(msg->msgId, msg->agentId))
        manager->RemoveBuff(msg->buffId);
}

void RecvCombatValues(const void* record) {
    const auto* msg = static_cast<const CmbtMsgSrv540*>(record);
    // The count comes from a single byte, so it is at most 255, which is exactly the size of the
    // local array below; lowering CMBT_MSG_VALUES_MAX alone would let the loop run past it.
    const unsigned count = msg->entriesCount;
    // A null pointer is fine for an empty group, which still goes on to AddValues with a count of
    // 0.
    if (!WLD_MSG_CHECK(msg->entries || !count, msg->msgId, "message.entries"))
        return;
    // The entries are converted into a local copy first, so the group is added whole or not at
    // all: with three entries and a NaN in the third, the manager never sees the first two.
    CombatClient::CombatValueEntry entries[CMBT_MSG_VALUES_MAX];
    for (unsigned i = 0; i < count; ++i) {
        // Keys are compared as signed, so 0xFFFFFFFF on the wire becomes -1 here.
        entries[i].key = static_cast<int32_t>(msg->entries[i].key);
        entries[i].value = WldMsgFloat(msg->entries[i].valueBits);
        // A value the sums could not use spoils every sum of its key.
        if (!WLD_MSG_CHECK(std::isfinite(entries[i].value), msg->msgId, "entries.value"))
            return;
    }
    if (CBuffManager* manager = CombatantBuffs(msg->msgId, msg->agentId))
        manager->AddValues(msg->group, entries, count);
}

void RecvCombatValueGroupEnd(const void* record) {
    const auto* msg = static_cast<const CmbtMsgSrv541*>(record);
    // The group is the same number that 540 handed to AddValues; no entries need to be sent again
    // to take them out.
    if (CBuffManager* manager = CombatantBuffs(msg->msgId, msg->agentId))
        manager->RemoveValueGroup(msg->group);
}

// The id, field list, struct size and handler of a row must belong to the same message: handlers
// take a void pointer and cast it unchecked, so the compiler would not notice a mixed-up row.
constexpr WldMsgEntry COMBAT_MESSAGES[] = {
    {535, s_defSrv535, sizeof(CmbtMsgSrv535), &RecvBuffActivate},
    {536, s_defSrv536, sizeof(CmbtMsgSrv536), &RecvBuffAdd},
    {537, s_defSrv537, sizeof(CmbtMsgSrv537), &RecvBuffDuration},
    {538, s_defSrv538, sizeof(CmbtMsgSrv538), &RecvBuffRemoveSkill},
    {539, s_defSrv539, sizeof(CmbtMsgSrv539), &RecvBuffRemove},
    {540, s_defSrv540, sizeof(CmbtMsgSrv540), &RecvCombatValues},
    {541, s_defSrv541, sizeof(CmbtMsgSrv541), &RecvCombatValueGroupEnd},
};

}  // namespace

// The count is worked out from the table, so a new message needs only its own row there.
void CmbtCliMsgStartup() { WldMsgRegister(CMBT_MSG_MODULE, COMBAT_MESSAGES, sizeof COMBAT_MESSAGES / sizeof *COMBAT_MESSAGES); }
