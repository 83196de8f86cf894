// The nine professions' characters as the game server announces them.

#include "tests/Peers/VaraGameProfessions.h"

#include <bit>

#include "tests/Peers/MsgPeer.h"

namespace {

constexpr GamePeerProfessionCharacter CHARACTERS[GAME_PEER_PROFESSIONS] = {
    {1, 11, 61, u"Guardian"},    {2, 12, 62, u"Warrior"},     {3, 13, 63, u"Engineer"},
    {4, 14, 64, u"Ranger"},      {5, 15, 65, u"Thief"},       {6, 16, 66, u"Stormcaller"},
    {7, 17, 67, u"Illusionist"}, {8, 18, 68, u"Necromancer"}, {9, 19, 69, u"Reckoner"},
};

uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

// The mechanic's create message and its first values.
std::string Mechanic(const GamePeerProfessionCharacter& c) {
    switch (c.profession) {
    case 2:  // the Warrior's three bars, the first full, the second 40 %
        return MsgPeerWriter(338).Packed(c.agentId).Packed(30).Packed(14).Bytes();
    case 4:  // a kennel of mode 0 with no pet out
        return MsgPeerWriter(338).Packed(c.agentId).Packed(10).Packed(5).Bytes() +
               MsgPeerWriter(239).Packed(c.agentId).Byte(3).Byte(0).Byte(0).Bytes();
    case 5:  // three of five pips
        return MsgPeerWriter(338).Packed(c.agentId).Packed(5).Packed(3).Bytes();
    case 6:  // the elemental counter, attuned to the first element
        return MsgPeerWriter(341).Packed(c.agentId).Packed(10).Packed(4).Bytes() +
               MsgPeerWriter(360).Packed(c.agentId).Packed(1).Bytes();
    case 8:  // a quarter of the fill
        return MsgPeerWriter(338).Packed(c.agentId).Packed(20).Packed(5).Bytes();
    case 9:  // legends 11 and 12, the first channelled, 62 of 100 energy
             // spent at 2.4 a second
        return MsgPeerWriter(356).Packed(c.agentId).Byte(2).Byte(11).Byte(12).Bytes() +
               MsgPeerWriter(360).Packed(c.agentId).Packed(11).Bytes() +
               MsgPeerWriter(359).Packed(c.agentId).Dword(Bits(62)).Dword(Bits(100)).Dword(Bits(-2.4f)).Bytes();
    default:  // two of five
        return MsgPeerWriter(338).Packed(c.agentId).Packed(5).Packed(2).Bytes();
    }
}

}  // namespace

const GamePeerProfessionCharacter& GamePlayPeerProfessionCharacter(uint32_t profession) {
    return CHARACTERS[(profession >= 1 && profession <= GAME_PEER_PROFESSIONS ? profession : 1) - 1];
}

std::string GamePlayPeerProfessionMessages(const GamePeerProfessionCharacter& c, bool controlled, uint32_t knownSkill) {
    std::string guid(16, static_cast<char>(0xC0 + c.profession));
    std::string bytes = MsgPeerWriter(313).Packed(c.playerId).String(c.name).Raw(guid).Packed(70 + c.profession).Bytes();
    bytes += MsgPeerWriter(136).Packed(c.agentId).Bytes();
    bytes += MsgPeerWriter(319).Packed(c.playerId).Packed(c.agentId).Bytes();
    if (controlled)
        bytes += MsgPeerWriter(320).Packed(c.playerId).Packed(c.agentId).Bytes();
    // Core stats: a plain look, level 80, the profession.
    bytes += MsgPeerWriter(147)
                 .Packed(c.agentId)
                 .Raw(std::string(45, '\x01'))
                 .Byte(80)
                 .Byte(0)
                 .Byte(static_cast<uint8_t>(c.profession))
                 .Bytes();
    bytes += MsgPeerWriter(187)
                 .Packed(c.agentId)
                 .Byte(0)
                 .Dword(Bits(1000))
                 .Dword(Bits(1000))
                 .Dword(0)
                 .Dword(0)
                 .Dword(0)
                 .Dword(0)
                 .Dword(0)
                 .Bytes();
    // The mechanic before the bar, whose rebuild reads the mechanic's palette.
    bytes += Mechanic(c);
    bytes += MsgPeerWriter(452).Packed(c.agentId).Bytes() + MsgPeerWriter(453).Packed(c.agentId).Bytes();
    if (knownSkill)
        bytes += MsgPeerWriter(448).Packed(knownSkill).Byte(0).Packed(c.playerId).Bytes();
    return bytes;
}

std::string GamePlayPeerMechanicCounter(uint32_t agentId, uint32_t maximum, uint32_t value) {
    return MsgPeerWriter(340).Packed(agentId).Packed(maximum).Packed(value).Bytes();
}

std::string GamePlayPeerMechanicState(uint32_t agentId, uint32_t state) {
    return MsgPeerWriter(360).Packed(agentId).Packed(state).Bytes();
}

std::string GamePlayPeerLegendSwap(uint32_t agentId, uint32_t cooldownMs, uint8_t first, uint8_t second) {
    return MsgPeerWriter(358).Packed(agentId).Packed(cooldownMs).Byte(2).Byte(first).Byte(second).Bytes();
}

std::string GamePlayPeerActivePet(uint32_t agentId, uint8_t slot, uint32_t petAgent) {
    return MsgPeerWriter(244).Packed(agentId).Byte(slot).Packed(petAgent).Bytes();
}
