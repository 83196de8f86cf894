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
