#pragma once
// Requests of the platform's PvP service (arenas, matches, rosters): the
// protocol name, the command names and the writers the client sends.

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"

#include <cstdint>

class CInetMsgOut;

constexpr uint32_t SRV2PVP_COMMAND_MATCH_VOTE = 13;
constexpr uint32_t SRV2PVP_COMMAND_MATCH_QUERY = 14;
constexpr uint32_t SRV2PVP_COMMAND_ARENA_QUERY = 25;
constexpr uint32_t SRV2PVP_COMMANDS = 47;  // ids 1 to 46

// "Invalid" for an id without a name.
const char* Srv2PvpCommandName(uint32_t command);
// "Pvp" for datacenter 63, else "Vara.vl2cn.Pvp.<dc>"; the datacenter is 1 to 63.
void Srv2PvpMsgBegin(CInetMsgOut* msg, uint32_t command, uint32_t datacenter);
// Each writes the target "t" ("$" and the object's GUID), the body and finishes.
void Srv2PvpRequestArenaQuery(CInetMsgOut* msg, const Guid& arenaId, uint32_t datacenter);
void Srv2PvpRequestMatchQuery(CInetMsgOut* msg, const Guid& matchId, uint32_t datacenter);
void Srv2PvpRequestMatchVote(CInetMsgOut* msg, const Guid& matchId, const Guid& mapId, uint32_t datacenter);

// The protocol text of a service for a datacenter: the bare service name for
// datacenter 63, else "Vara.vl2cn.<service>.<dc>".
void Srv2PvpProtocolName(char* buffer, unsigned chars, const char* service, uint32_t datacenter);
