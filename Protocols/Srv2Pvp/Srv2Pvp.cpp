#include "Protocols/Srv2Pvp/Srv2Pvp.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/StrFormat.h"
#include "Protocols/Srv2PvpStat/Srv2PvpStat.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "Services/RapidAppData/RapidAppData.h"

namespace {

constexpr const char* s_pvpCommands[SRV2PVP_COMMANDS] = {
    nullptr,
    "RosterCreate", "RosterDestroy", "RosterChanged", "RosterPartyChanged", "RosterTestLeaveArena",
    "RosterTestVerifyState", "MatchCreate", "MatchDestroy", "MatchAddPlayers", "MatchRemovePlayers",
    "MatchHeartbeat", "MatchVaraHeartbeat", "MatchVote", "MatchQuery", "MatchChanged",
    "MatchTestResume", "MatchTestSuspend", "MatchTestHeartbeat", "MatchTestVerifyState", "ArenaCreate",
    "ArenaDestroy", "ArenaHeartbeat", "ArenaJoin", "ArenaLeave", "ArenaQuery",
    "ArenaQueryClone", "ArenaMatchChanged", "ArenaMatchFinished", "ArenaTestCreateMatches", "ArenaTestResume",
    "ArenaTestSuspend", "ArenaTestVerifyEmpty", "TournamentInitialize", "TournamentDestroy", "TournamentHeartbeat",
    "TournamentRegister", "TournamentQuery", "TournamentRosterChanged", "TournamentTestResume",
    "TournamentTestSuspend", "BracketCreate", "BracketDestroy", "BracketHeartbeat", "BracketQuery",
    "BracketTestResume", "BracketTestSuspend",
};

void PvpWriteTarget(CInetMsgOut* msg, const Guid& id) {
    char text[40];
    text[0] = '$';
    GuidToStr(id, text + 1, sizeof text - 1);
    msg->AddHeaderByLetter('t', text);
}

}  // namespace

void Srv2PvpProtocolName(char* buffer, unsigned chars, const char* service, uint32_t datacenter) {
    ASSERT(datacenter >= DATACENTER_FIRST && datacenter <= DATACENTER_MAX);
    if (datacenter == DATACENTER_MAX)
        StrPrintf(buffer, chars, "%s", service);
    else
        StrPrintf(buffer, chars, "Vara.%s.%s.%u", RAD_GAME_CODE, service, datacenter);
}

const char* Srv2PvpCommandName(uint32_t command) {
    return (command < SRV2PVP_COMMANDS && s_pvpCommands[command]) ? s_pvpCommands[command] : "Invalid";
}

void Srv2PvpMsgBegin(CInetMsgOut* msg, uint32_t command, uint32_t datacenter) {
    ASSERT(msg);
    char protocol[64];
    Srv2PvpProtocolName(protocol, sizeof protocol, "Pvp", datacenter);
    msg->SetRequest(Srv2PvpCommandName(command), protocol);
}

void Srv2PvpRequestArenaQuery(CInetMsgOut* msg, const Guid& arenaId, uint32_t datacenter) {
    Srv2PvpMsgBegin(msg, SRV2PVP_COMMAND_ARENA_QUERY, datacenter);
    PvpWriteTarget(msg, arenaId);
    msg->EmptyElement("Request");
    msg->EndHead();
}

void Srv2PvpRequestMatchQuery(CInetMsgOut* msg, const Guid& matchId, uint32_t datacenter) {
    Srv2PvpMsgBegin(msg, SRV2PVP_COMMAND_MATCH_QUERY, datacenter);
    PvpWriteTarget(msg, matchId);
    msg->EmptyElement("Request");
    msg->EndHead();
}

void Srv2PvpRequestMatchVote(CInetMsgOut* msg, const Guid& matchId, const Guid& mapId, uint32_t datacenter) {
    Srv2PvpMsgBegin(msg, SRV2PVP_COMMAND_MATCH_VOTE, datacenter);
    PvpWriteTarget(msg, matchId);
    msg->BeginElement("Request");
    msg->ElementGuid("MapId", mapId);
    msg->EndElement();
    msg->EndHead();
}
