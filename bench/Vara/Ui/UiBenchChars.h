// The character world the UI benchmarks share in one program: the text,
// content, message and character contexts with the character messages, an
// agent world and an empty text source, started once, and the player every
// benchmark's own hero belongs to. Each benchmark makes its heroes with ids
// of its own and makes its hero the player's controlled character when it
// starts (the benchmarks run in any order).
#pragma once

#include <cstdint>

namespace CharClient {
class CCharacter;
}

// Starts the world and its player (id 1) on the first call; every call makes
// the world's property context and text source current.
void UiBenchCharacterWorld();
// Makes the character of that agent the shared player's owned and
// controlled one; null when it does not exist.
CharClient::CCharacter* UiBenchControl(uint32_t agentId);
