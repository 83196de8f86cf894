#pragma once
// The conversation steps of vl2-charplay: the conversation context in play
// with a listener that prints ("conversation:" lines) what an NPC
// conversation window would show: a conversation starting and ending, its
// page with the NPC's line, options and countdown, option updates and the
// selection; and the player's choice and the window's activation.

#include <cstdint>
#include <string>
#include <vector>

// Before the client context starts: the conversation context's slot.
void CharPlayConversationStartup();
// A conversation step; false when the name is not one (*ok: whether it held).
bool CharPlayConversationCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// On the client context, before the world leaves: the listener goes.
void CharPlayConversationStop();
