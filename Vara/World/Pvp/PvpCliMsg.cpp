// The PvP game's state, player and victor messages.

#include "Vara/World/Pvp/PvpCliMsg.h"

#include <cstring>

#include "Vara/World/Pvp/PvpCliTeam.h"

namespace {

constexpr uint32_t PVP_STATES = 8;

constinit MsgFieldDef s_defSrv929[] = {MsgId(929), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_DWORD_PACKED), MsgEnd()};

void RecvState(const void* record) {
    const auto* msg = static_cast<const PvpMsgSrv929*>(record);
    PvpVaraClient::CContext* context = PvpVaraClientContext();
    if (!WLD_MSG_CHECK(context, msg->msgId, "context") || !WLD_MSG_CHECK(msg->state < PVP_STATES, msg->msgId, "state"))
        return;
    // The server never takes a game back; an earlier state is its mistake.
    (void)WLD_MSG_CHECK(context->SetVaraState(msg->state), msg->msgId, "state >= m_varaState");
}

constinit MsgFieldDef s_defSrv918[] = {MsgId(918),          MsgField(MP_BYTE16),       MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_BYTE),   MsgField(MP_BYTE16),       MsgField(MP_DWORD_PACKED),
                                       MsgField(MP_BYTE16), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv919[] = {MsgId(919), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv931[] = {MsgId(931), MsgField(MP_DWORD_PACKED), MsgEnd()};

void RecvPlayerAdd(const void* record) {
    const auto* msg = static_cast<const PvpMsgSrv918*>(record);
    PvpVaraClient::CContext* context = PvpVaraClientContext();
    if (!WLD_MSG_CHECK(context, msg->msgId, "context"))
        return;
    PvpVaraClient::PvpPlayer player;
    player.uniqueId = msg->uniqueId;
    std::memcpy(player.guild, msg->guild, sizeof player.guild);
    player.guildTeam = msg->guildTeam;
    player.bot = msg->bot != 0;
    // Value E, then the identity: the field's other twelve bytes and the
    // word after it, least significant byte first.
    std::memcpy(&player.valueE, msg->identityHead, 4);
    std::memcpy(player.identity, msg->identityHead + 4, 12);
    const uint32_t tail = msg->identityTail;
    for (int i = 0; i < 4; ++i)
        player.identity[12 + i] = static_cast<uint8_t>(tail >> (8 * i));
    std::memcpy(player.secondIdentity, msg->secondIdentity, sizeof player.secondIdentity);
    // A player announced twice is the server's mistake: the first stays.
    (void)WLD_MSG_CHECK(context->AddPlayer(player), msg->msgId, "!GetPlayerInternal(sourceUniqueId)");
}

void RecvPlayerRemove(const void* record) {
    const auto* msg = static_cast<const PvpMsgSrvId*>(record);
    if (PvpVaraClient::CContext* context = PvpVaraClientContext())
        context->RemovePlayer(msg->value);
}

void RecvVictor(const void* record) {
    const auto* msg = static_cast<const PvpMsgSrvId*>(record);
    if (PvpVaraClient::CContext* context = PvpVaraClientContext())
        context->SetVictor(msg->value);
}

constexpr WldMsgEntry PVP_MESSAGES[] = {
    {929, s_defSrv929, sizeof(PvpMsgSrv929), &RecvState},
    {918, s_defSrv918, sizeof(PvpMsgSrv918), &RecvPlayerAdd},
    {919, s_defSrv919, sizeof(PvpMsgSrvId), &RecvPlayerRemove},
    {931, s_defSrv931, sizeof(PvpMsgSrvId), &RecvVictor},
};

}  // namespace

void PvpCliMsgStartup() { WldMsgRegister(PVP_MSG_MODULE, PVP_MESSAGES, sizeof PVP_MESSAGES / sizeof PVP_MESSAGES[0]); }
