#pragma once
// The PvP game steps of vl2-charplay: content with the game's teams,
// stats and records; the game as the server builds it ("pvp:" lines, one
// per change the client context tells) and the player's requests.

#include <cstdint>
#include <string>
#include <vector>

// Before the first property context.
void CharPlayPvpStartup();
// A step; false when the name is not one (*ok: whether it held).
bool CharPlayPvpCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// On the client context, before the model empties: the printer leaves.
void CharPlayPvpStop();
// Closes the content the PvP steps loaded: after the characters that may
// still look records up in it are gone.
void CharPlayPvpCloseContent();
