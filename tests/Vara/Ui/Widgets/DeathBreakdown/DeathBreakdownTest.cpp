// The death breakdown's lines over scripted hits: runs by skill and
// attacker, the top five, attacker columns, counted entries, and server
// numbers past what the rounding used to allow (the damage is rounded over
// the whole unsigned range and the sums saturate).

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "Vara/Ui/Widgets/DeathBreakdown/DeathBreakdownSkillEntry.h"

namespace DeathBreakdownTests {
namespace {

using namespace Ui::DeathBreakdown;

// Skills are told apart by their record's address.
const char SKILLS[8] = "ABCDEFG";
const void* Skill(char name) { return &SKILLS[name - 'A']; }
char Name(const void* skill) { return static_cast<char>('A' + (static_cast<const char*>(skill) - SKILLS)); }

Hit H(char skill, int source, float damage, uint32_t count = 1) {
    return Hit{skill ? Skill(skill) : nullptr, source, count, damage};
}

// "A/1 x2 30": skill, source (when shown), hits and damage.
std::vector<std::string> Show(uint32_t type, const std::vector<Hit>& hits, uint32_t rank = 0) {
    TArray<SkillRecord> lines;
    Lines(type, hits.data(), uint32_t(hits.size()), rank, &lines);
    std::vector<std::string> out;
    for (const SkillRecord& line : lines) {
        std::string text(1, Name(line.skillDef));
        if (type == DISPLAY_HIT_SEQUENCE || type == DISPLAY_ATTACKERS)
            text += "/" + std::to_string(line.sourceIndex);
        text += " x" + std::to_string(line.hits) + " " + std::to_string(DamageShown(line.damage));
        out.push_back(text);
    }
    return out;
}
using Lines_ = std::vector<std::string>;

TEST(DeathBreakdownLines, AnEmptyLogOrHitsWithoutSkillsShowNothing) {
    for (const std::vector<Hit>& hits : {std::vector<Hit>{}, std::vector<Hit>{H(0, 1, 50), H(0, 2, 70)}}) {
        for (uint32_t type : {0u, 1u, 3u})
            EXPECT_TRUE(Show(type, hits).empty()) << type;
        for (uint32_t rank = 0; rank < DEATH_BREAKDOWN_ATTACKER_COLUMNS; ++rank)
            EXPECT_TRUE(Show(DISPLAY_ATTACKERS, hits, rank).empty()) << rank;
    }
}

// A, B, A of one attacker: three runs in order; by skill A's two hits
// summed, first when its total is larger. A hit without a skill ends a run.
TEST(DeathBreakdownLines, RunsOfOneAttackerInOrderAndBySkill) {
    const std::vector<Hit> hits{H('A', 1, 10), H('A', 1, 15), H('B', 1, 20), H('A', 1, 30)};
    EXPECT_EQ(Show(DISPLAY_HIT_SEQUENCE, hits), (Lines_{"A/1 x2 25", "B/1 x1 20", "A/1 x1 30"}));
    EXPECT_EQ(Show(DISPLAY_TOP_SKILLS, hits), (Lines_{"A x3 55", "B x1 20"}));
    const std::vector<Hit> broken{H('A', 1, 10), H(0, 1, 5), H('A', 1, 10)};
    EXPECT_EQ(Show(DISPLAY_HIT_SEQUENCE, broken), (Lines_{"A/1 x1 10", "A/1 x1 10"}));
    // A different skill's total larger: it comes first.
    const std::vector<Hit> big{H('A', 1, 10), H('B', 1, 200), H('A', 1, 10)};
    EXPECT_EQ(Show(DISPLAY_TOP_SKILLS, big), (Lines_{"B x1 200", "A x2 20"}));
}

// One skill from two attackers in a row: two runs of its own, one line by
// skill, and a column for each attacker ordered by their totals.
TEST(DeathBreakdownLines, OneSkillOfTwoAttackersAndTheColumnsByTotal) {
    const std::vector<Hit> hits{H('A', 1, 10), H('A', 2, 40), H('B', 2, 5)};
    EXPECT_EQ(Show(DISPLAY_HIT_SEQUENCE, hits), (Lines_{"A/1 x1 10", "A/2 x1 40", "B/2 x1 5"}));
    EXPECT_EQ(Show(DISPLAY_TOP_SKILLS, hits), (Lines_{"A x2 50", "B x1 5"}));
    EXPECT_EQ(Show(DISPLAY_ATTACKERS, hits, 0), (Lines_{"A/2 x1 40", "B/2 x1 5"}));
    EXPECT_EQ(Show(DISPLAY_ATTACKERS, hits, 1), (Lines_{"A/1 x1 10"}));
    // Only two attackers: the third column stays empty.
    EXPECT_TRUE(Show(DISPLAY_ATTACKERS, hits, 2).empty());
}

// Seven skills: the five with the most damage, in every summed type.
TEST(DeathBreakdownLines, SevenSkillsShowTheFiveStrongest) {
    std::vector<Hit> hits;
    for (int i = 0; i < 7; ++i)
        hits.push_back(H(char('A' + i), 1, float(10 * (i + 1))));
    const Lines_ want{"G x1 70", "F x1 60", "E x1 50", "D x1 40", "C x1 30"};
    EXPECT_EQ(Show(DISPLAY_TOP_SKILLS, hits), want);
    EXPECT_EQ(Show(DISPLAY_TOP_SKILL_TOTALS, hits), want);
    EXPECT_EQ(Show(DISPLAY_ATTACKERS, hits).size(), 5u);
    EXPECT_EQ(Show(DISPLAY_HIT_SEQUENCE, hits).size(), 7u);
}

// Counted entries add their own hit counts, not one each.
TEST(DeathBreakdownLines, TotalsCountEachEntrysHits) {
    const std::vector<Hit> hits{H('A', 1, 30, 4), H('B', 2, 5, 2), H('A', 2, 10, 3)};
    EXPECT_EQ(Show(DISPLAY_TOP_SKILL_TOTALS, hits), (Lines_{"A x7 40", "B x2 5"}));
    // By runs, one a hit.
    EXPECT_EQ(Show(DISPLAY_TOP_SKILLS, hits), (Lines_{"A x2 40", "B x1 5"}));
}

// The server's hits can be larger than the 4 194 303 the rounding once
// allowed: shown as they are, and their sums stop at the largest values.
TEST(DeathBreakdownLines, LargeHitsRoundWideAndSumsSaturate) {
    EXPECT_EQ(DamageShown(5000000.0f), 5000000u);
    EXPECT_EQ(DamageShown(4194303.6f), 4194304u);
    EXPECT_EQ(DamageShown(1e12f), UINT32_MAX);
    EXPECT_EQ(DamageShown(-3.0f), 0u);
    EXPECT_EQ(DamageShown(std::nanf("")), 0u);
    EXPECT_EQ(AddHits(UINT32_MAX - 1, 5), UINT32_MAX);
    EXPECT_EQ(AddDamage(FLT_MAX, FLT_MAX), FLT_MAX);
    const std::vector<Hit> hits{H('A', 1, 3e38f, UINT32_MAX), H('A', 1, 3e38f, 2)};
    EXPECT_EQ(Show(DISPLAY_TOP_SKILL_TOTALS, hits), (Lines_{"A x" + std::to_string(UINT32_MAX) + " " +
                                                           std::to_string(UINT32_MAX)}));
}

}  // namespace
}  // namespace DeathBreakdownTests
