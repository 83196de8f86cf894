// Reading a statistics reply into its records: the program's reader and
// records against a pugixml parse that walks the same elements and converts
// the same fields. Each Vl/Peer pair gets its ratio printed after the run.

#include "Protocols/Srv2PvpStat/Srv2PvpStat.h"

#include "Services/Pvp/PvpUtil.h"
#include "Services/RapidXml/XParser.h"
#include "Services/StsInetError/StsInetError.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Guid36(unsigned n) {
    char text[40];
    std::snprintf(text, sizeof text, "%08X-0000-0000-0000-%012X", n + 1, n);
    return text;
}

// 40 seasons with ladders and professions, 200 games and 50 history entries.
const std::string& Reply() {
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
        for (const char* p : professions)
            text += std::string("<Profession><Type>") + p + "</Type><Aggregate><Wins>1</Wins></Aggregate>"
                    "<Rating><Type>Ranked</Type><Value>1500</Value><Deviation>40</Deviation>"
                    "<Volatility>0.06</Volatility></Rating></Profession>";
        text += "<Aggregate><Wins>9</Wins><Buys>1</Buys></Aggregate></Season>";
    }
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

struct Records {
    PvpStatAggregate aggregate;
    PvpStatDishonor dishonor;
    PvpStatSeasons seasons;
    PvpStatVaraList games;
    PvpStatDishonorHistoryList history;
};

struct Startup {
    Startup() {
        StsInetErrorStartup();
        PvpStartup();
    }
};

void ReadOwn(benchmark::State& state) {
    static Startup startup;
    const std::string& text = Reply();
    std::vector<char> copy(text.size() + 1);
    XParser parser;
    for (auto _ : state) {
        std::memcpy(copy.data(), text.c_str(), copy.size());
        const IXmlNode* root = parser.ClearAndParse(copy.data());
        Records r;
        const bool ok = r.aggregate.Read(root) && r.dishonor.Read(root) && r.seasons.Read(root) &&
                        PvpStatVaraReadList(&r.games, root) && PvpStatDishonorHistoryReadList(&r.history, root);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}

// ---- The same reading over pugixml ----

uint32_t U32(pugi::xml_node node, const char* name) {
    return uint32_t(std::strtoul(node.child_value(name), nullptr, 10));
}

uint32_t Token(const char* text, const char* const* names, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        if (!strcasecmp(text, names[i]))
            return i + 1;
    }
    return 0;
}

constexpr const char* s_professions[] = {"Guardian", "Warrior",     "Engineer",    "Ranger",  "Thief",
                                         "Stormcaller", "Illusionist", "Necromancer", "Reckoner"};
constexpr const char* s_results[] = {"Victory", "Defeat", "Buy", "Forfeit", "Desertion"};

void PugiAggregate(PvpStatAggregate* a, pugi::xml_node node) {
    pugi::xml_node e = node.child("Aggregate");
    if (!e)
        e = node;
    a->Buys = U32(e, "Buys");
    a->Desertions = U32(e, "Desertions");
    a->Forfeits = U32(e, "Forfeits");
    a->Losses = U32(e, "Losses");
    a->Wins = U32(e, "Wins");
    a->Timestamp = std::strtoull(e.child_value("Timestamp"), nullptr, 10);
}

void PugiLadder(PvpStatLadder* l, pugi::xml_node e) {
    l->Type = strcasecmp(e.child_value("Type"), "Competitive") ? 0 : 1;
    l->Points = int32_t(std::strtol(e.child_value("Points"), nullptr, 10));
    l->Elo = e.child("Elo") ? U32(e, "Elo") : 1337;
    l->EloDecay = U32(e, "EloDecay");
    l->EloDecayTime = std::strtoull(e.child_value("EloDecayTime"), nullptr, 10);
    l->ConsecutiveWins = U32(e, "ConsecutiveWins");
    l->ConsecutiveLosses = U32(e, "ConsecutiveLosses");
    PugiAggregate(&l->Aggregate, e);
}

bool PugiRead(Records* r, pugi::xml_node root) {
    PugiAggregate(&r->aggregate, root);
    pugi::xml_node d = root.child("Dishonor");
    r->dishonor.Stacks = U32(d, "Stacks");
    PvpDurationParse64(&r->dishonor.DishonorDuration, d.child_value("DishonorDuration"), 0);
    PvpDurationParse64(&r->dishonor.TimeoutDuration, d.child_value("TimeoutDuration"), 0);
    r->dishonor.Timestamp = std::strtoull(d.child_value("Timestamp"), nullptr, 10);
    for (pugi::xml_node s : root.children("Season")) {
        PvpStatSeason season;
        season.Date = std::strtoull(s.child_value("Date"), nullptr, 10);
        for (pugi::xml_node l : s.children("Ladder"))
            PugiLadder(&season.Ladders.New(), l);
        if (!GuidFromStr(s.child_value("SeasonId"), &season.SeasonId))
            return false;
        for (pugi::xml_node p : s.children("Profession")) {
            PvpStatProfession& profession = season.Professions.New();
            profession.Type = Token(p.child_value("Type"), s_professions, 9);
            if (!profession.Type)
                return false;
            PugiAggregate(&profession.Aggregate, p);
            for (pugi::xml_node rt : p.children("Rating")) {
                PvpStatRating& rating = profession.Ratings.New();
                rating.Type = strcasecmp(rt.child_value("Type"), "Ranked") ? 0 : 2;
                rating.Value = U32(rt, "Value");
                rating.Deviation = U32(rt, "Deviation");
                rating.Volatility = std::strtod(rt.child_value("Volatility"), nullptr);
                PugiAggregate(&rating.Aggregate, rt);
            }
            for (pugi::xml_node l : p.children("Ladder"))
                PugiLadder(&profession.Ladders.New(), l);
        }
        PugiAggregate(&season.Aggregate, s);
        const Guid id = season.SeasonId;
        r->seasons.seasons.Add(id, static_cast<PvpStatSeason&&>(season));
    }
    for (pugi::xml_node g : root.children("Vara")) {
        PvpStatVara& game = r->games.New();
        if (!GuidFromStr(g.child_value("VaraId"), &game.VaraId))
            return false;
        const char* map = g.child_value("MapId");
        if (*map && !GuidFromStr(map, &game.MapId))
            return false;
        const char* season = g.child_value("SeasonId");
        if (*season && !GuidFromStr(season, &game.SeasonId))
            return false;
        game.Result = Token(g.child_value("Result"), s_results, 5);
        game.Profession = Token(g.child_value("Profession"), s_professions, 9);
        PvpDurationParse(&game.Duration, g.child_value("Duration"), 0);
        game.Date = std::strtoull(g.child_value("Date"), nullptr, 10);
        game.Ladder = int32_t(std::strtol(g.child_value("Ladder"), nullptr, 10));
        game.LadderType = strcasecmp(g.child_value("LadderType"), "Competitive") ? 0 : 1;
        game.Prediction = std::strtod(g.child_value("Prediction"), nullptr);
        game.Rating = int32_t(std::strtol(g.child_value("Rating"), nullptr, 10));
        game.RatingType = strcasecmp(g.child_value("RatingType"), "Ranked") ? 0 : 2;
        game.TeamColor = strcasecmp(g.child_value("TeamColor"), "red") ? 0 : 1;
        pugi::xml_node points = g.child("PointBreakdown");
        game.PointBreakdown.ComeBackBonus = U32(points, "ComeBackBonus");
        game.PointBreakdown.Points = U32(points, "Points");
        game.PointBreakdown.WinStreakBonus = U32(points, "WinStreakBonus");
        pugi::xml_node scores = g.child("Scores");
        game.Scores.Red = U32(scores, "Red");
        game.Scores.Blue = U32(scores, "Blue");
        game.Scores.MaxScore = U32(scores, "MaxScore");
    }
    for (pugi::xml_node h : root.children("DishonorHistory")) {
        PvpStatDishonorHistory& entry = r->history.New();
        GuidFromStr(h.child_value("MatchId"), &entry.MatchId);
        entry.Reason = strcasecmp(h.child_value("Reason"), "AFK") ? 0 : 6;
        entry.Stacks = U32(h, "Stacks");
        PvpDurationParse64(&entry.DishonorDuration, h.child_value("DishonorDuration"), 0);
        PvpDurationParse64(&entry.TimeoutDuration, h.child_value("TimeoutDuration"), 0);
        entry.Timestamp = std::strtoull(h.child_value("Timestamp"), nullptr, 10);
    }
    return true;
}

void ReadPugixml(benchmark::State& state) {
    static Startup startup;
    const std::string& text = Reply();
    std::vector<char> copy(text.size() + 1);
    for (auto _ : state) {
        std::memcpy(copy.data(), text.c_str(), copy.size());
        pugi::xml_document doc;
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
        Records r;
        const bool ok = r.aggregate.Read(root) && r.dishonor.Read(root) && r.seasons.Read(root) &&
                        PvpStatVaraReadList(&r.games, root) && PvpStatDishonorHistoryReadList(&r.history, root);
        benchmark::DoNotOptimize(ok);
    }
}

void RecordsPugixml(benchmark::State& state) {
    static Startup startup;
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
