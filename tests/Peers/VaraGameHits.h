#pragma once
// A hit the loopback game server shows on a character: agent event 36 (the
// combat event) of message 69, with its source agent, the skill (0: none),
// no stamps (shown at once), the two amounts and no extra.

#include <bit>
#include <cstdint>
#include <string>

#include "tests/Peers/MsgPeer.h"

constexpr uint8_t GAME_PEER_EVENT_COMBAT = 36;

inline std::string GamePlayPeerHit(uint16_t target, uint32_t tick, uint32_t source, uint32_t skill, uint32_t amount) {
    MsgPeerWriter writer(69);
    writer.Word(target).Dword(tick).Byte(0x10).Dword(0).Byte(22).Byte(GAME_PEER_EVENT_COMBAT);
    writer.Dword(source).Dword(skill).Byte(255).Byte(255).Dword(amount).Dword(0).Word(0).Byte(0);
    return writer.Bytes();
}

// The character's health changes by the delta (message 186: the health and
// decaying deltas, a value, the kind, the skill and the source agent).
inline std::string GamePlayPeerHealthChange(uint16_t target, float delta, uint32_t source) {
    return MsgPeerWriter(186)
        .Packed(target)
        .Dword(std::bit_cast<uint32_t>(delta))
        .Dword(0)
        .Word(0)
        .Byte(0)
        .Packed(0)
        .Packed(source)
        .Bytes();
}

// A buff of the skill applied to the agent by the source (message 536: the
// agent, the source, the skill, the buff's id, its duration, no input byte,
// active), and one taken off again (539).
inline std::string GamePlayPeerBuff(uint32_t agent, uint32_t source, uint32_t skill, uint32_t buffId,
                                    uint32_t durationMs) {
    return MsgPeerWriter(536).Packed(agent).Packed(source).Packed(skill).Packed(buffId).Packed(durationMs).Byte(0).Byte(1).Bytes();
}
inline std::string GamePlayPeerBuffRemoved(uint32_t agent, uint32_t buffId) {
    return MsgPeerWriter(539).Packed(agent).Packed(0).Packed(buffId).Bytes();
}

// The character's break bar (message 133): its value (1 whole, 0 broken),
// kind 0 and the state word (0 intact, 2 broken).
inline std::string GamePlayPeerBreakBar(uint32_t agent, float value, uint32_t state) {
    return MsgPeerWriter(133).Packed(agent).Dword(std::bit_cast<uint32_t>(value)).Byte(0).Packed(state).Bytes();
}
