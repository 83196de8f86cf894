#pragma once
// The spoken-line message of the game connection (module 46, server only):
// 944 a line with its voice files and keys, speaker or position, coded text
// and speaker name, and its chatter parameters.

#include <cstdint>

#include "Vara/World/Frame/WldMsg.h"

constexpr uint32_t SCN_MSG_MODULE = 46;
constexpr unsigned SCN_MSG_TEXT_CHARS = 512;
constexpr unsigned SCN_MSG_NAME_CHARS = 128;

#pragma pack(push, 1)
struct ScnMsgSrv944 {
    uint16_t msgId;
    uint8_t kind;
    uint8_t flags;
    uint32_t voiceFile;
    uint32_t secondVoiceFile;
    uint64_t voiceKey;
    uint64_t secondVoiceKey;
    uint32_t duration;  // float bits
    uint32_t speaker;
    uint32_t position[4];  // float bits of a section point
    const char16_t* text;
    const char16_t* speakerName;
    uint32_t chatterLineType;
    uint8_t param2;
    uint32_t param3;
};
#pragma pack(pop)
static_assert(sizeof(ScnMsgSrv944) == 77);

void ScnCliMsgStartup();
