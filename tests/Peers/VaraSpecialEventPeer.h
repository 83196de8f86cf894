#pragma once
// The seven special-event messages (956-962) the loopback game server sends
// once the player is in: event 7 added, its list, directive value and entry,
// its text, ready, and removed.

#include <string>

#include "tests/Peers/MsgPeer.h"

inline std::string GamePlayPeerSpecialEventMessages() {
    constexpr uint32_t EVENT = 7;
    return MsgPeerWriter(959).Packed(EVENT).Byte(1).Packed(100).Packed(9).Bytes() +
           MsgPeerWriter(956).Packed(EVENT).Byte(2).Packed(5).Packed(6).Bytes() +
           MsgPeerWriter(957).Packed(EVENT).Packed(40).Bytes() +
           MsgPeerWriter(958).Packed(EVENT).Byte(2).Byte(9).Bytes() +
           MsgPeerWriter(961).Packed(EVENT).String(u"Harvest").Bytes() + MsgPeerWriter(960).Packed(EVENT).Bytes() +
           MsgPeerWriter(962).Packed(EVENT).Bytes();
}
