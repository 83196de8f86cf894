#pragma once
// The squad context's requests to the game server (module 49, channel 0).
// Each goes out only while the account may use squads (account
// configuration flag 32; the marks and the squad id also need flag 33) and
// a game connection exists; each answers whether it was sent.
//   322 the squad flag, 323 a subgroup's lock, 324 a member's flag, 325 a
//   member's two values,
//   326 a squad id, 327 a mark at a position, 328 a mark on an agent.

#include <cstdint>

#include "Core/Basics/StrGuid.h"

constexpr uint32_t SQUAD_MSG_MODULE = 49;

struct SquadVec4 {
    float x, y, z;
    uint32_t w;
};

bool SquadSendFlag(uint32_t value);                                    // 322
bool SquadSendSubgroupLock(uint32_t subgroup, bool locked);            // 323
bool SquadSendMemberFlag(const Guid& member, uint32_t flag);           // 324
// Both values travel as 16 bits: the caller keeps them within 0..65535.
bool SquadSendMemberValues(const Guid& member, uint32_t a, int32_t b);  // 325
bool SquadSendId(uint32_t id);                                         // 326
bool SquadSendPositionMark(const SquadVec4& position, uint32_t value);  // 327
bool SquadSendAgentMark(uint32_t agentId, uint32_t value);             // 328

// The server's markers, handed to the calling thread's squad context while
// the account may use squads and their marks; a slot of 8 or more is dropped.
//   963 a location marker {value, slot, position}
//   964 an agent marker {value, slot, agent id}
//   965 every marker {value, 8 agent ids, 8 positions}
#pragma pack(push, 1)
struct SquadMsgSrv963 {
    uint16_t msgId;
    uint32_t value;
    uint16_t slot;
    SquadVec4 location;
};
struct SquadMsgSrv964 {
    uint16_t msgId;
    uint32_t value;
    uint16_t slot;
    uint32_t agentId;
};
struct SquadMsgSrv965_agent {
    uint32_t agentId;
};
struct SquadMsgSrv965 {
    uint16_t msgId;
    uint32_t value;
    const SquadMsgSrv965_agent* agents;
    const SquadVec4* locations;
};
#pragma pack(pop)

void SquadMsgStartup();
