#pragma once
// The cinematic messages of the game connection (module 57):
//   521 play a cinematic definition for a star agent,
//   522 stop the cinematic of a definition,
//   523 play a dialogue scene from a start line,
// and the client's 174 (3 bytes), sent when a server-started cinematic
// ends: 1 when it was stopped before its scene finished, else 0.

#include <cstdint>

constexpr uint32_t CINEMATIC_MSG_MODULE = 57;

#pragma pack(push, 1)
struct CinMsgSrv521 {
    uint16_t msgId;
    uint32_t starAgentId;
    uint32_t definitionId;
};
struct CinMsgSrv522 {
    uint16_t msgId;
    uint32_t definitionId;
};
struct CinMsgSrv523 {
    uint16_t msgId;
    uint32_t starAgentId;
    uint32_t definitionId;
    uint8_t startLine;
};
struct CinMsgCli174 {
    uint16_t msgId;
    uint8_t skipped;
};
#pragma pack(pop)
static_assert(sizeof(CinMsgCli174) == 3);

void CinematicClientMsgStartup();
