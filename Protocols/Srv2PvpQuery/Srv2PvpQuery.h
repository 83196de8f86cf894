#pragma once
// Requests of the platform's PvP query service: lists of arenas and game modes.

#include <cstdint>

class CInetMsgOut;

constexpr uint32_t SRV2PVPQUERY_COMMAND_LIST_ARENAS = 1;
constexpr uint32_t SRV2PVPQUERY_COMMAND_LIST_VARA_MODES = 3;

// "Invalid" for an id without a name.
const char* Srv2PvpQueryCommandName(uint32_t command);
// "PvpQuery" for datacenter 63, else "Vara.vl2cn.PvpQuery.<dc>"; the datacenter is 1 to 63.
void Srv2PvpQueryMsgBegin(CInetMsgOut* msg, uint32_t command, uint32_t datacenter);
// An empty "Request" body, no target; the message is finished.
void Srv2PvpQueryRequestListArenas(CInetMsgOut* msg, uint32_t datacenter);
void Srv2PvpQueryRequestListVaraModes(CInetMsgOut* msg, uint32_t datacenter);
