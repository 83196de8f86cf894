// A drum kit's groove: hits that depend only on the tracks' seeds and the
// tick, fills of 8 to 12 ticks, the stop, and the click.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vara/Audio/AuGroove.h"

namespace {

// Keeps each hit as one text line, "tick cue percent", so that whole runs can be compared as
// vectors of strings. PlayCue is not told the time, so the loop that drives the player must set
// tick before each call of Tick; otherwise a hit is filed under an older tick.
class Hits final : public Au::IAuGrooveOutput {
public:
    void PlayCue(Token64 cue, float velocity) override {
        char name[32];
        Token64::ToString(name, sizeof name, cue);
        // Adding 0.5 before the cast rounds to the nearest percent instead of cutting off, so 1.0
        // reads 100.
        lines.push_back(std::to_string(tick) + " " + name + " " + std::to_string(static_cast<int>(velocity * 100.0f + 0.5f)));
    }
    uint32_t tick = 0;
    std::vector<std::string> lines;
};

Au::AuGrooveTrack Track(const char* cue, uint32_t seed, std::vector<uint8_t> chance) {
    Au::AuGrooveTrack track;
    track.cue = Token64(cue);
    track.seed = seed;
    for (uint8_t c : chance)
        track.chance.Add(c);
    return track;
}

Au::AuDrumDef Kit(uint32_t kickSeed) {
    Au::AuDrumDef kit;
    kit.id = 3;
    // The 100 at step 0 makes the kick certain at the start of each cycle of 8 ticks, and the
    // first test counts on it. Steps between 0 and 100 are left to the track's seed.
    kit.patterns[0].Add(Track("kick", kickSeed, {100, 0, 50, 0, 90, 0, 50, 20}));
    kit.patterns[0].Add(Track("hat", 77, {60, 60, 60, 60}));
    kit.patterns[1].Add(Track("snare", 5, {0, 0, 100, 0}));
    kit.fills[0].Add(Track("tom", 9, {80, 80, 80, 80}));
    kit.fills[1].Add(Track("crash", 11, {100}));
    kit.clickCue = Token64("click");
    return kit;
}

// Ticks from..to-1, the mode set before the first.
std::vector<std::string> Play(const Au::AuDrumDef& kit, uint32_t playerSeed, uint32_t from, uint32_t to,
                              uint32_t mode = 1) {
    Hits hits;
    // The player works through the addresses of the kit and the recorder, so both have to outlive
    // it.
    Au::CGroovePlayer groove(&kit, &hits, playerSeed);
    groove.SetMode(mode);
    for (uint32_t t = from; t < to; ++t) {
        hits.tick = t;
        groove.Tick(t);
    }
    return hits.lines;
}

TEST(AuGroove, HitsDependOnlyOnTheTracksSeedAndTheTick) {
    const Au::AuDrumDef kit = Kit(1234);
    const std::vector<std::string> run = Play(kit, 1, 0, 64);
    ASSERT_FALSE(run.empty());
    // Another player (another seed of his own), another run: the same hits.
    EXPECT_EQ(Play(kit, 99, 0, 64), run);
    // Started in the middle of a cycle: the same hits from there on.
    std::vector<std::string> tail;
    // std::stoi reads the leading tick and stops at the space. Tick 13 is step 5 of the second
    // cycle (13 - 8), so a player that counted its own ticks instead of using the number given
    // would fail here.
    for (const std::string& line : run)
        if (std::stoi(line) >= 13)
            tail.push_back(line);
    EXPECT_EQ(Play(kit, 5, 13, 64), tail);
    // Another seed of the track: other hits. The certain beats stay.
    const std::vector<std::string> other = Play(Kit(4321), 1, 0, 64);
    EXPECT_NE(other, run);
    for (const std::vector<std::string>* lines : {&run, &other})
        for (uint32_t cycle = 0; cycle < 8; ++cycle) {
            bool kick = false;
            // rfind with position 0 matches only at the line's start, so "8 kick " is not found
            // inside "48 kick 100".
            for (const std::string& line : *lines)
                kick = kick || line.rfind(std::to_string(cycle * 8) + " kick ", 0) == 0;
            EXPECT_TRUE(kick) << "cycle " << cycle;
        }
}

TEST(AuGroove, AFillLastsEightToTwelveTicksAndThePatternComesBackInStep) {
    const Au::AuDrumDef kit = Kit(1234);
    const std::vector<std::string> plain = Play(kit, 1, 0, 64);
    for (uint32_t seed = 0; seed < 40; ++seed) {
        Hits hits;
        Au::CGroovePlayer groove(&kit, &hits, seed);
        groove.SetMode(1);
        for (uint32_t t = 0; t < 64; ++t) {
            // The mode changes before Tick(4), so FillLeft is read while the whole fill is still
            // ahead. A fill of at most 12 ticks covers ticks 4 to 15, which is why the comparison
            // with the plain run begins at 16.
            if (t == 4)
                groove.SetMode(6 + seed % 2);
            if (t == 4) {
                ASSERT_GE(groove.FillLeft(), Au::AU_GROOVE_FILL_MIN) << seed;
                ASSERT_LE(groove.FillLeft(), Au::AU_GROOVE_FILL_MAX) << seed;
            }
            hits.tick = t;
            groove.Tick(t);
        }
        // After the fill the pattern's hits are those of a run without one.
        std::vector<std::string> after, plainAfter;
        for (const std::string& line : hits.lines)
            if (std::stoi(line) >= 16)
                after.push_back(line);
        for (const std::string& line : plain)
            if (std::stoi(line) >= 16)
                plainAfter.push_back(line);
        EXPECT_EQ(after, plainAfter) << seed;
        bool filled = false;
        // Even seeds ask for mode 6 and must hear the tom of fills[0]; odd seeds ask for mode 7
        // and the crash of fills[1].
        for (const std::string& line : hits.lines)
            filled = filled || line.find(seed % 2 ? " crash " : " tom ") != std::string::npos;
        EXPECT_TRUE(filled) << seed;
    }
}

TEST(AuGroove, StopSilencesTheKitAndTheClickKeepsItsOwnPattern) {
    const Au::AuDrumDef kit = Kit(1234);
    Hits hits;
    Au::CGroovePlayer groove(&kit, &hits, 1);
    EXPECT_EQ(groove.GetState(), Au::CGroovePlayer::STATE_STOPPED);
    groove.SetMode(2);
    groove.SetMode(8);
    groove.SetClick(true);
    for (uint32_t t = 0; t < 16; ++t) {
        hits.tick = t;
        groove.Tick(t);
    }
    // The whole list is compared, so a single hit of the kit would fail the test. The click comes
    // every 4 ticks up to tick 8, then every 2.
    const std::vector<std::string> clicks = {"0 click 100", "4 click 100", "8 click 100", "10 click 100",
                                             "12 click 100", "14 click 100"};
    EXPECT_EQ(hits.lines, clicks);
    // Mode 0 changes nothing.
    groove.SetMode(0);
    EXPECT_EQ(groove.GetState(), Au::CGroovePlayer::STATE_STOPPED);
}

}  // namespace
