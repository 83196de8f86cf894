#pragma once
// The game server's announcement of one player character of each of the
// nine professions, as its world messages carry them: the player, the
// character's finalization and ownership, its core stats with the
// profession, its health and its profession mechanic with values that give
// each display something to show (pips and bars part filled, the
// Stormcaller's first attunement, the Reckoner's two legends and its
// energy, the Ranger's kennel). The agents themselves are the agent
// layer's; the caller makes them first (player characters keyed by their
// player, 3 << 28 | player id).

#include <cstdint>
#include <string>

struct GamePeerProfessionCharacter {
    uint32_t profession;  // 1 to 9
    uint32_t playerId;
    uint32_t agentId;
    const char16_t* name;
};

constexpr uint32_t GAME_PEER_PROFESSIONS = 9;
// The nine, by profession: players 11 to 19, agents 61 to 69.
const GamePeerProfessionCharacter& GamePlayPeerProfessionCharacter(uint32_t profession);

// The messages announcing the character, its skill bar (452, 453) and the
// skill its player knows for the mechanic's palette (448; 0 for none); the
// controlled one also gets its player's control (320).
std::string GamePlayPeerProfessionMessages(const GamePeerProfessionCharacter& character, bool controlled,
                                           uint32_t knownSkill);

// The mechanic's own updates, as the server sends them in play.
std::string GamePlayPeerMechanicCounter(uint32_t agentId, uint32_t maximum, uint32_t value);  // 340
std::string GamePlayPeerMechanicState(uint32_t agentId, uint32_t state);                      // 360
// The Reckoner's legend swap (358): the swap's cooldown and the legends in
// their new order.
std::string GamePlayPeerLegendSwap(uint32_t agentId, uint32_t cooldownMs, uint8_t first, uint8_t second);
// The kennel's active pet (244): a land slot and the pet's agent, or slot 4
// and no agent for none.
std::string GamePlayPeerActivePet(uint32_t agentId, uint8_t slot, uint32_t petAgent);
