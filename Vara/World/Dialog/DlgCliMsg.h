#pragma once
// The NPC dialog messages of the game connection (module 15):
//   557 the server flags,
//   558 a dialog start (speakers, dialog id, held, scope, line choices, player),
//   559 a dialog stop,
//   560 stop the dialogs spoken near a position,
// and the client's 185, sent when a dialog completes.

#include <cstdint>

#include "Vara/World/Frame/WldMsg.h"

constexpr uint32_t DLG_MSG_MODULE = 15;
constexpr uint16_t DLG_MSG_ENDED = 185;

#pragma pack(push, 1)
struct DlgMsgSrv557 {
    uint16_t msgId;
    uint32_t flags;
};
struct DlgMsgSpeakerExtra {
    const char16_t* name;
    uint32_t fallback[3];  // float bits
};
struct DlgMsgSpeaker {
    uint16_t agentId;
    const DlgMsgSpeakerExtra* extra;
};
struct DlgMsgAssetKey {
    uint32_t keyId;
    uint64_t key;
};
struct DlgMsgAgents {
    uint16_t agentId;
    uint16_t secondAgentId;
};
struct DlgMsgChoice {
    uint8_t lineIndex;
    uint8_t speakerIndex;
    const DlgMsgAssetKey* key1;
    const DlgMsgAssetKey* key2;
    const DlgMsgAgents* agents;
};
struct DlgMsgSrv558 {
    uint16_t msgId;
    uint8_t speakerCount;
    const DlgMsgSpeaker* speakers;
    uint32_t uniqueId;
    uint8_t held;
    uint8_t scope;
    uint8_t choiceCount;
    const DlgMsgChoice* choices;
    uint16_t playerAgentId;
};
struct DlgMsgSrv559 {
    uint16_t msgId;
    uint32_t uniqueId;
};
struct DlgMsgSrv560 {
    uint16_t msgId;
    uint32_t position[4];  // float bits: x, y, z and a fourth word
    uint32_t radius;       // float bits
};
struct DlgMsgCli185 {
    uint16_t msgId;
    uint32_t uniqueId;
};
#pragma pack(pop)
static_assert(sizeof(DlgMsgSrv558) == 28 && sizeof(DlgMsgChoice) == 26 && sizeof(DlgMsgSrv560) == 22);

void DlgCliMsgStartup();
