// The HUD's own gauges: the health orb's pulse and colours, the endurance
// arc's segment news, its sector, the wide roundings of server numbers, the
// experience bar's animation over level steps with its flying gains, and
// the counters' digits and death-penalty pictures.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Vara/Ui/Widgets/AgentStatus/AsDeathPenalty.h"
#include "Vara/Ui/Widgets/AgentStatus/AsExperienceBar.h"
#include "Vara/Ui/Widgets/AgentStatus/AsSelfMeters.h"
#include "Vara/Ui/Widgets/Hud/HudRoot.h"

namespace HudSelfMetersTest {

using namespace Ui;
using namespace Ui::AgentStatus;

namespace {

TEST(AsSelfMetersPulse, StartsAtTheThresholdAndARunningPulseFinishesAtHalfSpeed) {
    // 0.68 pulses at half rate, 0.33 and below at full rate, 0.69 not at all.
    EXPECT_NEAR(AsPulseStep(0.68f, 0, 0.1f), 0.05f, 1e-6f);
    EXPECT_NEAR(AsPulseStep(0.2f, 0, 0.1f), 0.1f, 1e-6f);
    EXPECT_EQ(AsPulseStep(0.69f, 0, 0.1f), 0.0f);
    // A running pulse above the threshold goes on at half speed, then stops at 0.
    EXPECT_NEAR(AsPulseStep(0.69f, 0.5f, 0.2f), 0.6f, 1e-6f);
    EXPECT_EQ(AsPulseStep(0.69f, 0.95f, 0.2f), 0.0f);
    // Below, it wraps.
    EXPECT_NEAR(AsPulseStep(0.2f, 0.95f, 0.1f), 0.05f, 1e-5f);
}

TEST(AsSelfMetersPulse, TheEmptyPartIsClearAtPhaseZeroOpaqueAtHalfAndWhitensAsHealthFalls) {
    EXPECT_EQ(AsEmptyOrbColor(0.9f, 0) >> 24, 0u);
    EXPECT_EQ(AsEmptyOrbColor(0.9f, 0.5f), 0xFFA6A4A3u);
    EXPECT_EQ(AsEmptyOrbColor(0.2f, 0.5f), 0xFFFFFFFFu);
    const uint32_t between = AsEmptyOrbColor(0.5f, 0.5f);
    EXPECT_GT(between & 0xFF, 0xA3u);
    EXPECT_LT(between & 0xFF, 0xFFu);
}

TEST(AsSelfMetersSegments, ACrossingPlaysOnceAndReachingFullPlaysOnce) {
    const struct {
        float last, now;
        uint32_t sounds;
        bool flash;
    } cases[] = {
        {0.3f, 0.7f, 1, true},   // the 0.5 crossing
        {0.3f, 1.0f, 1, true},   // only reaching full sounds
        {0.7f, 0.8f, 0, false},  // no boundary passed
        {0.6f, 0.4f, 0, false},  // falling
        {0.5f, 0.7f, 0, false},  // starting on the boundary
    };
    for (const auto& c : cases) {
        const AsSegmentNews news = AsSegmentStep(c.now, c.last, 2, 0.5f);
        EXPECT_EQ(news.sounds, c.sounds) << c.last << " -> " << c.now;
        EXPECT_EQ(news.flash, c.flash) << c.last << " -> " << c.now;
    }
}

// The server's segment share: a tiny one must not make a count past what
// a frame can draw and check (nor overflow the count).
TEST(AsSelfMetersArc, TheSegmentCountComesFromTheShareAndStaysBounded) {
    const struct {
        float fraction;
        uint32_t segments;
    } cases[] = {{0.25f, 4}, {0.5f, 2}, {1.0f, 1}, {2.0f, 0}, {0.0f, 0}, {-0.5f, 0},
                 {std::numeric_limits<float>::quiet_NaN(), 0}, {1e-30f, AS_MAX_SEGMENTS},
                 {std::numeric_limits<float>::denorm_min(), AS_MAX_SEGMENTS}};
    for (const auto& c : cases)
        EXPECT_EQ(AsSegmentCount(c.fraction), c.segments) << c.fraction;
}

TEST(AsSelfMetersArc, TheSectorIsTheUpperArcWithinTheRadius) {
    const Coord2f size{132, 132};
    EXPECT_TRUE(CAsSelfMetersEndurance::Hits(Coord2f{66, 120}, size));    // straight up
    EXPECT_FALSE(CAsSelfMetersEndurance::Hits(Coord2f{66, 10}, size));    // below the middle
    EXPECT_FALSE(CAsSelfMetersEndurance::Hits(Coord2f{130, 70}, size));   // right, under the arc's start
    EXPECT_FALSE(CAsSelfMetersEndurance::Hits(Coord2f{66, 140}, size));   // past the radius
}

TEST(AsSelfMetersNumbers, ServerNumbersRoundWithoutAnyLimit) {
    // Past 4 194 303 too: the server's health is no invariant of ours.
    EXPECT_EQ(AsRoundUpWide(5000000.5f), 5000001u);
    EXPECT_EQ(AsRoundUpWide(0.4f), 1u);
    EXPECT_EQ(AsRoundUpWide(0), 0u);
    EXPECT_EQ(AsRoundUpWide(-3), 0u);
    EXPECT_EQ(AsRoundUpWide(NAN), 0u);
    EXPECT_EQ(AsRoundUpWide(1e20f), 0xFFFFFFFFu);
    EXPECT_EQ(AsRoundWide(99.5f), 100u);
    EXPECT_EQ(AsRoundWide(8.0e9f), 0xFFFFFFFFu);
}

// ---- the experience bar's animation ----

// Steps of 100: step s is reached at 100 s.
uint32_t Hundreds(uint32_t step) { return step * 100; }

void Settle(AsGainAnimation* anim, uint32_t maximum) {
    for (int i = 0; i < 400 && anim->target != 0; ++i)
        anim->Advance(0.05f, maximum, Hundreds);
}

TEST(AsExperienceAnimation, AMultiLevelGainCarriesOverEachStep) {
    AsGainAnimation anim;
    anim.Reset(150, 10, Hundreds);
    EXPECT_EQ(anim.step, 2u);
    EXPECT_EQ(anim.limit, 200u);
    anim.AnimateTo(480, 10, Hundreds);
    uint32_t current = 0, pending = 0, total = 0;
    anim.Fraction(Hundreds, &current, &pending, &total);
    EXPECT_EQ(current, 50u);
    EXPECT_EQ(pending, 100u);  // the whole step: the gain goes on past it
    Settle(&anim, 10);
    EXPECT_EQ(anim.Shown(), 480u);
    EXPECT_EQ(anim.step, 5u);
    anim.Fraction(Hundreds, &current, &pending, &total);
    EXPECT_EQ(current, 80u);
    EXPECT_EQ(total, 100u);
}

TEST(AsExperienceAnimation, ADecreaseJumpsAndTheTopStepStaysFull) {
    AsGainAnimation anim;
    anim.Reset(450, 10, Hundreds);
    anim.AnimateTo(120, 10, Hundreds);
    EXPECT_EQ(anim.target, 0.0f);  // no slide backwards
    EXPECT_EQ(anim.Shown(), 120u);
    EXPECT_EQ(anim.step, 2u);
    // At the last step (past the maximum's threshold) a smaller amount keeps it full.
    AsGainAnimation top;
    top.Reset(1200, 10, Hundreds);
    EXPECT_EQ(top.step, 11u);
    top.AnimateTo(1100, 10, Hundreds);
    EXPECT_EQ(top.step, 11u);
    EXPECT_EQ(top.Shown(), 1200u);
}

// ---- counters ----

TEST(AsCounters, DigitsCarryLeadingZerosAndStopAtTheirBounds) {
    const struct {
        int64_t value;
        uint32_t count;
        uint32_t want[3];
    } cases[] = {
        {7, 2, {0, 7}}, {7, 3, {0, 0, 7}}, {999, 3, {9, 9, 9}}, {1500, 3, {9, 9, 9}},
        {-4, 3, {0, 0, 0}}, {123, 2, {9, 9}}, {0, 2, {0, 0}},
    };
    for (const auto& c : cases) {
        uint32_t digits[3] = {};
        AsCounterDigits(c.value, c.count, digits);
        for (uint32_t i = 0; i < c.count; ++i)
            EXPECT_EQ(digits[i], c.want[i]) << c.value << " digit " << i;
    }
}

TEST(AsCounters, DeathPenaltyLevelsPickTheirCell) {
    EXPECT_EQ(AsDeathPenaltyCell(false, 3), 0u);
    EXPECT_EQ(AsDeathPenaltyCell(true, 0), 0u);
    EXPECT_EQ(AsDeathPenaltyCell(true, 1), 0u);
    EXPECT_EQ(AsDeathPenaltyCell(true, 2), 1u);
    EXPECT_EQ(AsDeathPenaltyCell(true, 5), 2u);
}

TEST(HudRootProfessions, TheTableDecidesTheOrnamentModels) {
    const bool want[12] = {false, false, true, false, true, false, false, false, true, true, false, false};
    for (uint32_t p = 0; p < 12; ++p)
        EXPECT_EQ(HudProfessionHasModels(p), want[p]) << p;
}

}  // namespace
}  // namespace HudSelfMetersTest
