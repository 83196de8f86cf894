#pragma once
// The movement steps of vl2-charplay: scripted keys drive the movement
// context of the controlled character on a clock of the script's own, and
// the orders it gives go to the game peer as the agent layer's client
// behaviour messages (18); a rebind ends with the account preferences
// uploaded to the login peer (message 12) carrying the 'inpt' chunk.

#include <cstdint>
#include <string>
#include <vector>

class CLoginPeer;

// Before the first property context: the movement slot and the
// preference registrations.
void CharPlayMoveStartup();
// After the world message modules: the behaviour message on the game
// channel, and the login peer a rebind uploads to.
void CharPlayMoveMessages(CLoginPeer* login);
// A movement step; false when the name is not one (*ok: whether it held).
bool CharPlayMoveCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// On the client context, before the model empties.
void CharPlayMoveStop();
