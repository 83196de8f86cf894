// Arbitrary text as a PvP reply: the game, game mode, arena and match readers
// take whatever parses as XML and stop cleanly on what they reject.

#include "Services/Pvp/PvpMatch.h"
#include "Services/Pvp/PvpUtil.h"
#include "Services/Pvp/PvpVara.h"
#include "Services/RapidXml/XParser.h"
#include "Services/StsInetError/StsInetError.h"
#include "fuzz/FuzzSeeds.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Seeds: a record of each kind.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        const std::string g = "01234567-89AB-CDEF-0123-456789ABCDEF";
        seeds.Add(FuzzText("<Vara><Player><PortalId>" + g + "</PortalId><TeamColor>blue</TeamColor></Player>"
                           "<Spectators/><MapId>" + g + "</MapId><TimeLimit>15m</TimeLimit></Vara>"));
        seeds.Add(FuzzText("<Q><VaraMode mode='Conquest'><Rank min='3'/></VaraMode></Q>"));
        seeds.Add(FuzzText("<Arena id='" + g + "'><MapId>" + g + "</MapId><Flags><Spectators/></Flags>"
                           "<Timeout ready='5s'/></Arena>"));
        seeds.Add(FuzzText("<Match><Id>" + g + "</Id><Vara><MapId>" + g + "</MapId></Vara><Team><Player>"
                           "<Name>A</Name></Player></Team></Match>"));
    });
    StsInetErrorStartup();
    PvpStartup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    XParser parser;
    const IXmlNode* root = parser.Parse(text.data());
    if (!root)
        return 0;
    PvpVara game;
    game.Read(root);
    PvpVaraMode mode;
    mode.Read(root);
    Arena arena;
    arena.Read(root);
    PvpMatch match;
    match.Read(root);
    return 0;
}
