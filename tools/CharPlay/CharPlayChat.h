#pragma once
// The chat steps of vl2-charplay: the chat context over the game
// connection and the portal model, which the real portal client and its
// glue feed from the loopback portal peer (the steps tell the player's
// portal user and answer the lookup of a name; the script's portal events
// tell the rest); every line a channel gains and every channel made or
// taken is printed as a "chat:" line, coded texts in their notation.
#include <cstdint>
#include <string>
#include <vector>

// Before the client context is made; the messages once the game channel stands.
void CharPlayChatStartup();
void CharPlayChatMessages();
// A chat step; false when the name is not one (*ok: whether it held).
bool CharPlayChatCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// On the client context, before the model empties.
void CharPlayChatStop();
