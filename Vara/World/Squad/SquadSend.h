#pragma once
// The squad context's requests to the game server (module 49, channel 0).
// Each goes out only while the account may use squads (account
// configuration flag 32; the marks and the squad id also need flag 33) and
// a game connection exists; each answers whether it was sent.
//   322 the squad flag, 324 a member's flag, 325 a member's two values,
//   326 a squad id, 327 a mark at a position, 328 a mark on an agent.

#include <cstdint>

#include "Core/Basics/StrGuid.h"

constexpr uint32_t SQUAD_MSG_MODULE = 49;

struct SquadVec4 {
    float x, y, z;
    uint32_t w;
};

bool SquadSendFlag(uint32_t value);                                    // 322
bool SquadSendMemberFlag(const Guid& member, uint32_t flag);           // 324
// Both values travel as 16 bits: the caller keeps them within 0..65535.
bool SquadSendMemberValues(const Guid& member, uint32_t a, int32_t b);  // 325
bool SquadSendId(uint32_t id);                                         // 326
bool SquadSendPositionMark(const SquadVec4& position, uint32_t value);  // 327
bool SquadSendAgentMark(uint32_t agentId, uint32_t value);             // 328

void SquadMsgStartup();
