#pragma once
// The effect messages of the game connection (module 17, channel 0): the
// server stops a tracked effect (575), starts an effect at a point of a map
// section, optionally on an agent and tracked (576), and tells of an effect
// between two agents (577). Each handler checks what the server sent and
// hands it to the calling thread's effect context.

#include <cstdint>

#include "Vara/World/Frame/WldMsg.h"

namespace EffectClient {

constexpr uint32_t EFFECT_MSG_MODULE = 17;
constexpr uint16_t EFFECT_MSG_STOP = 575;
constexpr uint16_t EFFECT_MSG_CREATE = 576;
constexpr uint16_t EFFECT_MSG_AGENTS = 577;

#pragma pack(push, 1)
struct EfxMsgSrv575 {
    uint16_t msgId;
    uint32_t trackedId;
    uint8_t kill;
};
struct EfxMsgSrv576 {
    uint16_t msgId;
    uint32_t defId;
    uint8_t flags;  // bit 0: the second list of selecting compounds
    uint16_t sourceAgentId;
    uint32_t durationMs;  // 0xFFFFFFFF: none given; 0: the record's own
    uint32_t trackedId;
    const uint32_t* headingBits;  // optional
    const uint32_t* angleBits;    // optional, three
    uint32_t positionBits[3];
    uint32_t sectionId;
};
struct EfxMsgSrv577 {
    uint16_t msgId;
    uint32_t defId;
    uint16_t firstAgentId;
    uint16_t secondAgentId;
};
#pragma pack(pop)

// What message 576 asks for, after its checks.
struct EfxMsgCreate {
    uint32_t defId = 0;
    uint8_t flags = 0;
    uint32_t sourceAgentId = 0;
    int32_t durationMs = 0;
    uint32_t trackedId = 0;
    bool hasHeading = false;
    float heading = 0.0f;
    bool hasAngles = false;
    float angles[3] = {};
    float position[3] = {};
    uint32_t sectionId = 0;
};

// Registers the module on the game channel (after the message service's
// start-up, before the game connection opens).
void EfxMsgStartup();

// The handlers' work on the context (tests and tools call them directly).
void EfxMsgStop(uint32_t trackedId, bool kill);
// False when the message was dropped (unknown record, bad floats or section).
bool EfxMsgCreateEffect(const EfxMsgCreate& create);

}  // namespace EffectClient
