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

// The definition of a server message or of a client report of the module;
// null for other ids.
MsgFieldDef* AgentMsgServerDef(uint32_t msgId);
MsgFieldDef* AgentMsgClientDef(uint32_t msgId);
