#pragma once
// The portal's ladder service as the loopback account service offers it: a
// board query ("Ladder/GetBoardInfo") is answered with one window of three
// guilds ranked 1 to 3, or with as many as a page chunk asks for when that is
// fewer. The client packs the answer under the board it asked for.

#include <string>

#include "tests/Peers/PortalPeer.h"

// The window's id and the three guilds' ids and names, ranked in this order.
constexpr char PORTAL_LADDER_WINDOW[] = "1add0000-0000-4000-8000-000000000001";
constexpr char PORTAL_LADDER_GUILDS[3][40] = {"1add0000-0000-4000-8000-0000000000a1",
                                              "1add0000-0000-4000-8000-0000000000a2",
                                              "1add0000-0000-4000-8000-0000000000a3"};
constexpr const char* PORTAL_LADDER_GUILD_NAMES[3] = {"Night Watch", "Ember Court", "Low Tide"};

// The answer's body for a query's body (its page limit, when it has one).
std::string PortalPeerLadderBoard(const std::string& requestBody);
void PortalPeerAnswerLadder(CPortalPeer* portal);
