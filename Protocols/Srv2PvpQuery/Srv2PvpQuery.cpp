#include "Protocols/Srv2PvpQuery/Srv2PvpQuery.h"

#include "Core/Basics/Assert.h"
#include "Protocols/Srv2Pvp/Srv2Pvp.h"
#include "Services/InetMsg/InetMsgOut.h"

namespace {

constexpr const char* s_queryCommands[] = {nullptr,         "ListArenas",  "ListBrackets",
                                           "ListVaraModes", "ListMatches", "ListTournaments"};
constexpr uint32_t SRV2PVPQUERY_COMMANDS = sizeof(s_queryCommands) / sizeof(s_queryCommands[0]);

void PvpQueryEmptyRequest(CInetMsgOut* msg, uint32_t command, uint32_t datacenter) {
    Srv2PvpQueryMsgBegin(msg, command, datacenter);
    msg->EmptyElement("Request");
    msg->EndHead();
}

}  // namespace

const char* Srv2PvpQueryCommandName(uint32_t command) {
    return (command < SRV2PVPQUERY_COMMANDS && s_queryCommands[command]) ? s_queryCommands[command] : "Invalid";
}

void Srv2PvpQueryMsgBegin(CInetMsgOut* msg, uint32_t command, uint32_t datacenter) {
    ASSERT(msg);
    char protocol[64];
    Srv2PvpProtocolName(protocol, sizeof protocol, "PvpQuery", datacenter);
    msg->SetRequest(Srv2PvpQueryCommandName(command), protocol);
}

void Srv2PvpQueryRequestListArenas(CInetMsgOut* msg, uint32_t datacenter) {
    PvpQueryEmptyRequest(msg, SRV2PVPQUERY_COMMAND_LIST_ARENAS, datacenter);
}

void Srv2PvpQueryRequestListVaraModes(CInetMsgOut* msg, uint32_t datacenter) {
    PvpQueryEmptyRequest(msg, SRV2PVPQUERY_COMMAND_LIST_VARA_MODES, datacenter);
}
