// The PvP service's statistics reply converted into its packed record, as
// the portal thread does before posting it: the program's XML parser and
// record readers against pugixml walking the same elements into the same
// records, each followed by the same packing.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "Services/Msg/MsgPack.h"
#include "Services/TempHeap/TempHeap.h"
#include "Services/Pvp/PvpUtil.h"
#include "Services/RapidXml/XParser.h"
#include "Services/StsInetError/StsInetError.h"
#include "Vara/World/PvpExternal/PexCliMsg.h"
#include "Vara/World/PvpExternal/PexContext.h"
#include "Vara/World/PvpExternal/PexService.h"
#include "bench/Protocols/Srv2PvpStat/PvpStatPugi.h"

namespace {

// Times one fixed reply going from XML text to a packed byte buffer by two routes. Reply() builds
// the text once, with elements for each of the five sections in MASK, and both benchmarks copy it
// afresh into a scratch buffer every round before parsing. ConvertOwn leaves the rest to
// PexSvcConvert, while ConvertPugixml fills records from the pugixml tree, converts them into a
// message on a temporary heap and packs that.
constexpr uint32_t MASK = PvpExternalClient::STATS_AGGREGATE | PvpExternalClient::STATS_DISHONOR | PvpExternalClient::STATS_HISTORY | PvpExternalClient::STATS_GAMES | PvpExternalClient::STATS_SEASON;

std::string Guid36(unsigned n) {
    char text[40];
    // The groups make 36 characters, 37 with the terminator, so 40 is enough. The n + 1 keeps n =
    // 0 from giving an all-zero id: it becomes 00000001-0000-0000-0000-000000000000.
    std::snprintf(text, sizeof text, "%08X-0000-0000-0000-%012X", n + 1, n);
    return text;
}

// 40 seasons with a ladder, 60 games and 50 history entries: within what
// one record carries, so that neither side cuts a list.
const std::string& Reply() {
    static std::string text;
    // The finished text is never empty, so only the first call builds it and both benchmarks read
    // the same bytes.
    if (!text.empty())
        return text;
    text = "<Reply><Aggregate><Wins>50</Wins><Losses>20</Losses></Aggregate>"
           "<Dishonor><Stacks>2</Stacks><DishonorDuration>40m</DishonorDuration></Dishonor>";
    for (unsigned s = 0; s < 40; ++s)
        text += "<Season><SeasonId>" + Guid36(s) + "</SeasonId><Date>130706293530000000</Date>"
                "<Ladder><Type>Competitive</Type><Points>" + std::to_string(s * 3) + "</Points><Elo>1400</Elo>"
                "<Aggregate><Wins>3</Wins><Losses>4</Losses></Aggregate></Ladder>"
                "<Aggregate><Wins>9</Wins><Buys>1</Buys></Aggregate></Season>";
    for (unsigned g = 0; g < 60; ++g)
        text += "<Vara><VaraId>" + Guid36(1000 + g) + "</VaraId><MapId>" + Guid36(5) +
                "</MapId><Result>Victory</Result><Profession>Thief</Profession><Duration>12m</Duration>"
                "<PointBreakdown><Points>8</Points></PointBreakdown></Vara>";
    for (unsigned h = 0; h < 50; ++h)
        text += "<DishonorHistory><MatchId>" + Guid36(h) + "</MatchId><Reason>AFK</Reason><Stacks>1</Stacks>"
                "</DishonorHistory>";
    text += "</Reply>";
    return text;
}

struct Startup {
    Startup() {
        StsInetErrorStartup();
        PvpStartup();
    }
};

void ConvertOwn(benchmark::State& state) {
    // The library may enter this function several times while it settles the iteration count;
    // being static, the startups run on the first entry only and stay out of the timed loop.
    static Startup startup;
    const std::string& text = Reply();
    std::vector<char> copy(text.size() + 1);
    XParser parser;
    PexSvcRequest request;
    request.code = PEX_SVC_STATS;
    request.mask = MASK;
    TArray<uint8_t> buffer;
    for (auto _ : state) {
        // copy.size() is one more than text.size(), so the terminator comes along; ClearAndParse
        // is given no length.
        std::memcpy(copy.data(), text.c_str(), copy.size());
        const IXmlNode* root = parser.ClearAndParse(copy.data());
        uint32_t bytes = 0;
        benchmark::DoNotOptimize(PexSvcConvert(request, root, StsErrorPacked{}, &buffer, &bytes));
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}

void ConvertPugixml(benchmark::State& state) {
    static Startup startup;
    const std::string& text = Reply();
    std::vector<char> copy(text.size() + 1);
    TArray<uint8_t> buffer;
    for (auto _ : state) {
        std::memcpy(copy.data(), text.c_str(), copy.size());
        pugi::xml_document doc;
        // pugixml parses in place, writing into copy and leaving the tree pointing at it, so each
        // round needs a fresh copy and copy has to outlive doc.
        doc.load_buffer_inplace(copy.data(), text.size());
        PvpStatPugiRecords r;
        PvpStatPugi::PugiRead(&r, doc.document_element());
        // The records msg points at are allocated here, so the heap must live until
        // MsgPackToBuffer has read the message.
        CTempHeap heap(CTempHeap::DEFAULT_BLOCK_SIZE);
        PexSvcMsg106 msg = {};
        msg.code = PEX_SVC_STATS;
        msg.mask = MASK;
        // The inner assignment stores the new zeroed record in msg and hands the same pointer to
        // ToMsg. The sizeof looks only at the type, so the still null pointer is not read.
        r.aggregate.ToMsg(msg.aggregate = static_cast<PvpStatAggregateMsg*>(heap.AllocZero(sizeof *msg.aggregate)),
                          &heap);
        r.dishonor.ToMsg(msg.dishonor = static_cast<PvpStatDishonorMsg*>(heap.AllocZero(sizeof *msg.dishonor)), &heap);
        msg.history = static_cast<PvpStatListMsg<PvpStatDishonorHistoryMsg>*>(heap.AllocZero(sizeof *msg.history));
        PvpStatDishonorHistoryToMsg(r.history, msg.history, &heap);
        msg.games = static_cast<PvpStatListMsg<PvpStatVaraMsg>*>(heap.AllocZero(sizeof *msg.games));
        PvpStatVaraListToMsg(r.games, msg.games, &heap);
        msg.seasons = static_cast<PvpStatListMsg<PvpStatSeasonMsg>*>(heap.AllocZero(sizeof *msg.seasons));
        r.seasons.ToMsg(msg.seasons, &heap);
        uint32_t bytes = 0;
        benchmark::DoNotOptimize(MsgPackToBuffer(&buffer, PexSvcMsgDef(PEX_SVC_STATS), sizeof msg, &msg, &bytes));
        benchmark::DoNotOptimize(bytes);
    }
    // Counts the XML bytes read, not the packed bytes written, so the two rates compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}

}  // namespace

BENCHMARK(ConvertOwn)->Name("PvpStatsReplyConversion/VsPugixml/Vl");
BENCHMARK(ConvertPugixml)->Name("PvpStatsReplyConversion/VsPugixml/Peer");
