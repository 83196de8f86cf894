// The PvP game's messages: each hands its fields to the calling thread's
// PvP client context.

#include "Vara/World/Pvp/PvpCliMsg.h"

#include <cstring>

#include "Vara/World/Mission/MsCliRequest.h"
#include "Vara/World/Pvp/PvpCliTeam.h"
#include "Vara/World/Pvp/PvpConst.h"

namespace {

using PvpGame = PvpVaraClient::CContext;
using PvpGamePlayer = PvpVaraClient::CPlayer;

// Turns the PvP messages of the game connection into calls on the PvP client context, and sends
// the client's requests. PvpCliMsgStartup registers two tables: PVP_MESSAGES ties a message id to
// its field layout, record size and handler, and PVP_REQUESTS holds the layouts of what may be
// sent. A handler casts the raw record to its struct, finds the context or the named player,
// resolves content ids to records and passes the fields on; without a context or player the
// message is dropped. A layout, its struct and its handler must change together.
constexpr uint32_t PVP_MSG_STATES = 8;
constexpr MsgFieldDef PVP_P = MsgField(MP_DWORD_PACKED);
constexpr MsgFieldDef PVP_B = MsgField(MP_BYTE);
constexpr MsgFieldDef PVP_W = MsgField(MP_WORD);

// In these layouts the fields stand in the order of the packed record struct, because the handlers
// read the filled record by a plain cast. A field swapped here would put its value under another
// name without any error at compile time.
constinit MsgFieldDef s_defSrv914[] = {MsgId(914), PVP_P, MsgEnd()};
constinit MsgFieldDef s_defSrv915[] = {MsgId(915), PVP_P, PVP_P, PVP_P, MsgEnd()};
constinit MsgFieldDef s_defSrv916[] = {MsgId(916), PVP_W, PVP_P, PVP_B, MsgEnd()};
// The extra character leaves room for the terminator after 255 name characters. The string arrives
// in the record as a pointer, so the size of PvpMsgSrv917 depends on the pointer size.
constinit MsgFieldDef s_defSrv917[] = {MsgId(917), PVP_P, MsgField(MP_STRING, PVP_NAME_CHARS + 1), PVP_P, PVP_B, PVP_P, MsgEnd()};
// Record size by field: 2 + 16 + 4 + 1 + 16 + 4 + 16 + 4 = 63 bytes, the number the header
// asserts.
constinit MsgFieldDef s_defSrv918[] = {MsgId(918), MsgField(MP_BYTE16), PVP_P, PVP_B, MsgField(MP_BYTE16), PVP_P,
                                       MsgField(MP_BYTE16), PVP_P, MsgEnd()};
constinit MsgFieldDef s_defSrv919[] = {MsgId(919), PVP_P, MsgEnd()};
constinit MsgFieldDef s_defSrv920[] = {MsgId(920), PVP_P, MsgEnd()};
constinit MsgFieldDef s_defSrv921[] = {MsgId(921), PVP_W, PVP_P, MsgEnd()};
constinit MsgFieldDef s_defSrv922[] = {MsgId(922), PVP_P, PVP_B, MsgEnd()};
constinit MsgFieldDef s_defSrv923[] = {MsgId(923), PVP_P, PVP_B, MsgEnd()};
constinit MsgFieldDef s_defSrv924[] = {MsgId(924), PVP_P, PVP_P, MsgEnd()};
constinit MsgFieldDef s_defSrv925[] = {MsgId(925), PVP_P, PVP_B, PVP_P, PVP_P, PVP_P, MsgEnd()};
constinit MsgFieldDef s_defSrv926[] = {MsgId(926), PVP_P, PVP_P, PVP_P, MsgEnd()};
constinit MsgFieldDef s_defSrv927[] = {MsgId(927), PVP_P, PVP_P, MsgEnd()};
constinit MsgFieldDef s_defSrv928[] = {MsgId(928), MsgField(MP_BUFFER_VAR_LARGE, PVP_CONFIG_BYTES), PVP_P, PVP_B, PVP_P, MsgEnd()};
constinit MsgFieldDef s_defSrv929[] = {MsgId(929), PVP_B, PVP_P, PVP_P, MsgEnd()};
// The one buffer field fills two members of PvpMsgSrv928, the byte count and the pointer to the
// text.
constinit MsgFieldDef s_defSrv930[] = {MsgId(930), PVP_P, PVP_P, PVP_P, MsgEnd()};
constinit MsgFieldDef s_defSrv931[] = {MsgId(931), PVP_P, MsgEnd()};
constinit MsgFieldDef s_defSrv932[] = {MsgId(932), PVP_P, PVP_W, PVP_W, PVP_P, MsgEnd()};

// The request layouts come in three shapes that must agree with the sender used: an id for 248 to
// 250, 255, 256 and 258 (PvpSendId), a byte for 252 and 253 (PvpSendByte), and no field for 251,
// 254 and 257 (PvpSendEmpty).
constinit MsgFieldDef s_req248[] = {MsgId(248), PVP_P, MsgEnd()};
constinit MsgFieldDef s_req249[] = {MsgId(249), PVP_P, MsgEnd()};
constinit MsgFieldDef s_req250[] = {MsgId(250), PVP_P, MsgEnd()};
constinit MsgFieldDef s_req251[] = {MsgId(251), MsgEnd()};
constinit MsgFieldDef s_req252[] = {MsgId(252), PVP_B, MsgEnd()};
constinit MsgFieldDef s_req253[] = {MsgId(253), PVP_B, MsgEnd()};
constinit MsgFieldDef s_req254[] = {MsgId(254), MsgEnd()};
constinit MsgFieldDef s_req255[] = {MsgId(255), PVP_P, MsgEnd()};
constinit MsgFieldDef s_req256[] = {MsgId(256), PVP_P, MsgEnd()};
constinit MsgFieldDef s_req257[] = {MsgId(257), MsgEnd()};
constinit MsgFieldDef s_req258[] = {MsgId(258), PVP_P, MsgEnd()};
MsgFieldDef* const PVP_REQUESTS[] = {s_req248, s_req249, s_req250, s_req251, s_req252, s_req253,
                                     s_req254, s_req255, s_req256, s_req257, s_req258};

const void* PvpMsgTeamDef(uint32_t id) { return PvpContentRecord(PVP_CONTENT_TYPE_TEAM, id); }
const void* PvpMsgStatDef(uint32_t id) { return PvpContentRecord(PVP_CONTENT_TYPE_STAT, id); }

PvpGame* PvpMsgContext(uint16_t msgId) {
    PvpGame* context = PvpVaraClientContext();
    // The check reports a missing context under the message's id; the null answer then makes the
    // handler drop the message.
    return WLD_MSG_CHECK(context, msgId, "context") ? context : nullptr;
}

// The player the message names; null (the message ignored) for none.
PvpGamePlayer* PvpMsgPlayer(uint16_t msgId, uint32_t uniqueId) {
    PvpGame* context = PvpMsgContext(msgId);
    return context ? context->GetPlayer(uniqueId) : nullptr;
}

void RecvCountdown(const void* record) {
    const auto* msg = static_cast<const PvpMsgSrvId*>(record);
    // Zero stops a running countdown; any other value starts one.
    if (PvpGame* context = PvpMsgContext(msg->msgId))
        msg->value ? context->StartCountdown(msg->value) : context->StopCountdown();
}

void RecvTeamStat(const void* record) {
    const auto* msg = static_cast<const PvpMsgSrv915*>(record);
    PvpGame* context = PvpMsgContext(msg->msgId);
    if (!context)
        return;
    if (CPvpTeam* team = context->GetTeamByDef(PvpMsgTeamDef(msg->teamDef)))
        team->SetValue(msg->key, msg->value);
    // Not tied to the lookup above: listeners also hear of a value for a team the context does not
    // hold, under the id the message carried.
    context->NotifyTeamValue(msg->teamDef, msg->key, msg->value);
}

// An id with no stat record is passed on as null here, unlike in RecvPlayerStat, which refuses it.
void RecvStatAnnounced(const void* record) {
    const auto* msg = static_cast<const PvpMsgSrv916*>(record);
    if (PvpGame* context = PvpMsgContext(msg->msgId))
        context->ReceiveStat(msg->kind, msg->value, PvpMsgStatDef(msg->statDef));
}

void RecvPlayerInfo(const void* record) {
    const auto* msg = static_cast<const PvpMsgSrv917*>(record);
    PvpGamePlayer* player = PvpMsgPlayer(msg->msgId, msg->uniqueId);
    if (!player)
        return;
    // All fields are stored before the single notification, so a listener that reads the player
    // sees the new name and both ids together.
    player->SetName(msg->name, msg->nameFlag);
    player->SetAgentId(msg->agentId);
    player->SetPlayerId(msg->playerId);
    PvpVaraClientContext()->NotifyPlayerInfo(player);
}

void RecvPlayerAdd(const void* record) {
    const auto* msg = static_cast<const PvpMsgSrv918*>(record);
    PvpGame* context = PvpMsgContext(msg->msgId);
    if (!context)
        return;
    PvpVaraCommon::PlayerIdentity player;
    player.uniqueId = msg->uniqueId;
    std::memcpy(player.guild, msg->guild, sizeof player.guild);
    player.guildTeam = msg->guildTeam;
    player.bot = msg->bot != 0;
    // Value E, then the identity: the field's other twelve bytes and the
    // word after it, least significant byte first.
    std::memcpy(&player.valueE, msg->identityHead, 4);
    std::memcpy(player.identity, msg->identityHead + 4, 12);
    // A tail of 0x0A0B0C0D gives identity[12] = 0x0D, then 0x0C, 0x0B and 0x0A in identity[15].
    // Shifting keeps this order whatever the machine's own byte order is.
    const uint32_t tail = msg->identityTail;
    for (int i = 0; i < 4; ++i)
        player.identity[12 + i] = static_cast<uint8_t>(tail >> (8 * i));
    std::memcpy(player.secondIdentity, msg->secondIdentity, sizeof player.secondIdentity);
    // A player announced twice is the server's mistake: the first stays.
    if (WLD_MSG_CHECK(!context->GetPlayer(player.uniqueId), msg->msgId, "!GetPlayerInternal(sourceUniqueId)"))
        context->AddNewPlayer(player);
}

void RecvPlayerRemove(const void* record) {
    const auto* msg = static_cast<const PvpMsgSrvId*>(record);
    // The context can be used directly here, since PvpMsgPlayer finds a player only through an
    // existing one.
    if (PvpGamePlayer* player = PvpMsgPlayer(msg->msgId, msg->value))
        PvpVaraClientContext()->RemovePlayer(player);
}

// The player stays in the game and loses only the name and the two ids. With no player id
// GetCharPlayer finds nothing, so GetName falls back to an empty string and GetNameText to the
// nameless text.
void RecvPlayerClear(const void* record) {
    const auto* msg = static_cast<const PvpMsgSrvId*>(record);
    PvpGamePlayer* player = PvpMsgPlayer(msg->msgId, msg->value);
    if (!player)
        return;
    player->SetName(u"", 0);
    player->SetAgentId(0);
    player->SetPlayerId(0);
    PvpVaraClientContext()->NotifyPlayerInfo(player);
}

void RecvDisplayValue(const void* record) {
    const auto* msg = static_cast<const PvpMsgSrv921*>(record);
    if (PvpGame* context = PvpMsgContext(msg->msgId))
        context->ReceiveDisplayValue(msg->kind, msg->value);
}

void RecvFlagBit2(const void* record) {
    const auto* msg = static_cast<const PvpMsgSrvIdFlag*>(record);
    if (PvpGamePlayer* player = PvpMsgPlayer(msg->msgId, msg->uniqueId))
        player->SetFlagBit2(msg->on != 0);
}

void RecvFlagBit3(const void* record) {
    const auto* msg = static_cast<const PvpMsgSrvIdFlag*>(record);
    if (PvpGamePlayer* player = PvpMsgPlayer(msg->msgId, msg->uniqueId))
        player->SetFlagBit3(msg->on != 0);
}

// In the shared pair record, first is the player's unique id and second the value handed to the
// countdown.
void RecvRespawn(const void* record) {
    const auto* msg = static_cast<const PvpMsgSrvIdPair*>(record);
    if (PvpGamePlayer* player = PvpMsgPlayer(msg->msgId, msg->first))
        player->StartRespawnCountdown(msg->second);
}

void RecvValues(const void* record) {
    const auto* msg = static_cast<const PvpMsgSrv925*>(record);
    if (PvpGamePlayer* player = PvpMsgPlayer(msg->msgId, msg->uniqueId))
        player->SetValues(msg->a, msg->b, msg->c, msg->d);
}

void RecvPlayerStat(const void* record) {
    const auto* msg = static_cast<const PvpMsgSrv926*>(record);
    PvpGamePlayer* player = PvpMsgPlayer(msg->msgId, msg->uniqueId);
    const void* statDef = PvpMsgStatDef(msg->statDef);
    // The player is tested first, so an unknown stat id is reported only when the message names a
    // known player.
    if (player && WLD_MSG_CHECK(statDef, msg->msgId, "statDef"))
        player->SetStat(statDef, msg->value);
}

void RecvPlayerTeam(const void* record) {
    const auto* msg = static_cast<const PvpMsgSrvIdPair*>(record);
    PvpGamePlayer* player = PvpMsgPlayer(msg->msgId, msg->first);
    if (!player)
        return;
    // A team id without a record, or whose team has not been built, gives null, and null is handed
    // to SetTeam as it is.
    CPvpTeam* team = PvpVaraClientContext()->GetTeamByDef(PvpMsgTeamDef(msg->second));
    // A bot never joins the neutral team.
    (void)WLD_MSG_CHECK(player->SetTeam(team), msg->msgId, "!(IsBot() && team && team->IsNeutralTeam())");
}

void RecvConfig(const void* record) {
    const auto* msg = static_cast<const PvpMsgSrv928*>(record);
    // ReceiveConfig copies the text before parsing it, so the record's buffer is left unchanged. A
    // false answer means that the earlier configuration still holds.
    if (PvpGame* context = PvpMsgContext(msg->msgId))
        (void)WLD_MSG_CHECK(context->ReceiveConfig(reinterpret_cast<const char*>(msg->text), msg->textBytes,
                                                   PvpContentRecord(PVP_CONTENT_TYPE_GAME_DEF, msg->gameDef),
                                                   msg->flag != 0, msg->configWord),
                            msg->msgId, "parsed");
}

void RecvState(const void* record) {
    const auto* msg = static_cast<const PvpMsgSrv929*>(record);
    PvpGame* context = PvpMsgContext(msg->msgId);
    // States 0 to 7 pass; 8 and above are reported and dropped before they reach the context.
    if (!context || !WLD_MSG_CHECK(msg->state < PVP_MSG_STATES, msg->msgId, "state"))
        return;
    // The server never takes a game back; an earlier state is its mistake.
    if (WLD_MSG_CHECK(context->SetVaraState(msg->state, msg->durationMs), msg->msgId, "varaState >= m_varaState"))
        context->SetVaraClock(msg->clockMs);
}

void RecvTeamValue(const void* record) {
    const auto* msg = static_cast<const PvpMsgSrv930*>(record);
    PvpGame* context = PvpMsgContext(msg->msgId);
    // This handler creates the team when it is first named. The record is checked beforehand
    // because FindOrAddTeam answers null for a null record, and its result is used at once below.
    const void* teamDef = PvpMsgTeamDef(msg->teamDef);
    if (!context || !WLD_MSG_CHECK(teamDef, msg->msgId, "teamDef"))
        return;
    context->FindOrAddTeam(teamDef)->SetTeamInfo(msg->teamValue,
                                                 PvpContentRecord(PVP_CONTENT_TYPE_VALUE, msg->valueRecord));
}

void RecvVictor(const void* record) {
    const auto* msg = static_cast<const PvpMsgSrvId*>(record);
    // A victor is set once; SetVictor refuses a second one and the check reports it.
    if (PvpGame* context = PvpMsgContext(msg->msgId))
        (void)WLD_MSG_CHECK(context->SetVictor(context->GetTeamByDef(PvpMsgTeamDef(msg->value))), msg->msgId, "!m_victor");
}

void RecvCustomValue(const void* record) {
    const auto* msg = static_cast<const PvpMsgSrv932*>(record);
    if (PvpGame* context = PvpMsgContext(msg->msgId))
        context->ReceiveCustomValue(PvpMsgTeamDef(msg->teamDef), msg->a, msg->b, msg->value);
}

// A row's record size must be that of the struct its handler casts to. Several ids share a struct:
// 914, 919, 920 and 931 use PvpMsgSrvId, 922 and 923 PvpMsgSrvIdFlag, 924 and 927 PvpMsgSrvIdPair.
// Adding a field to a shared struct therefore affects all of its rows.
constexpr WldMsgEntry PVP_MESSAGES[] = {
    {914, s_defSrv914, sizeof(PvpMsgSrvId), &RecvCountdown},
    {915, s_defSrv915, sizeof(PvpMsgSrv915), &RecvTeamStat},
    {916, s_defSrv916, sizeof(PvpMsgSrv916), &RecvStatAnnounced},
    {917, s_defSrv917, sizeof(PvpMsgSrv917), &RecvPlayerInfo},
    {918, s_defSrv918, sizeof(PvpMsgSrv918), &RecvPlayerAdd},
    {919, s_defSrv919, sizeof(PvpMsgSrvId), &RecvPlayerRemove},
    {920, s_defSrv920, sizeof(PvpMsgSrvId), &RecvPlayerClear},
    {921, s_defSrv921, sizeof(PvpMsgSrv921), &RecvDisplayValue},
    {922, s_defSrv922, sizeof(PvpMsgSrvIdFlag), &RecvFlagBit2},
    {923, s_defSrv923, sizeof(PvpMsgSrvIdFlag), &RecvFlagBit3},
    {924, s_defSrv924, sizeof(PvpMsgSrvIdPair), &RecvRespawn},
    {925, s_defSrv925, sizeof(PvpMsgSrv925), &RecvValues},
    {926, s_defSrv926, sizeof(PvpMsgSrv926), &RecvPlayerStat},
    {927, s_defSrv927, sizeof(PvpMsgSrvIdPair), &RecvPlayerTeam},
    {928, s_defSrv928, sizeof(PvpMsgSrv928), &RecvConfig},
    {929, s_defSrv929, sizeof(PvpMsgSrv929), &RecvState},
    {930, s_defSrv930, sizeof(PvpMsgSrv930), &RecvTeamValue},
    {931, s_defSrv931, sizeof(PvpMsgSrvId), &RecvVictor},
    {932, s_defSrv932, sizeof(PvpMsgSrv932), &RecvCustomValue},
};

}  // namespace

// The senders put the message id first in the packed record, and MissionCliSend's answer goes back
// to the caller. Nothing here checks that the id's layout takes the value, so choose the sender by
// the request's shape.
bool PvpSendId(uint16_t msgId, uint32_t value) { return MissionCliSend(PvpMsgCliId{msgId, value}); }
bool PvpSendByte(uint16_t msgId, uint8_t value) { return MissionCliSend(PvpMsgCliByte{msgId, value}); }
bool PvpSendEmpty(uint16_t msgId) { return MissionCliSend(PvpMsgCliEmpty{msgId}); }

void PvpCliMsgStartup() {
    // The counts come from the arrays themselves, so a new row or layout is registered without
    // another edit here.
    WldMsgRegister(PVP_MSG_MODULE, PVP_MESSAGES, sizeof PVP_MESSAGES / sizeof PVP_MESSAGES[0], PVP_REQUESTS,
                   sizeof PVP_REQUESTS / sizeof PVP_REQUESTS[0]);
}
