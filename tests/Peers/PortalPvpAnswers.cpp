/*
 * Registers fixed XML answers for one region's PvP services. PortalPeerPvpPath makes each key, so
 * the region changes only the paths and not the bodies, and a call for a second region adds its
 * answers beside the first's. Request bodies are not looked at.
 */
#include "tests/Peers/PortalPvpAnswers.h"

std::string PortalPeerPvpPath(const char* service, const char* command, uint32_t region) {
    const std::string protocol =
        region == 63 ? std::string(service) : "Vara.vl2cn." + std::string(service) + "." + std::to_string(region);
    return protocol + "/" + command;
}

void PortalPeerAnswerPvp(CPortalPeer* portal, uint32_t region) {
    // Two lambdas, each called on the spot, make one arena element apiece, and the results are
    // joined. The first queue has every field used here; the second has only a team size, so a
    // client also meets an arena without map, timeouts or flags.
    const std::string queue = [](const char* id, const char* extra) {
        return std::string("<Arena id='") + id + "'><MapId>" + PORTAL_PVP_MAP +
               "</MapId><RatingType>Ranked</RatingType><TeamSize>5</TeamSize><MaxRoster>5</MaxRoster><MinPlayers>2</MinPlayers>"
               "<Timeout pending='45s' voting='20s'/><Flags><ReadyButton/>" + extra + "</Flags></Arena>";
    }(PORTAL_PVP_QUEUE_1, "<SeasonVara/>") + [](const char* id) {
        return std::string("<Arena id='") + id + "'><TeamSize>1</TeamSize></Arena>";
    }(PORTAL_PVP_QUEUE_2);
    portal->Answer(PortalPeerPvpPath("PvpQuery", "ListArenas", region), PORTAL_PEER_BODY, "<Reply>" + queue + "</Reply>");
    portal->Answer(PortalPeerPvpPath("PvpQuery", "ListVaraModes", region), PORTAL_PEER_BODY,
                   "<Reply><VaraMode mode='Conquest'><Rank min='1'/></VaraMode>"
                   "<VaraMode mode='Stronghold'><Rank min='20'/></VaraMode></Reply>");
    portal->Answer(PortalPeerPvpPath("Pvp", "ArenaQuery", region), PORTAL_PEER_BODY,
                   "<Reply><WaitAverage>95</WaitAverage><WaitMin>10</WaitMin><WaitMax>300</WaitMax></Reply>");
    portal->Answer(PortalPeerPvpPath("Pvp", "MatchQuery", region), PORTAL_PEER_BODY,
                   std::string("<Reply><Match><Id>") + PORTAL_PVP_MATCH +
                       "</Id><State>Playing</State><Duration>2m</Duration></Match></Reply>");
    portal->Answer(PortalPeerPvpPath("Pvp", "MatchVote", region), PORTAL_PEER_BODY, "<Reply/>");
    portal->Answer(PortalPeerPvpPath("PvpStat", "Query", region), PORTAL_PEER_BODY,
                   "<Reply><Aggregate><Wins>12</Wins><Losses>7</Losses><Desertions>1</Desertions></Aggregate>"
                   "<Rating><Type>Ranked</Type><Value>1480</Value><Deviation>60</Deviation></Rating>"
                   "<Season><SeasonId>7a000000-0000-4000-8000-0000000000c1</SeasonId><Aggregate><Wins>3</Wins>"
                   "</Aggregate></Season></Reply>");
}
