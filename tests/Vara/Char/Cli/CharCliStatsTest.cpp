// Core stats, endurance, health and the death penalty: what they store,
// what they report, and the server values they refuse.

#include "tests/Vara/Char/Cli/CharCliInvFixture.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <limits>

#include "Core/Basics/DataCheck.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Char/Cli/CharCliInvApply.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Const/ConstTable.h"

namespace CharClient {
namespace {

using Lines = std::vector<std::string>;

// Stands in for a real listener and turns each callback into one text line, so a test can compare
// the number, order and arguments of the reports in one go. In the level, value, max, earned and
// effective lines the last number is the value before the change: going from level 0 to 10 logs
// "level 0".
class CStatsRecorder : public ICoreStatsNotify, public CTestLines {
public:
    void OnAppearanceChanged(CCharacter*, const uint8_t*) override { Log("appearance"); }
    void OnAttributeValueChanged(CCharacter*, uint32_t a, uint32_t p) override { Log("value %u %u", a, p); }
    void OnAttributeMaxChanged(CCharacter*, uint32_t a, uint32_t p) override { Log("max %u %u", a, p); }
    void OnEarnedAttributeChanged(CCharacter*, uint32_t a, uint32_t p) override { Log("earned %u %u", a, p); }
    void OnLevelChanged(CCharacter*, uint32_t p) override { Log("level %u", p); }
    void OnEffectiveAttributeChanged(CCharacter*, uint32_t a, uint32_t p) override { Log("effective %u %u", a, p); }
    void OnSidekickLevelChanged(CCharacter*, uint32_t p) override { Log("sidekick %u", p); }
    void OnExperienceChanged(CCharacter*, uint32_t p, uint32_t b, uint32_t r) override { Log("xp %u %u %u", p, b, r); }
    // The float callbacks log just their name. Log casts its arguments to unsigned, which is
    // undefined for a NaN such as the one the core floats test sends.
    void OnBonusExperienceChanged(CCharacter*, float) override { Log("bonus"); }
    void OnCoreFloatsChanged(CCharacter*, float, float, float) override { Log("floats"); }
    void OnProfessionChanged(CCharacter*, uint32_t p) override { Log("profession %u", p); }
    void OnCoreStatsUnreport(CCharacter*) override { Log("unreport"); }


private:
    // The line is the format's first word and the arguments, spaced as
    // the format shows them ("added %u %u" gives "added 1 2").
    template <class... A>
    void Log(const char* format, A... args) {
        // The format is never handed to a printf function. strcspn gives the length up to the
        // first space, or the whole length if there is none, so "value %u %u" yields "value" and
        // "bonus" stays whole; the arguments are then appended left to right.
        std::string line(format, std::strcspn(format, " "));
        ((line += " " + std::to_string(static_cast<unsigned>(args))), ...);
        lines.push_back(line);
    }
};

// Gives each test a CCoreStats on a fake owner that is not finalized yet, with the recorder
// already listening. A test that replaces held must point stats at the new object and register rec
// again, because TearDown still uses both.
class CStatsTest : public testing::Test {
protected:
    void SetUp() override {
        // Core stats usually arrive before the character is finalized.
        owner.finalized = false;
        held = std::make_unique<CCoreStats>(&owner);
        stats = held.get();
        stats->RegisterNotify(&rec);
    }
    // Runs while the members still exist, so stats has to point at a live object at the end of
    // each test.
    void TearDown() override { stats->UnregisterNotify(&rec); }
    // A full core-stats message with level 10 and every attribute record zero.
    InvMsg146 Full(uint8_t level) {
        InvMsg146 msg{};
        msg.msgId = 146;
        msg.appearance = appearance;
        msg.level = level;
        // The sidekick level follows the level, which is why a message with a new level is
        // expected to report two lines.
        msg.sidekickLevel = level;
        msg.profession = 4;
        msg.experience = 500;
        msg.attributes = attributes;
        return msg;
    }

    CFakeOwner owner;
    CStatsRecorder rec;
    // Declared after owner and rec, so it is destroyed before them and the core stats go away
    // while their owner is still there.
    std::unique_ptr<CCoreStats> held;
    CCoreStats* stats = nullptr;
    uint8_t appearance[CHAR_APPEARANCES] = {};
    InvMsgAttribute attributes[CHAR_ATTRIBUTE_COUNT] = {};
};

TEST_F(CStatsTest, FullMessageWithZeroAttributesReportsOnlyWhatChanged) {
    // Not finalized yet: attribute maxima and effective values wait.
    attributes[0] = {7, 7, 7};  // carried, never applied
    ASSERT_TRUE(ApplyFullCoreStats(*stats, Full(10)));
    // The first three lines carry the old zeros, not the 10, 10 and 4 of the message. The xp line
    // likewise begins with the experience before the message, 0 and not 500.
    EXPECT_EQ(rec.Take(), (Lines{"level 0", "sidekick 0", "profession 0", "xp 0 0 19"}));
    for (uint32_t a = 1; a < CHAR_ATTRIBUTE_COUNT; ++a)
        EXPECT_EQ(stats->GetAttributeValue(a), 0u);
    EXPECT_EQ(stats->GetAttributeValue(0), 0u);
    // The owner is given the new level, 10, where the listeners were given the old one.
    EXPECT_EQ(owner.levels, (std::vector<uint32_t>{10}));
    // The same message again changes nothing; a new level reports it (and
    // its sidekick level) alone.
    ASSERT_TRUE(ApplyFullCoreStats(*stats, Full(10)));
    EXPECT_TRUE(rec.Take().empty());
    ASSERT_TRUE(ApplyFullCoreStats(*stats, Full(11)));
    EXPECT_EQ(rec.Take(), (Lines{"level 10", "sidekick 10"}));
}

TEST_F(CStatsTest, MaximaAndEffectiveValuesAreFirstReportedAtRegistration) {
    ASSERT_TRUE(stats->SetLevel(20));
    ASSERT_TRUE(stats->SetEffectiveAttribute(3, 40));
    ASSERT_TRUE(stats->SetAttributeValue(3, 41));
    // The attribute value is reported at once, but the effective value set just before it leaves
    // no line while the owner is not finalized.
    EXPECT_EQ(rec.Take(), (Lines{"level 0", "value 3 0"}));
    owner.finalized = true;
    stats->RegisterInventory();
    const Lines lines = rec.Take();
    // Attributes 1 to 10 are valid, so eleven lines fit ten maxima followed by the one effective
    // value that was set. The order matters to the test: maxima first, effective values after
    // them.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "max 1 0");
    EXPECT_EQ(lines[10], "effective 3 0");
    EXPECT_EQ(stats->GetAttributeMax(), static_cast<uint32_t>(ConstGetPlayerAttributeMax(20)));
    // For a player the maximum comes from the table entry for the level, here 20; for anything
    // else there is no cap, expressed as UINT32_MAX.
    owner.player = false;
    EXPECT_EQ(stats->GetAttributeMax(), UINT32_MAX);
}

TEST_F(CStatsTest, ServerValuesOutsideTheirRangesAreRefused) {
    struct Case {
        const char* what;
        bool player;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        bool (*apply)(CCoreStats&);
        bool applied;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A lambda without captures can still read a static local, which is how the NaN gets into the
    // "bonus nan" row.
    static float s_nan;
    s_nan = nan;
    const Case cases[] = {
        {"level 0", true, [](CCoreStats& s) { return s.SetLevel(0); }, false},
        {"level 80 player", true, [](CCoreStats& s) { return s.SetLevel(80); }, true},
        {"level 81 player", true, [](CCoreStats& s) { return s.SetLevel(81); }, false},
        {"level 81 monster", false, [](CCoreStats& s) { return s.SetLevel(81); }, true},
        {"level 101 monster", false, [](CCoreStats& s) { return s.SetLevel(101); }, false},
        {"sidekick 0", true, [](CCoreStats& s) { return s.SetSidekickLevel(0); }, false},
        {"attribute 0", true, [](CCoreStats& s) { return s.SetEarnedAttribute(0, 5); }, false},
        {"attribute 10", true, [](CCoreStats& s) { return s.SetEarnedAttribute(10, 5); }, true},
        {"attribute 11", true, [](CCoreStats& s) { return s.SetEffectiveAttribute(11, 5); }, false},
        {"attribute 255", true, [](CCoreStats& s) { return s.SetAttributeValue(255, 5); }, false},
        {"bonus -1", true, [](CCoreStats& s) { return s.SetBonusExperience(-1.0f); }, false},
        {"bonus max", true, [](CCoreStats& s) { return s.SetBonusExperience(100000.0f); }, true},
        {"bonus above", true, [](CCoreStats& s) { return s.SetBonusExperience(100001.0f); }, false},
        {"bonus nan", true, [](CCoreStats& s) { return s.SetBonusExperience(s_nan); }, false},
        {"scale 15", true, [](CCoreStats& s) { return s.SetAppearanceScale(15); }, true},
        {"scale 16", true, [](CCoreStats& s) { return s.SetAppearanceScale(16); }, false},
    };
    // The cases share one CCoreStats, so an accepted value stays in place for the next row. Most
    // rows sit on either side of a limit: 80 passes and 81 fails for a player, while 81 passes and
    // 101 fails for a monster.
    for (const Case& c : cases) {
        owner.player = c.player;
        // Throws away what an accepted earlier row logged; otherwise the empty check for a refused
        // row would see those lines.
        rec.Take();
        const unsigned failures = DataCheckGetFailures();
        EXPECT_EQ(c.apply(*stats), c.applied) << c.what;
        // A refusal has to be visible in two ways, the false result and a higher failure count,
        // and an accepted value must leave the count alone. The count is global and keeps growing,
        // so it is compared with a reading taken just before the call.
        EXPECT_EQ(DataCheckGetFailures() > failures, !c.applied) << c.what;
        if (!c.applied) {
            EXPECT_TRUE(rec.Take().empty()) << c.what;
        }
    }
}

TEST_F(CStatsTest, EarnedBonusOfAnAttributeWithoutLevelBase) {
    ASSERT_TRUE(stats->SetLevel(30));
    ASSERT_TRUE(stats->SetEarnedAttribute(7, 120));
    // Nothing is taken off for attribute 7 at level 30, so the whole 120 counts as bonus.
    EXPECT_EQ(stats->GetEarnedAttributeBonus(7), 120);
}

TEST_F(CStatsTest, ExperienceAlwaysReportsAndTheOwnerSeesTheChange) {
    stats->SetExperience(100, 5, 2);
    // Repeats all three values and leaves no trace: three calls give two lines and two owner
    // entries.
    stats->SetExperience(100, 5, 2);
    stats->SetExperience(40, 0, 3);
    EXPECT_EQ(rec.Take(), (Lines{"xp 0 5 2", "xp 100 0 3"}));
    // The owner receives old and new experience as a pair, and a drop from 100 to 40 is passed on
    // like a gain. The listener's line holds the old experience followed by the other two new
    // values.
    EXPECT_EQ(owner.experienceLog, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 100}, {100, 40}}));
}

TEST_F(CStatsTest, AppearanceScaleAndCoreFloats) {
    // Scale byte 0 stands for 0.9 and the top step, 15, for 1.1.
    EXPECT_FLOAT_EQ(stats->GetAppearanceScale(), 0.9f);
    ASSERT_TRUE(stats->SetAppearanceScale(15));
    EXPECT_FLOAT_EQ(stats->GetAppearanceScale(), 1.1f);
    uint8_t bytes[CHAR_APPEARANCES] = {};
    // SetAppearanceScale refuses anything above 15, but a whole appearance block can still bring
    // in such a byte. The getter then answers the neutral 1.0 instead of extending the range.
    bytes[CHAR_APPEARANCE_SCALE] = 200;
    bytes[CHAR_APPEARANCE_RACE] = 3;
    stats->SetAppearanceData(bytes);
    EXPECT_FLOAT_EQ(stats->GetAppearanceScale(), 1.0f);
    EXPECT_EQ(stats->GetRace(), 3u);
    // A value that is not a number is reported once, not on every message.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN compares unequal even to itself, so a plain old-against-new comparison would see a
    // change on the second, identical call.
    stats->SetCoreFloats(nan, 1.0f, 2.0f);
    stats->SetCoreFloats(nan, 1.0f, 2.0f);
    // Two appearance setters ran above, yet a single "appearance" line is expected.
    EXPECT_EQ(rec.Take(), (Lines{"appearance", "floats"}));
}

TEST_F(CStatsTest, InventoryEventsReevaluateAndTheInventoryLetsGo) {
    CInvItemStore store;
    CPackingSender sender;
    auto held_inv = std::make_unique<CInventory>(&owner, &store, &sender);
    CInventory* inv = held_inv.get();
    // Must be set before the new core stats are built below, since with a finalized owner the
    // constructor registers with the inventory straight away.
    owner.inventory = inv;
    // The recorder leaves the old object before that object is destroyed, and joins the new one
    // further down.
    stats->UnregisterNotify(&rec);
    held.reset();
    owner.finalized = true;
    held = std::make_unique<CCoreStats>(&owner);  // finalized: listens at once
    stats = held.get();
    stats->RegisterNotify(&rec);
    EXPECT_TRUE(stats->IsInventoryRegistered());
    ASSERT_TRUE(stats->SetEffectiveAttribute(2, 9));
    // Drops the report of the effective value, so that the next check sees just what the outfit
    // change causes. With no effective value waiting, that is nothing.
    rec.Take();
    ASSERT_TRUE(inv->SetActiveOutfit(2));
    EXPECT_TRUE(rec.Take().empty());
    // The inventory going away unregisters the core stats during its teardown.
    held_inv.reset();
    // The fixture's core stats outlive this inventory, so the owner must not go on handing out a
    // pointer to a destroyed object.
    owner.inventory = nullptr;
    EXPECT_FALSE(stats->IsInventoryRegistered());
}

// A transformation state that tells its listeners what a test makes it do.
class CFakeTransformation final : public ITransformationMgr {
public:
    const void* GetTransformationDef() const override { return current; }
    // Definitions are told apart by address alone; the numbers stored in changing and plain play
    // no part.
    uint32_t GetAttributeChange(const void* def) const override { return def == &changing ? 1 : 0; }
    void RegisterNotify(ITransformationMgrNotify* notify) override { listeners.push_back(notify); }
    void UnregisterNotify(ITransformationMgrNotify* notify) override { std::erase(listeners, notify); }
    // Switches current before telling anyone, so a listener finds the new definition through
    // GetTransformationDef and gets the old one as the argument. The core stats need both to see
    // whether either side changes attributes.
    void Change(const void* def) {
        const void* old = current;
        current = def;
        // Walks a copy, because a listener may unregister inside the callback and the erase would
        // invalidate iterators into the real list.
        for (ITransformationMgrNotify* notify : std::vector<ITransformationMgrNotify*>(listeners))
            notify->OnTransformationChanged(this, old);
    }
    // Leaves the list as it is: it empties only if the listeners unregister themselves in the
    // callback, which is what the test checks.
    void Destroy() {
        for (ITransformationMgrNotify* notify : std::vector<ITransformationMgrNotify*>(listeners))
            notify->OnTransformationMgrDestroyed(this);
    }
    const void* current = nullptr;
    const int changing = 1, plain = 2;
    std::vector<ITransformationMgrNotify*> listeners;
};

// A transformation that changes attributes (on or off) re-reports the
// effective attributes; one that changes none reports nothing; the core
// stats leave the transformation state when it or they go away.
TEST_F(CStatsTest, TransformationsThatChangeAttributesReevaluateTheEffectiveValues) {
    struct Owner final : CFakeOwner {
        ITransformationMgr* GetTransformation() override { return transformation; }
        ITransformationMgr* transformation = nullptr;
    } transformed;
    CFakeTransformation transformation;
    transformed.transformation = &transformation;
    transformed.finalized = false;
    auto own = std::make_unique<CCoreStats>(&transformed);
    // Unlike the inventory, the transformation state is joined in the constructor even though the
    // owner is not finalized.
    ASSERT_EQ(transformation.listeners.size(), 1u);
    own->RegisterNotify(&rec);
    ASSERT_TRUE(own->SetEffectiveAttribute(2, 9));  // not finalized: not reported yet
    transformed.finalized = true;
    // From none to plain: neither side changes attributes, so the waiting value of attribute 2
    // stays unreported although the owner is now finalized.
    transformation.Change(&transformation.plain);
    EXPECT_TRUE(rec.Take().empty());
    transformation.Change(&transformation.changing);
    EXPECT_EQ(rec.Take(), (Lines{"effective 2 0"}));
    // Sets the 9 that has just been reported, so this adds no line. Attribute 3 is then set while
    // not finalized to leave exactly one value waiting.
    ASSERT_TRUE(own->SetEffectiveAttribute(2, 9));
    transformed.finalized = false;
    ASSERT_TRUE(own->SetEffectiveAttribute(3, 4));
    transformed.finalized = true;
    transformation.Change(nullptr);  // the old one changed attributes
    EXPECT_EQ(rec.Take(), (Lines{"effective 3 0"}));

    transformation.Destroy();
    EXPECT_TRUE(transformation.listeners.empty());
    own->UnregisterNotify(&rec);
    own.reset();

    // The first object left the list in the destroy callback; this second one has to leave it in
    // its destructor.
    own = std::make_unique<CCoreStats>(&transformed);
    ASSERT_EQ(transformation.listeners.size(), 1u);
    own.reset();
    EXPECT_TRUE(transformation.listeners.empty());
}

// The race and sex bytes are the server's: a pair without a token is
// logged and answers null.
TEST_F(CStatsTest, RaceAndSexTokenOnlyForKnownRacesAndSexes) {
    struct Case {
        uint8_t race, sex;
        bool token;
    };
    // The rows mark the edges: race 4 and sex 1 still have a token, race 5 and sex 2 do not.
    for (const Case c : {Case{0, 0, true}, Case{4, 1, true}, Case{5, 0, false}, Case{255, 1, false},
                         Case{1, 2, false}, Case{1, 3, false}}) {
        appearance[CHAR_APPEARANCE_RACE] = c.race;
        appearance[CHAR_APPEARANCE_SEX] = c.sex;
        uint8_t bytes[CHAR_APPEARANCES];
        std::memcpy(bytes, appearance, sizeof bytes);
        stats->SetAppearanceData(bytes);
        // Read after the bytes are stored, so the single expected failure belongs to the token
        // lookup and not to SetAppearanceData.
        const unsigned checks = DataCheckGetFailures();
        const char* token = stats->GetRaceSexToken();
        EXPECT_EQ(token != nullptr, c.token) << unsigned(c.race) << " " << unsigned(c.sex);
        EXPECT_EQ(DataCheckGetFailures() - checks, c.token ? 0u : 1u);
        if (token) {
            EXPECT_STREQ(token, ConstCharTokenOfRaceSex(c.race, c.sex));
        }
    }
}

// ---- Endurance ----

class CEnduranceRecorder : public IEnduranceNotify {
public:
    void OnEndurancePointsChanged(CCharacter*, uint32_t previous) override { points.push_back(previous); }
    std::vector<uint32_t> points;
};

TEST(CharCliEndurance, PointsMaximaAndSegments) {
    CFakeOwner owner;
    CEndurance endurance(&owner, 80, 100, 100);
    CEnduranceRecorder rec;
    endurance.RegisterNotify(&rec);
    // One above the current maximum of 100 is refused outright, not clamped.
    EXPECT_FALSE(endurance.SetPoints(101));
    EXPECT_TRUE(endurance.SetPoints(100));
    EXPECT_TRUE(endurance.SetPoints(100));
    endurance.SetMaximums(100, 150);
    // A lower second maximum does clamp: the points fall from 100 to 60. The recorder keeps
    // previous values, so the 60 itself does not show up in its list.
    endurance.SetMaximums(100, 60);
    EXPECT_EQ(rec.points, (std::vector<uint32_t>{80, 100, 100}));
    EXPECT_EQ(endurance.GetPoints(), 60u);
    EXPECT_EQ(endurance.GetSegmentCount(), 1u);
    // 60 points of the second maximum, 60, make a full bar even though the first maximum is still
    // 100.
    EXPECT_FLOAT_EQ(endurance.GetEffectiveFraction(), 1.0f);
    // A zero or negative segment size gives no segments, not a fault.
    owner.config.enduranceSegment = 0;
    EXPECT_EQ(endurance.GetSegmentCount(), 0u);
    owner.config.enduranceSegment = -5;
    EXPECT_EQ(endurance.GetSegmentCount(), 0u);
    // With both maxima 0 a plain division would give NaN, which the exact comparisons with 0 below
    // would reject.
    endurance.SetMaximums(0, 0);
    EXPECT_EQ(endurance.GetFraction(), 0.0f);
    EXPECT_EQ(endurance.GetEffectiveFraction(), 0.0f);
    EXPECT_EQ(endurance.GetSegmentFraction(), 0.0f);
    endurance.UnregisterNotify(&rec);
}

// ---- Health ----

class CHealthRecorder : public IHealthNotify {
public:
    void OnHealthChange(CCharacter*, float hd, float dd, uint32_t kind, uint32_t, uint32_t, uint32_t) override {
        changes.push_back({hd, dd, static_cast<float>(kind)});
    }
    void OnHealthChanged(CCharacter*, float) override { ++setters; }
    std::vector<std::vector<float>> changes;
    int setters = 0;
};

TEST(CharCliHealth, ChangesStopAtTheBoundsAndMapTheirKind) {
    CFakeOwner owner;
    // The values are health, maximum, regeneration, decaying value, decaying maximum, elapsed
    // seconds and decay amount, in that order.
    CHealth health(&owner, {50, 100, 1, 0, 20, 0, 0});
    CHealthRecorder rec;
    health.RegisterNotify(&rec);
    // Pairs of the kind in the message and the kind the listener gets: 1 and 2 trade places, and 7
    // arrives as 3.
    const uint32_t kinds[][2] = {{0, 0}, {1, 2}, {2, 1}, {7, 3}};
    for (const auto& k : kinds) {
        // The first pass already reaches both bounds, 50 - 80 stopping at 0 and 0 + 30 stopping at
        // 20; the later passes push against them.
        InvMsg186 msg{186, 1, -80.0f, 30.0f, 0, static_cast<uint8_t>(k[0]), 0, 0};
        ASSERT_TRUE(ApplyHealthChange(health, msg));
        EXPECT_EQ(rec.changes.back()[2], static_cast<float>(k[1]));
    }
    EXPECT_EQ(health.GetHealth(), 0.0f);
    EXPECT_EQ(health.GetDecayingValue(), 20.0f);
    // The listener is told the change as it was sent, -80, and not the 50 points that were really
    // lost.
    EXPECT_EQ(rec.changes.back()[0], -80.0f);
    EXPECT_FALSE(health.ApplyHealthChange(std::numeric_limits<float>::infinity(), 0, 0, 0, 0, 0));
    health.UnregisterNotify(&rec);
}

TEST(CharCliHealth, DecayWaitsThenRampsThenHolds) {
    CFakeOwner owner;
    owner.config.decayDelaySeconds = 5.0f;
    owner.config.decayBase = 10.0f;  // ramp of 2 s; full rate amount / 9
    CHealth health(&owner, {100, 100, 0, 50, 50, 0, 9.0f});
    struct Step {
        uint32_t seconds;
        float rate;
    };
    // With amount 9 the full rate is 9 / 9 = 1 per second. After the 5 second delay, second 6 is
    // halfway up the 2 second ramp and gives 0.5; from second 7 the rate holds at 1.
    const Step steps[] = {{0, 0.0f}, {5, 0.0f}, {6, 0.5f}, {7, 1.0f}, {30, 1.0f}};
    for (const Step& step : steps) {
        // Time is counted from 100000 ms, which has to match the fake clock when health was built,
        // as the elapsed time passed there is 0.
        owner.timeMs = 100000 + step.seconds * 1000;
        health.Advance();
        // The getter returns a negative rate, since the value is falling.
        EXPECT_NEAR(health.GetDecayingRate(), -step.rate, 1e-5) << step.seconds;
    }
    // No base, no decay: the divisor would be zero.
    owner.config.decayBase = 0.0f;
    // The clock still stands at second 30, where the rate was -1, so the zero comes from the base
    // alone.
    health.Advance();
    EXPECT_EQ(health.GetDecayingRate(), 0.0f);
}

TEST(CharCliHealth, FloatsThatAreNotFiniteAreRefused) {
    CFakeOwner owner;
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(CHealth::Check({nan, 100, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(CHealth::Check({10, 100, 0, 0, 0, inf, 0}));
    // A negative elapsed time is refused like an infinite one, while a health or decaying value
    // out of range is let through to be clamped.
    EXPECT_FALSE(CHealth::Check({10, 100, 0, 0, 0, -1.0f, 0}));
    // A value past its maximum (or below 0) is clamped, not refused.
    EXPECT_TRUE(CHealth::Check({101, 100, 0, -1, 0, 0, 0}));
    CHealth clamped(&owner, {101, 100, 0, -1, 0, 0, 0});
    EXPECT_EQ(clamped.GetHealth(), 100.0f);
    EXPECT_EQ(clamped.GetDecayingValue(), 0.0f);
    CHealth health(&owner, {10, 100, 0, 5, 10, 2.0f, 4.0f});
    const uint32_t start = health.GetDecayStart();
    // The 2.0 elapsed seconds become a start 2000 ms before the owner's present time.
    EXPECT_EQ(start, owner.timeMs - 2000);
    InvMsg188 bad{188, 1, 20.0f, 6.0f, nan, 3.0f};
    // False does not mean that nothing happened here: the health of 20 is taken. The decay amount
    // stays 4, so the finite 3.0 next to the NaN is not used for it.
    EXPECT_FALSE(ApplyHealthValues(health, bad));
    // The good values of the message are applied; the decay start is not touched.
    EXPECT_EQ(health.GetHealth(), 20.0f);
    EXPECT_EQ(health.GetDecayStart(), start);
    EXPECT_EQ(health.GetDecayAmount(), 4.0f);
    InvMsg187 record{187, 1, 0, 50, 100, 1, 0, inf, 0, 0};
    // A full record is treated more strictly than the message above: one infinite float and its
    // health of 50 is not taken either.
    EXPECT_FALSE(ApplyHealthRecord(health, record));
    EXPECT_EQ(health.GetHealth(), 20.0f);
}

TEST(CharCliHealth, RecordOrderAndDecayingMaximumScaling) {
    CFakeOwner owner;
    // Message floats 1..7: health, max, regen, decaying, elapsed, amount, decaying max.
    InvMsg187 record{187, 1, 0, 40, 100, 2, 5, 1.0f, 8.0f, 10};
    // The message has the decaying maximum last, while HealthValues has it before the elapsed
    // time. Each of the seven floats is different, so a mix-up in the reordering would show in the
    // getters.
    const HealthValues v = HealthValuesOf(record);
    ASSERT_TRUE(CHealth::Check(v));
    CHealth health(&owner, v);
    EXPECT_EQ(health.GetHealth(), 40.0f);
    EXPECT_EQ(health.GetMaxHealth(), 100.0f);
    EXPECT_EQ(health.GetHealthRegen(), 2.0f);
    EXPECT_EQ(health.GetDecayingValue(), 5.0f);
    EXPECT_EQ(health.GetDecayingMax(), 10.0f);
    EXPECT_EQ(health.GetDecayAmount(), 8.0f);
    ASSERT_TRUE(health.SetDecayingMax(20.0f));
    // The amount grows with the maximum, 8 * 20 / 10 = 16, so the decay keeps its proportion to
    // the bar.
    EXPECT_EQ(health.GetDecayAmount(), 16.0f);
    // While the decaying value is 0 the amount stays.
    ASSERT_TRUE(health.SetDecayingValue(0.0f));
    ASSERT_TRUE(health.SetDecayingMax(40.0f));
    EXPECT_EQ(health.GetDecayAmount(), 16.0f);
}

// What each update operation tells the listeners, as "operation value".
class CHealthUpdates : public IHealthNotify {
public:
    void OnHealthChanged(CCharacter*, float v) override { Add(1, v); }
    void OnMaxHealthChanged(CCharacter*, float v) override { Add(2, v); }
    void OnHealthRegenChanged(CCharacter*, float v) override { Add(3, v); }
    void OnDecayingValueChanged(CCharacter*, float v) override { Add(4, v); }
    void OnDecayingMaxChanged(CCharacter*, float v) override { Add(5, v); }
    // The operation numbers are this recorder's own labels. The float is cut to a whole number,
    // which loses nothing because the expected values are whole.
    void Add(int op, float v) { lines.push_back(std::to_string(op) + " " + std::to_string(static_cast<int>(v))); }
    std::vector<std::string> lines;
};

TEST(CharCliHealth, UpdatesClampKeepTheFillAndDropWhatIsNotFinite) {
    CFakeOwner owner;
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        // A pointer to member lets one loop drive four different setters through the same checks.
        bool (CHealth::*set)(float);
        float value;
        bool accepted;
        float health, maxHealth, decaying, decayingMax, amount;
        const char* line;  // null: none
    };
    // Each starts from health 30 of 100, decaying 5 of 10 with amount 8.
    const Case cases[] = {
        {"health within", &CHealth::SetHealth, 40, true, 40, 100, 5, 10, 8, "1 40"},
        {"health above its maximum", &CHealth::SetHealth, 140, true, 100, 100, 5, 10, 8, "1 100"},
        {"negative health", &CHealth::SetHealth, -3, true, 0, 100, 5, 10, 8, "1 0"},
        {"health not finite", &CHealth::SetHealth, inf, false, 30, 100, 5, 10, 8, nullptr},
        {"a lower maximum keeps the fill", &CHealth::SetMaxHealth, 50, true, 15, 50, 5, 10, 8, "2 50"},
        {"maximum 0", &CHealth::SetMaxHealth, 0, true, 0, 0, 5, 10, 8, "2 0"},
        {"a negative maximum", &CHealth::SetMaxHealth, -1, false, 30, 100, 5, 10, 8, nullptr},
        {"second value above its maximum", &CHealth::SetDecayingValue, 12, true, 30, 100, 10, 10, 8, "4 10"},
        {"second maximum doubles the decay", &CHealth::SetDecayingMax, 20, true, 30, 100, 10, 20, 16, "5 20"},
    };
    // Changing a maximum keeps the fill: 30 of 100 becomes 15 of 50, and 5 of 10 becomes 10 of 20
    // with the amount going from 8 to 16. Just the maximum is notified then, with no line of its
    // own for the rescaled value.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHealth health(&owner, {30, 100, 1, 5, 10, 0, 8});
        CHealthUpdates updates;
        health.RegisterNotify(&updates);
        EXPECT_EQ((health.*c.set)(c.value), c.accepted);
        EXPECT_FLOAT_EQ(health.GetHealth(), c.health);
        EXPECT_FLOAT_EQ(health.GetMaxHealth(), c.maxHealth);
        EXPECT_FLOAT_EQ(health.GetDecayingValue(), c.decaying);
        EXPECT_FLOAT_EQ(health.GetDecayingMax(), c.decayingMax);
        EXPECT_FLOAT_EQ(health.GetDecayAmount(), c.amount);
        EXPECT_EQ(updates.lines, c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
        // updates is declared after health and so destroyed first; without this call health would
        // be left with a pointer to a dead listener.
        health.UnregisterNotify(&updates);
    }
    // From maximum 0 a new maximum leaves the value 0; a second maximum with
    // nothing decaying keeps the decay and still notifies.
    CHealth health(&owner, {0, 0, 0, 0, 10, 0, 8});
    CHealthUpdates updates;
    health.RegisterNotify(&updates);
    ASSERT_TRUE(health.SetMaxHealth(80));
    EXPECT_EQ(health.GetHealth(), 0.0f);
    ASSERT_TRUE(health.SetDecayingMax(40));
    EXPECT_EQ(health.GetDecayAmount(), 8.0f);
    EXPECT_EQ(updates.lines, (std::vector<std::string>{"2 80", "5 40"}));
    health.UnregisterNotify(&updates);
}

class CPenaltyRecorder : public IDeathPenaltyNotify {
public:
    void OnDeathPenaltyChanged(CDeathPenalty*, uint32_t previous) override { values.push_back(previous); }
    std::vector<uint32_t> values;
};

TEST(CharCliDeathPenalty, EveryValueIsReported) {
    CDeathPenalty penalty;
    CPenaltyRecorder rec;
    penalty.RegisterNotify(&rec);
    // Registering the same listener twice must count once; the two messages below are expected to
    // give two entries, not four.
    penalty.RegisterNotify(&rec);
    InvMsg168 msg{168, 1, 3};
    ApplyDeathPenalty(penalty, msg);
    ApplyDeathPenalty(penalty, msg);
    // The second message repeats the 3 and is still reported, with 3 as the previous value.
    EXPECT_EQ(rec.values, (std::vector<uint32_t>{0, 3}));
    penalty.UnregisterNotify(&rec);
}

}  // namespace
}  // namespace CharClient

namespace CharClient {
namespace {

TEST(CharCliCoreStats, LevelOverrideAndMapMode) {
    struct Owner : CFakeOwner {
        bool IsLevelOverrideActive() const override { return overrideOn; }
        bool IsMapNonDefaultMode() const override { return otherMode; }
        bool overrideOn = false, otherMode = false;
    } o;
    o.finalized = false;
    CCoreStats stats(&o);
    ASSERT_TRUE(stats.SetLevel(12));
    o.overrideOn = true;
    // Passing true asks for the stored level whatever the override says; passing false lets the
    // override turn 12 into 80.
    EXPECT_EQ(stats.GetLevel(true), 12u);
    EXPECT_EQ(stats.GetLevel(false), 80u);
    EXPECT_EQ(stats.GetLevelForMap(), 80u);
    o.overrideOn = false;
    o.otherMode = true;
    EXPECT_EQ(stats.GetLevel(false), 12u);
    // The other map mode affects the map level alone: GetLevel(false) is back at 12 while the map
    // still gets 80.
    EXPECT_EQ(stats.GetLevelForMap(), 80u);
    // otherMode stays on, so the drop to the stored 12 is due to the owner not being a player.
    o.player = false;
    EXPECT_EQ(stats.GetLevelForMap(), 12u);
}

}  // namespace
}  // namespace CharClient

namespace CharClient {
namespace {

TEST(CharCliCoreStats, AppearanceRequests) {
    CFakeOwner owner;
    owner.finalized = false;
    CPackingSender sender;
    CCoreStats stats(&owner, &sender);
    CInvItemStore store;
    store.AddDef(1, ItemType::CONSUMABLE);
    // 0x81 is 129, too large for one 7-bit group, so the id goes out as the two bytes 0x81 0x01: 1
    // plus 1 * 128.
    const CInvItem* kit = store.CreateItem(0x81, 1);
    uint8_t appearance[CHAR_APPEARANCES] = {};
    appearance[0] = 9;
    // Marks the last of the 45 bytes, as the 9 marks the first, so a shifted or shortened copy
    // would be noticed.
    appearance[44] = 0xFE;
    stats.RequestAppearanceChange(kit, appearance);
    stats.UseRandomAppearanceItem(kit);
    ASSERT_EQ(sender.sent.size(), 2u);
    // u16 id, var item, then the 45 bytes as they are.
    std::vector<uint8_t> expected = {44, 0, 0x81, 0x01, 9};
    // Four bytes come first, two for the message id and two for the item; resize fills the rest
    // with zeros like the untouched appearance bytes.
    expected.resize(4 + 45);
    expected.back() = 0xFE;
    EXPECT_EQ(sender.sent[0], expected);
    // The random variant sends the id and the item with no appearance bytes after them.
    EXPECT_EQ(sender.sent[1], (std::vector<uint8_t>{45, 0, 0x81, 0x01}));
}

}  // namespace
}  // namespace CharClient
