#pragma once
// The platform's PvP service as the loopback portal offers it for one
// region: two queues (arenas) with their maps, two game modes, the wait
// times of any queue (the same for each), a match in its Playing state,
// the match vote's plain answer and the player's statistics (wins,
// losses, a rating and one season). Paths follow the region's protocol
// names ("Vara.vl2cn.PvpQuery.<region>/ListArenas", ...).

#include <cstdint>
#include <string>

#include "tests/Peers/PortalPeer.h"

// The ids of the two queues and of the first queue's map.
constexpr char PORTAL_PVP_QUEUE_1[] = "7a000000-0000-4000-8000-000000000001";
constexpr char PORTAL_PVP_QUEUE_2[] = "7a000000-0000-4000-8000-000000000002";
constexpr char PORTAL_PVP_MAP[] = "7a000000-0000-4000-8000-0000000000a1";
// The match that every match query finds.
constexpr char PORTAL_PVP_MATCH[] = "7a000000-0000-4000-8000-0000000000d1";

void PortalPeerAnswerPvp(CPortalPeer* portal, uint32_t region);
// The path of a command of one of the PvP services ("Pvp", "PvpQuery", "PvpStat").
std::string PortalPeerPvpPath(const char* service, const char* command, uint32_t region);
