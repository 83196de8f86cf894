// Reading a statistics reply into its records: the program's reader and
// records against a pugixml parse that walks the same elements and converts
// the same fields. Each Vl/Peer pair gets its ratio printed after the run.

#include "Protocols/Srv2PvpStat/Srv2PvpStat.h"

#include "Services/Pvp/PvpUtil.h"
#include "Services/RapidXml/XParser.h"
#include "Services/StsInetError/StsInetError.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include "bench/Protocols/Srv2PvpStat/PvpStatPugi.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds the 36 characters of a GUID from one number: Guid36(5) gives
// 00000006-0000-0000-0000-000000000005. The first group holds n + 1, so it is not zero even for n
// = 0. With the terminator the text takes 37 of the 40 bytes.
std::string Guid36(unsigned n) {
    char text[40];
    std::snprintf(text, sizeof text, "%08X-0000-0000-0000-%012X", n + 1, n);
    return text;
}

// 40 seasons with ladders and professions, 200 games and 50 history entries.
const std::string& Reply() {
    // The text is built on the first call and returned by reference afterwards, so building it
    // costs a later call nothing and both sides read identical bytes.
    static std::string text;
    if (!text.empty())
        return text;
    text = "<Reply><Aggregate><Wins>50</Wins><Losses>20</Losses></Aggregate>"
           "<Dishonor><Stacks>2</Stacks><DishonorDuration>40m</DishonorDuration></Dishonor>";
    const char* professions[] = {"Guardian", "Warrior", "Thief", "Ranger"};
    for (unsigned s = 0; s < 40; ++s) {
        text += "<Season><SeasonId>" + Guid36(s) + "</SeasonId><Date>130706293530000000</Date>"
                "<Ladder><Type>Competitive</Type><Points>" + std::to_string(s * 3) + "</Points><Elo>1400</Elo>"
                "<Aggregate><Wins>3</Wins><Losses>4</Losses></Aggregate></Ladder>";
        // Four professions in each of 40 seasons make 160 profession records, each with a nested
        // aggregate and rating.
        for (const char* p : professions)
            text += std::string("<Profession><Type>") + p + "</Type><Aggregate><Wins>1</Wins></Aggregate>"
                    "<Rating><Type>Ranked</Type><Value>1500</Value><Deviation>40</Deviation>"
                    "<Volatility>0.06</Volatility></Rating></Profession>";
        text += "<Aggregate><Wins>9</Wins><Buys>1</Buys></Aggregate></Season>";
    }
    // Game ids start at 1000 to stay apart from the season ids, which are made from 0 to 39. All
    // games share one map id.
    for (unsigned g = 0; g < 200; ++g)
        text += "<Vara><VaraId>" + Guid36(1000 + g) + "</VaraId><MapId>" + Guid36(5) +
                "</MapId><Result>Victory</Result><Profession>Thief</Profession><Duration>12m</Duration>"
                "<PointBreakdown><Points>8</Points></PointBreakdown><Scores><Red>500</Red><Blue>320</Blue></Scores>"
                "</Vara>";
    for (unsigned h = 0; h < 50; ++h)
        text += "<DishonorHistory><MatchId>" + Guid36(h) + "</MatchId><Reason>AFK</Reason><Stacks>1</Stacks>"
                "</DishonorHistory>";
    text += "</Reply>";
    return text;
}

using Records = PvpStatPugiRecords;
using PvpStatPugi::PugiRead;

// Each benchmark function keeps its own static instance, so the constructor runs on that
// function's first call and not again when the library calls it with another iteration count.
struct Startup {
    Startup() {
        StsInetErrorStartup();
        PvpStartup();
    }
};

void ReadOwn(benchmark::State& state) {
    static Startup startup;
    const std::string& text = Reply();
    // One byte more than the text, because the copy below takes the terminator along with it.
    std::vector<char> copy(text.size() + 1);
    XParser parser;
    for (auto _ : state) {
        // The parser is handed a writable buffer, so every pass starts from a fresh copy of the
        // reply. The pugixml side makes the same copy inside its timed loop, which keeps the two
        // comparable.
        std::memcpy(copy.data(), text.c_str(), copy.size());
        const IXmlNode* root = parser.ClearAndParse(copy.data());
        Records r;
        // The chain stops at the first read that returns false, so a pass covers all five groups
        // of records only while each read succeeds.
        const bool ok = r.aggregate.Read(root) && r.dishonor.Read(root) && r.seasons.Read(root) &&
                        PvpStatVaraReadList(&r.games, root) && PvpStatDishonorHistoryReadList(&r.history, root);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}

void ReadPugixml(benchmark::State& state) {
    static Startup startup;
    const std::string& text = Reply();
    std::vector<char> copy(text.size() + 1);
    for (auto _ : state) {
        std::memcpy(copy.data(), text.c_str(), copy.size());
        pugi::xml_document doc;
        // pugixml parses in place and its nodes point into this buffer, so the buffer has to
        // outlive the document. The length leaves out the terminator.
        doc.load_buffer_inplace(copy.data(), text.size());
        Records r;
        benchmark::DoNotOptimize(PugiRead(&r, doc.document_element()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}

// The records alone, from a document parsed once: the parsers' share apart.
void RecordsOwn(benchmark::State& state) {
    static Startup startup;
    std::string text = Reply();
    XParser parser;
    const IXmlNode* root = parser.Parse(text.data());
    for (auto _ : state) {
        // The records are made anew in each pass, so none carries over entries from the last one.
        // Their construction and destruction are part of the time, as in the peer's loop.
        Records r;
        const bool ok = r.aggregate.Read(root) && r.dishonor.Read(root) && r.seasons.Read(root) &&
                        PvpStatVaraReadList(&r.games, root) && PvpStatDishonorHistoryReadList(&r.history, root);
        benchmark::DoNotOptimize(ok);
    }
}

void RecordsPugixml(benchmark::State& state) {
    static Startup startup;
    // A private copy, since the in-place parse writes to it and the cached reply must stay whole
    // for the other benchmarks. It is declared before the document and so is destroyed after it.
    std::string text = Reply();
    pugi::xml_document doc;
    doc.load_buffer_inplace(text.data(), text.size());
    for (auto _ : state) {
        Records r;
        benchmark::DoNotOptimize(PugiRead(&r, doc.document_element()));
    }
}

}  // namespace

BENCHMARK(RecordsOwn)->Name("PvpStat/RecordsOnly/Vl");
BENCHMARK(RecordsPugixml)->Name("PvpStat/RecordsOnly/Peer");
BENCHMARK(ReadOwn)->Name("PvpStat/ReadReply/Vl");
BENCHMARK(ReadPugixml)->Name("PvpStat/ReadReply/Peer");
