#pragma once
// The party and squad messages of the portal model to the game server
// (306 to 314) and the game server's answer to them (886), on the game
// connection's channel 0.

#include <cstdint>

namespace PortalClient {
class IPlSquadMessages;
}

// Ids of the messages.
constexpr uint16_t PL_SQUAD_MSG_STATUS = 306;
constexpr uint16_t PL_SQUAD_MSG_TEXT_SQUAD = 314;
constexpr uint16_t PL_SQUAD_MSG_REPLY = 886;

// Registers the messages on the game channel: after NetVaraClientStartup and
// before a game connection opens the channel; once per registration of the
// channel.
void PlSquadMsgStartup();
// The senders over the game connection (false without one, or when a text
// does not pack).
PortalClient::IPlSquadMessages* PlSquadMsgSender();
