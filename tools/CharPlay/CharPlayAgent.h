#pragma once
// The agent steps of vl2-charplay: the agent messages of the game channel's
// module 1 reach the client's agent world, characters walk on flat ground
// behind a controller of the tool's own, the controlled character's local
// moves go back to the game server, and every step prints positions, the
// commands that started and ended and the delay estimate.

#include <cstdint>
#include <string>
#include <vector>

// Before the game connection opens its channel: the agent module.
void CharPlayAgentStartup();
// Whether the id is one of the module's server messages, and how many of
// them the client has taken so far.
bool CharPlayAgentIsMessage(uint32_t msgId);
uint32_t CharPlayAgentHandled();
// An agent step; false when the name is not one (*ok: whether it held).
bool CharPlayAgentCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// Before the model goes: the reports stop and the printer leaves.
void CharPlayAgentStop();
