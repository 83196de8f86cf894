#pragma once
// The combat messages of the game connection (module 11, server only), each
// naming the combatant's agent first:
//   535 a buff becomes active,
//   536 a buff is applied (source agent, skill, buff id, duration, input
//       byte, active byte),
//   537 a buff's duration changes,
//   538 every buff of a skill goes,
//   539 one buff goes,
//   540 a group of entries joins the value list,
//   541 a group leaves it.
// A message whose agent has no combatant (no such agent, another agent
// type, a character or gadget without one), and a 536 whose skill the
// content lacks or that names no buff block, is dropped with a data-check
// line.

#include <cstdint>

#include "Vara/World/Frame/WldMsg.h"

constexpr uint32_t CMBT_MSG_MODULE = 11;
// The most entries one 540 carries.
constexpr uint32_t CMBT_MSG_VALUES_MAX = 255;

#pragma pack(push, 1)
struct CmbtMsgSrv535 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t buffId;
};
struct CmbtMsgSrv536 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t sourceAgentId;  // 0: none
    uint32_t skillId;
    uint32_t buffId;
    uint32_t durationMs;
    uint8_t inputByte;
    uint8_t active;
};
struct CmbtMsgSrv537 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t buffId;
    uint32_t durationMs;
};
struct CmbtMsgSrv538 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t sourceAgentId;  // not used
    uint32_t skillId;
};
struct CmbtMsgSrv539 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t sourceAgentId;  // not used
    uint32_t buffId;
};
struct CmbtMsgSrv540_entry {
    uint32_t key;  // compared as signed
    uint32_t valueBits;
};
struct CmbtMsgSrv540 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t group;
    uint8_t entriesCount;
    const CmbtMsgSrv540_entry* entries;
};
struct CmbtMsgSrv541 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t group;
};
#pragma pack(pop)
static_assert(sizeof(CmbtMsgSrv535) == 10 && sizeof(CmbtMsgSrv536) == 24 && sizeof(CmbtMsgSrv537) == 14 &&
              sizeof(CmbtMsgSrv538) == 14 && sizeof(CmbtMsgSrv539) == 14 && sizeof(CmbtMsgSrv540) == 19 &&
              sizeof(CmbtMsgSrv541) == 10);

// Registers the module on the game channel; after the message service's
// start-up and before the game connection opens.
void CmbtCliMsgStartup();
