#pragma once
// The objective and WvW messages the loopback game server sends once the
// player is in: a counter objective listed (835), half done (834), hidden
// (861) and removed (873); the WvW match's two values (1006), scores
// (1018), map values (1015), a chat line (1019), the teams' values (1013),
// a match whose blue world is the run account's home world (1021), and a
// choice offered (1020) and withdrawn (1008).

#include <string>

#include "tests/Peers/MsgPeer.h"

constexpr uint32_t GAME_PEER_OBJECTIVE = 4;

inline std::string GamePlayPeerObjectiveMessages() {
    constexpr uint32_t ID = GAME_PEER_OBJECTIVE;
    return MsgPeerWriter(835)
               .Packed(ID)
               .String(u"Bounty")
               .Packed(0)    // flags: counting up
               .Packed(10)   // target
               .Packed(0)    // start
               .Packed(0)
               .Packed(0)    // no leaderboard
               .Raw(std::string(16, '\0'))
               .Bytes() +
           MsgPeerWriter(834).Packed(ID).Packed(5).Bytes() + MsgPeerWriter(861).Packed(ID).Byte(1).Bytes() +
           MsgPeerWriter(873).Packed(ID).Bytes();
}

// The account's home world (VaraNetPeer.h's default) plays for blue.
inline std::string GamePlayPeerWvwMessages(uint32_t homeWorld = 2003) {
    return MsgPeerWriter(1006).Byte(1).Byte(0).Bytes() +
           MsgPeerWriter(1018).Dword(100).Dword(300).Dword(200).Bytes() +
           MsgPeerWriter(1015).Dword(1).Dword(2).Dword(3).Dword(4).Dword(5).Dword(6).Dword(7).Bytes() +
           MsgPeerWriter(1019).Byte(2).Bytes() + MsgPeerWriter(1013).Byte(0).Byte(1).Byte(0).Bytes() +
           MsgPeerWriter(1021).Dword(9).Dword(1001).Dword(homeWorld).Dword(2002).Bytes() +
           MsgPeerWriter(1020).Word(100).Word(3).Byte(2).Word(4).Word(5).Byte(1).Byte(133).Bytes() +
           MsgPeerWriter(1008).Bytes();
}
