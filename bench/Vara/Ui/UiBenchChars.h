// The character world the UI benchmarks share in one program: the text,
// content, message and character contexts with the character messages, an
// agent world and an empty text source, started once, with player 1. Each
// benchmark makes its hero with an agent id and a player id of its own (a
// player owns one character for good) and makes that player and its hero
// the controlled ones when it starts (the benchmarks run in any order).
#pragma once

#include <cstdint>

namespace CharClient {
class CCharacter;
}

// Starts the world and its player (id 1) on the first call; every call makes
// the world's property context and text source current.
void UiBenchCharacterWorld();
// Makes the character of that agent its player's owned and controlled one
// and that player the controlled one; null when the character or its player
// does not exist or the player owns another.
CharClient::CCharacter* UiBenchControl(uint32_t agentId);
