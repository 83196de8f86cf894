#pragma once
// The agent messages as module 1 of the game-server channel: definitions
// of the server's messages this client handles, each with the handler that
// hands the message to the agent world's checked readers, and of the
// client's reports.

#include <cstdint>

struct MsgFieldDef;

constexpr uint32_t AGENT_MSG_MODULE = 1;

// Registers the module (once per process, before a game connection opens
// the channel).
void AgentMsgChannelStartup();

// How many server messages the module has taken from game connections (the
// process's count, for tools that wait for one).
uint32_t AgentMsgChannelGetReceived();

// The definition of a server message or of a client report of the module;
// null for other ids.
MsgFieldDef* AgentMsgServerDef(uint32_t msgId);
MsgFieldDef* AgentMsgClientDef(uint32_t msgId);
