/*
 * Turns a parsed XML reply into the program's own statistics records. PugiRead walks the children
 * of the root in a fixed order, from the overall totals and dishonor through seasons and games to
 * the dishonor history, and fills one PvpStatPugiRecords. The small helpers convert numbers, names
 * and the blocks that recur at several levels, and they share nothing but constant name tables.
 * Missing elements need no checks on the way, because pugixml gives an empty node and an empty
 * string for them.
 */
#pragma once
// A statistics reply read over pugixml: the walk of the same elements and
// the same fields that the program's record readers convert, the peer of
// the benchmarks that read or convert statistics replies.

#include <pugixml.hpp>
#include <strings.h>

#include <cstdlib>

#include "Protocols/Srv2PvpStat/Srv2PvpStat.h"
#include "Services/Pvp/PvpUtil.h"

// PugiRead appends to the lists and clears nothing, so each reply needs a fresh set of records.
struct PvpStatPugiRecords {
    PvpStatAggregate aggregate;
    PvpStatDishonor dishonor;
    PvpStatSeasons seasons;
    PvpStatVaraList games;
    PvpStatDishonorHistoryList history;
};

namespace PvpStatPugi {

// A missing child reads as an empty string and so gives 0. Conversion stops at the first character
// that is not a digit: "12x" gives 12.
inline uint32_t U32(pugi::xml_node node, const char* name) {
    return uint32_t(std::strtoul(node.child_value(name), nullptr, 10));
}

// Returns the position plus one, ignoring case, so that 0 is free to mean an unknown or missing
// name.
inline uint32_t Token(const char* text, const char* const* names, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        if (!strcasecmp(text, names[i]))
            return i + 1;
    }
    return 0;
}

// The order is part of the result: Guardian is 1 and Reckoner 9. The callers pass the count 9 as a
// literal, which has to follow any change to the table.
inline constexpr const char* s_professions[] = {"Guardian", "Warrior",     "Engineer",    "Ranger",  "Thief",
                                         "Stormcaller", "Illusionist", "Necromancer", "Reckoner"};
inline constexpr const char* s_results[] = {"Victory", "Defeat", "Buy", "Forfeit", "Desertion"};

inline void PugiAggregate(PvpStatAggregate* a, pugi::xml_node node) {
    // The totals may sit in an Aggregate child or directly in the node; without the child, the
    // same fields are read from the node itself.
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

inline void PugiLadder(PvpStatLadder* l, pugi::xml_node e) {
    // strcasecmp gives 0 on a match, so the second value is the one for a match: Competitive gives
    // 1, any other or missing text 0. The similar lines below work the same way.
    l->Type = strcasecmp(e.child_value("Type"), "Competitive") ? 0 : 1;
    l->Points = int32_t(std::strtol(e.child_value("Points"), nullptr, 10));
    // Only a missing element gets 1337; an Elo element that is there but empty gives 0.
    l->Elo = e.child("Elo") ? U32(e, "Elo") : 1337;
    l->EloDecay = U32(e, "EloDecay");
    l->EloDecayTime = std::strtoull(e.child_value("EloDecayTime"), nullptr, 10);
    l->ConsecutiveWins = U32(e, "ConsecutiveWins");
    l->ConsecutiveLosses = U32(e, "ConsecutiveLosses");
    PugiAggregate(&l->Aggregate, e);
}

// Returns false at the first bad required id or unknown season profession. Records filled before
// that point stay in place, so the caller should use them only after true.
inline bool PugiRead(PvpStatPugiRecords* r, pugi::xml_node root) {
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
        // The season is still a local here, so one with a bad id is dropped whole and is not added
        // to the table.
        if (!GuidFromStr(s.child_value("SeasonId"), &season.SeasonId))
            return false;
        for (pugi::xml_node p : s.children("Profession")) {
            PvpStatProfession& profession = season.Professions.New();
            profession.Type = Token(p.child_value("Type"), s_professions, 9);
            // An unknown profession inside a season ends the read, while the one in a game below
            // is simply stored as 0.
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
        // The id is copied out first, so the key does not refer into the record that is being
        // moved from.
        const Guid id = season.SeasonId;
        r->seasons.seasons.Add(id, static_cast<PvpStatSeason&&>(season));
    }
    for (pugi::xml_node g : root.children("Vara")) {
        // The entry joins the list before its ids are checked, so after a false return the last
        // game can be partly filled.
        PvpStatVara& game = r->games.New();
        if (!GuidFromStr(g.child_value("VaraId"), &game.VaraId))
            return false;
        const char* map = g.child_value("MapId");
        // The map and season ids are optional: an empty one is skipped, but text that does not
        // parse as an id fails the read.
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
        // A missing block gives an empty node, and its three fields then read as 0. The scores
        // below behave alike.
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
        // The result is not tested, so unlike the ids above, a bad match id does not end the read.
        GuidFromStr(h.child_value("MatchId"), &entry.MatchId);
        // AFK is stored as 6, and every other reason as 0.
        entry.Reason = strcasecmp(h.child_value("Reason"), "AFK") ? 0 : 6;
        entry.Stacks = U32(h, "Stacks");
        PvpDurationParse64(&entry.DishonorDuration, h.child_value("DishonorDuration"), 0);
        PvpDurationParse64(&entry.TimeoutDuration, h.child_value("TimeoutDuration"), 0);
        entry.Timestamp = std::strtoull(h.child_value("Timestamp"), nullptr, 10);
    }
    return true;
}

}  // namespace PvpStatPugi
