// Ladder places against a literal walk of the divisions and tiers, point by
// point, over ladders with repeatable divisions, empty tiers and divisions.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Vara/Char/Cli/CharCliLadder.h"

namespace {

// A ladder built from tier points per division.
struct TestLadder {
    struct Division {
        uint32_t flags;
        std::vector<uint32_t> tiers;
    };
    // Division d's tiers get Guid{key, d + 1, 0}, its own Guid is {key, 0, d + 1} and the ladder's
    // is {key, 0, 0}. Tiers of one division share a Guid, so a test has to tell them apart by
    // address.
    explicit TestLadder(uint32_t key, const std::vector<Division>& shape) {
        for (const Division& d : shape) {
            tiers.emplace_back();
            for (uint32_t points : d.tiers)
                tiers.back().push_back({Guid{key, static_cast<uint16_t>(tiers.size()), 0, {}}, points});
        }
        // A second loop, because the definitions point into the tier vectors and a later push_back
        // could move their elements. The same holds for def, which is set once divisions is full.
        // A copied TestLadder would still point into the original.
        for (size_t i = 0; i < shape.size(); ++i)
            divisions.push_back({Guid{key, 0, static_cast<uint16_t>(i + 1), {}}, shape[i].flags, tiers[i].data(),
                                 static_cast<uint32_t>(tiers[i].size())});
        def = {Guid{key, 0, 0, {}}, divisions.data(), static_cast<uint32_t>(divisions.size())};
    }
    std::vector<std::vector<LadderTierDef>> tiers;
    std::vector<LadderDivisionDef> divisions;
    LadderDef def;
};

// The place the walk reaches, with repetitions taken off one total at a time.
struct Walked {
    int division = -1;  // -1: beyond every division
    int tierInLadder = -1;
    uint32_t tierNumber = 0, into = 0, repetitions = 0;
    // These also hold a value when the points lie beyond the last division: the division count,
    // that division's tier count and the points counted from its start.
    uint32_t progressDivision = 0, progressTier = 0, bestInto = 0;
};
// Expects best to be at least points, or the unsigned differences wrap.
Walked Walk(const TestLadder& l, uint32_t points, uint32_t best) {
    Walked w;
    uint32_t sum = 0;
    int ladderTier = 0;
    for (size_t d = 0; d < l.divisions.size(); ++d) {
        const LadderDivisionDef& div = l.divisions[d];
        uint32_t total = 0;
        for (uint32_t t = 0; t < div.tierCount; ++t)
            total += div.tiers[t].points;
        // sum is the start of division d here. The subtraction can't wrap, since the walk leaves a
        // division only with points at or above its end.
        uint32_t cur = points, reps = 0, into = points - sum;
        w.bestInto = best - sum;
        if (div.flags & LADDER_DIVISION_REPEATABLE) {
            // Needs a total above 0 to end. With a start of 35 and a total of 100, 246 points give
            // 211, then 111, then 11 after two repetitions. As into ends below total, the walk
            // always stops in a repeatable division.
            while (into >= total) {
                into -= total;
                ++reps;
            }
            cur = sum + into;
            // The best keeps its lead over the points but is capped at sum + into. For 246 points
            // and a best of 247 that is min(1 + 11, 35 + 11) = 12. A repeatable first division has
            // sum 0, so there the lead is lost.
            w.bestInto = std::min(best - points + into, sum + into);
        }
        w.into = into;
        // Tier numbers run on through the repetitions: two rounds of three tiers make the next
        // tier number 6.
        w.progressTier = div.tierCount * reps;
        for (uint32_t t = 0; t < div.tierCount; ++t, ++ladderTier) {
            sum += div.tiers[t].points;
            // A tier's end belongs to the next tier, and a tier of 0 points never holds a place.
            // With tiers 10, 20, 0, 5, 30 points land in the fourth, whose end is 35.
            if (cur < sum) {
                w.division = static_cast<int>(d);
                w.tierInLadder = ladderTier;
                w.tierNumber = w.progressTier;
                w.repetitions = reps;
                w.progressDivision = static_cast<uint32_t>(d);
                return w;
            }
            ++w.progressTier;
        }
        w.progressDivision = static_cast<uint32_t>(d + 1);
    }
    return w;
}

TEST(CharLadder, PlacesAgreeWithTheWalkAtEveryPointOfEachLadder) {
    const uint32_t R = LADDER_DIVISION_REPEATABLE;
    struct Case {
        const char* name;
        std::vector<TestLadder::Division> shape;
    } cases[] = {
        {"repeatable after plain", {{0, {10, 20, 0, 5}}, {R, {50, 30, 20}}, {0, {7}}}},
        {"plain with empty tiers and divisions", {{0, {0, 3, 3}}, {0, {}}, {1, {}}, {0, {1}}}},
        {"repeatable first, one point", {{R, {1}}, {0, {4}}}},
        {"no divisions", {}},
        {"exact tier ends", {{0, {1, 1, 1}}, {0, {2}}}},
    };
    // A new key per case keeps the Guids of the ladders apart.
    uint32_t key = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TestLadder ladder(key++, c.shape);
        // 400 points pass the end of each ladder without a repeatable division and go through
        // several rounds of the 100-point one.
        for (uint32_t points = 0; points < 400; ++points) {
            // The best leads by 0 to 6 points, so the cases of equal and of higher best both
            // occur.
            const uint32_t best = points + points % 7;
            const Walked w = Walk(ladder, points, best);
            // Start values other than 0 show an output that was left unwritten where the walk
            // expects 0.
            uint32_t into = 99, reps = 99, number = 99;
            const LadderDivisionDef* division = LadderFindDivision(&ladder.def, points, &into, &reps);
            const LadderTierDef* tier = LadderFindTier(&ladder.def, points, &number);
            ASSERT_EQ(division ? division - ladder.def.divisions : -1, w.division) << points;
            if (division) {
                ASSERT_EQ(into, w.into) << points;
                ASSERT_EQ(reps, w.repetitions) << points;
                ASSERT_NE(tier, nullptr) << points;
                uint32_t start = 0, ladderNumber = 0;
                ASSERT_TRUE(LadderIndexTier(LadderGetIndex(&ladder.def), tier, &start, &ladderNumber));
                ASSERT_EQ(static_cast<int>(ladderNumber), w.tierInLadder) << points;
                ASSERT_EQ(number, w.tierNumber) << points;
            } else {
                ASSERT_EQ(tier, nullptr) << points;
            }
            LadderProgress progress;
            LadderProgressInit(&progress, &ladder.def, points, best);
            // Without divisions the walk never sets into, so only the missing division is
            // compared, below.
            if (ladder.def.divisionCount) {
                ASSERT_EQ(progress.divisionIndex, w.progressDivision) << points;
                ASSERT_EQ(progress.tierIndex, w.progressTier) << points;
                ASSERT_EQ(progress.pointsInto, w.into) << points;
                ASSERT_EQ(progress.pointsBestInto, w.bestInto) << points;
                ASSERT_EQ(progress.repetitions, w.repetitions) << points;
            }
            // Beyond the last division divisionIndex equals the division count, and the lookup
            // must then give null as LadderFindDivision does.
            ASSERT_EQ(LadderProgressGetDivision(progress), division) << points;
        }
    }
    LadderIndexCacheClear();
}

TEST(CharLadder, ARepeatableDivisionCountsRepetitionsAndPlacesMoveBothWays) {
    // The plain division ends at 40 + 60 = 100, which is where the repeatable one starts. Its own
    // round is 30 + 70 = 100 points as well.
    const TestLadder ladder(7, {{0, {40, 60}}, {LADDER_DIVISION_REPEATABLE, {30, 70}}});
    // 250 points past the repeatable division's start of 100.
    LadderProgress progress;
    LadderProgressInitPoints(&progress, &ladder.def, 350);
    EXPECT_EQ(progress.divisionIndex, 1u);
    EXPECT_EQ(progress.repetitions, 2u);
    EXPECT_EQ(progress.pointsInto, 50u);
    // Two rounds of two tiers, then the second tier, because 50 is past the first tier's 30.
    EXPECT_EQ(progress.tierIndex, 2u * 2 + 1);
    const LadderIndex* index = LadderGetIndex(&ladder.def);
    EXPECT_EQ(LadderIndexDivisionStart(index, &ladder.divisions[1]), 100u);
    EXPECT_EQ(LadderIndexDivisionTotal(index, &ladder.divisions[1]), 100u);
    EXPECT_EQ(LadderPointsBefore(&ladder.def, &ladder.divisions[1]), 100u);
    EXPECT_EQ(LadderDivisionIndex(&ladder.def, &ladder.divisions[1]), 1);
    // A division outside the ladder: asking for its index is a plain -1, while asking the index
    // for its start gives 0 and logs one failure.
    const LadderDivisionDef stranger = {Guid{1, 2, 3, {}}, 0, nullptr, 0};
    EXPECT_EQ(LadderDivisionIndex(&ladder.def, &stranger), -1);
    const unsigned failures = DataCheckGetFailures();
    EXPECT_EQ(LadderIndexDivisionStart(index, &stranger), 0u);
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);

    const LadderProgress back = LadderProgressBefore(progress, 1000);  // more than the points
    EXPECT_EQ(back.points, 0u);
    EXPECT_EQ(back.pointsBest, 350u);
    EXPECT_EQ(back.divisionIndex, 0u);
    // Starts from 0 points with a best of 350.
    const LadderProgress on = LadderProgressAfter(back, 400);
    EXPECT_EQ(on.points, 400u);
    EXPECT_EQ(on.pointsBest, 400u);  // raised past the old best
    EXPECT_FALSE(LadderProgressEquals(on, progress));
    // Going back and then forward by 350 restores both points and best, so the two compare equal.
    EXPECT_TRUE(LadderProgressEquals(LadderProgressAfter(back, 350), progress));
    EXPECT_EQ(LadderProgressAfter(on, UINT32_MAX).points, UINT32_MAX);  // stops at the limit
    const LadderStanding standing = {360, 350, &ladder.def};
    LadderProgressInitFromRecord(&progress, &standing);
    EXPECT_EQ(progress.pointsBest, 360u);
    // Writes over the progress filled above, so the ladder must be reset to null.
    LadderProgressInitFromRecord(&progress, nullptr);
    EXPECT_EQ(progress.ladder, nullptr);
    EXPECT_EQ(LadderProgressGetDivision(progress), nullptr);
    LadderIndexCacheClear();
}

TEST(CharLadder, LaddersThatCannotBePlacedAreRefusedWithALogLine) {
    struct Case {
        const char* name;
        std::vector<TestLadder::Division> shape;
    } cases[] = {
        {"repeatable division of no points", {{0, {5}}, {LADDER_DIVISION_REPEATABLE, {0, 0}}}},
        {"points past 32 bits", {{0, {0xFFFFFFF0u}}, {0, {0x20}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TestLadder ladder(9, c.shape);
        const unsigned failures = DataCheckGetFailures();
        EXPECT_EQ(LadderGetIndex(&ladder.def), nullptr);
        // 3 points would fall in the first division of both ladders, yet nothing is found: one bad
        // division refuses the whole ladder.
        EXPECT_EQ(LadderFindDivision(&ladder.def, 3, nullptr, nullptr), nullptr);
        EXPECT_EQ(LadderFindTier(&ladder.def, 3, nullptr), nullptr);
        LadderProgress progress;
        LadderProgressInitPoints(&progress, &ladder.def, 30);
        EXPECT_EQ(progress.divisionIndex, 0u);
        // At least one, since several calls above may each log the refusal.
        EXPECT_GE(DataCheckGetFailures(), failures + 1);
        // Both cases use key 9 and so equal Guids; clearing keeps an entry of the first from
        // serving the second.
        LadderIndexCacheClear();
    }
    EXPECT_EQ(LadderFlagTextId(4, false), 0u);
    EXPECT_EQ(LadderFlagTextId(8, true), 688899u);
    EXPECT_EQ(LadderFlagTextId(3, true), 0u);
}

}  // namespace
