// The PvP service's replies and the competitive-play message. The first
// byte picks the path:
//   0: a reply body (the rest, as XML) converted for the code the second
//      byte picks, with the stats mask of bytes 2 to 5; whatever converts
//      must unpack and reach the context;
//   1: the rest as a packed reply record, unpacked and delivered;
//   2: the rest as runs of 933 through the world dispatcher.
// After each input the queue list holds every queue once, each with at most
// 16 maps of each kind, and the held lists stay within what a record carries.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Services/Pvp/PvpUtil.h"
#include "Services/RapidXml/XParser.h"
#include "Vara/World/PvpExternal/PexContext.h"
#include "Vara/World/PvpExternal/PexService.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"

namespace {

WldFuzz::CFamily s_family;
constexpr uint16_t CODES[] = {PEX_SVC_QUEUES,       PEX_SVC_WAIT_TIMES,  PEX_SVC_MODES,
                              PEX_SVC_MATCH_SERVER, PEX_SVC_MATCH_START, PEX_SVC_STATS};

FuzzBytes Body(uint8_t code, uint32_t mask, const std::string& xml) {
    FuzzBytes bytes = {0, code, static_cast<uint8_t>(mask), static_cast<uint8_t>(mask >> 8), 0, 0};
    bytes.insert(bytes.end(), xml.begin(), xml.end());
    return bytes;
}

void MakeSeeds(CFuzzSeeds& seeds) {
    const std::string id = "7a000000-0000-4000-8000-000000000001";
    seeds.Add(Body(0, 0, "<Reply><Arena id='" + id + "'><MapId>" + id +
                             "</MapId><TeamSize>5</TeamSize><MaxGames>300</MaxGames><Flags><SeasonVara/></Flags>"
                             "<Timeout pending='45s'/></Arena><Arena id='" + id + "'/></Reply>"));
    seeds.Add(Body(1, 0, "<Reply><WaitAverage>95</WaitAverage><WaitMin>-4</WaitMin></Reply>"));
    seeds.Add(Body(2, 0, "<Reply><VaraMode mode='Conquest'><Rank min='3'/></VaraMode></Reply>"));
    seeds.Add(Body(4, 0, "<Reply><Match><Id>" + id + "</Id><State>Playing</State><Duration>2m</Duration></Match>"
                         "</Reply>"));
    seeds.Add(Body(5, 0x9FD,
                   "<Reply><Aggregate><Wins>5</Wins></Aggregate><Dishonor><Stacks>2</Stacks></Dishonor>"
                   "<DishonorConfig><Penalty><Reason>AFK</Reason><Stacks>1</Stacks></Penalty></DishonorConfig>"
                   "<Rating><Type>Ranked</Type><Value>1500</Value></Rating><Profession><Type>Thief</Type><Rating>"
                   "<Type>Ranked</Type></Rating></Profession><Ladder><Type>Competitive</Type></Ladder><Season>"
                   "<SeasonId>" + id + "</SeasonId></Season><Vara><VaraId>" + id + "</VaraId></Vara></Reply>"));
    seeds.Add(FuzzBytes{2, 0, 8, 1, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0});
}

void Check() {
    PvpExternalClient::CContext* pex = PvpExternalClientContext();
    if (!pex)
        std::abort();
    uint32_t cursor = 0;
    unsigned seen = 0;
    while (PvpExternalClient::PexTolm* tolm = pex->NextTolm(&cursor)) {
        if (pex->FindTolm(tolm->GetId()) != tolm || tolm->Info().maps.Count() > PEX_QUEUE_MAPS_MAX ||
            tolm->Info().uniqueMaps.Count() > PEX_QUEUE_MAPS_MAX)
            std::abort();
        ++seen;
    }
    if (seen != pex->TolmCount() || pex->GetStatsList3().Count() > PEX_STATS_LIST_MAX ||
        pex->GetRatings().Count() > PEX_STATS_SMALL_LIST_MAX)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WldFuzz::StartFamily(&s_family, 933, 933);
    PvpStartup();
    PvpRosterStartup();
    // No preferences in this process.
    PvpExternalClient::PexHooks hooks;
    hooks.prefs = [] { return static_cast<CPrefContext*>(nullptr); };
    PvpExternalClient::PexSetHooks(hooks);
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    switch (data[0] % 3) {
    case 0: {
        if (size < 6)
            return 0;
        PexSvcRequest request;
        request.code = CODES[data[1] % (sizeof CODES / sizeof *CODES)];
        std::memcpy(&request.mask, data + 2, sizeof request.mask);
        std::memcpy(&request.id, data + 2, size - 2 < sizeof request.id ? size - 2 : sizeof request.id);
        std::vector<char> text(data + 6, data + size);
        text.push_back('\0');
        XParser parser;
        const IXmlNode* body = parser.Parse(text.data());
        TArray<uint8_t> buffer;
        uint32_t bytes = 0;
        if (PexSvcConvert(request, body, StsErrorPacked{}, &buffer, &bytes) && !PexSvcDeliver(buffer.Data(), bytes))
            std::abort();
        break;
    }
    case 1: PexSvcDeliver(data + 1, static_cast<uint32_t>(size - 1)); break;
    default: WldFuzz::RunFamily(s_family, data + 1, size - 1); break;
    }
    Check();
    return 0;
}
