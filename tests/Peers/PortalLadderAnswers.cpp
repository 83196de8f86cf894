/*
 * Builds the ladder reply as XML text and registers that builder as a responder, so the page limit
 * is read afresh from each query's body.
 */
#include "tests/Peers/PortalLadderAnswers.h"

#include <cstdlib>

std::string PortalPeerLadderBoard(const std::string& requestBody) {
    unsigned leaders = 3;
    const size_t limit = requestBody.find("<Limit>");
    if (limit != std::string::npos) {
        // The 7 skips "<Limit>" itself. A limit of 2 gives ranks 1 and 2 rated 1500 and 1400; text
        // without digits reads as 0 and gives a window without leaders.
        const unsigned asked = static_cast<unsigned>(std::strtoul(requestBody.c_str() + limit + 7, nullptr, 10));
        // Taking the smaller value keeps the loop inside the three-entry arrays.
        leaders = asked < leaders ? asked : leaders;
    }
    std::string body = std::string("<Reply><Window><Id>") + PORTAL_LADDER_WINDOW + "</Id><Session>1</Session>";
    for (unsigned i = 0; i < leaders; ++i)
        body += std::string("<Leader><Key>Group:") + PORTAL_LADDER_GUILDS[i] + "</Key><Name>" +
                PORTAL_LADDER_GUILD_NAMES[i] + "</Name><Entry><Rank>" + std::to_string(i + 1) +
                "</Rank><Ratings><Rating><Integer>" + std::to_string(1500 - 100 * i) +
                "</Integer></Rating></Ratings></Entry></Leader>";
    return body + "</Window></Reply>";
}

void PortalPeerAnswerLadder(CPortalPeer* portal) {
    portal->Respond("Ladder/GetBoardInfo", [](const std::string& requestBody) {
        PortalPeerReply reply;
        reply.body = PortalPeerLadderBoard(requestBody);
        return reply;
    });
}
