// The combat tracker, its histories and the damage log over the real
// character client: characters made by the agent world, hits and health
// changes fed as the game server sends them, time on a fake clock.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/Support/TestRandom.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Services/CombatTracker/CombatTracker.h"
#include "Vara/Ui/Services/CombatTracker/CombatantHistory.h"
#include "Vara/Ui/Services/CombatTracker/DamageLog.h"
#include "Vara/World/Frame/WldChat.h"
#include "tests/Support/FakeClock.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"

using Ui::CCombatantHistory;
using Ui::CCombatTracker;
using Ui::CCombatTrackerEvent;
using Ui::CDamageLog;
using Ui::CDamageLogEntry;
using Ui::CombatSkillInfo;
using Ui::CombatTrackerGet;
using Ui::CombatTrackerSetDamageMeterActive;
using Ui::CombatTrackerSetSkillQuery;
using Ui::DamageLogGet;

namespace {

constexpr uint32_t HERO = 40;
constexpr uint32_t WOLF = 41;
constexpr uint32_t BOAR = 42;

// Two skill records: a plain strike and a condition, both with names.
const char16_t STRIKE_NAME[] = {0x0100 + 7, 0};
const char16_t BLEED_NAME[] = {0x0100 + 8, 0};
const int STRIKE = 1, BLEED = 2, POISON = 3, TORMENT = 4;
CombatSkillInfo TestSkills(const void* record) {
    if (record == &STRIKE)
        return {STRIKE_NAME, false};
    if (record == &BLEED || record == &POISON || record == &TORMENT)
        return {BLEED_NAME, true};
    return {};
}

std::string Float(float value) {
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

// Writes what the tracker tells, and leaves at its shutdown.
struct CTrackerRecorder final : Ui::ICombatTrackerNotify {
    void OnCombatantAdded(CAgent* agent) override { Add("added " + std::to_string(agent->GetAgentId())); }
    void OnCombatantRemoved(CAgent* agent) override { Add("removed " + std::to_string(agent->GetAgentId())); }
    void OnEventAdded(CCombatTrackerEvent* e) override { Add("event+ " + Describe(e)); }
    void OnEventRemoved(CCombatTrackerEvent* e) override { Add("event- " + Describe(e)); }
    void OnWarningStateChanged(CAgent*, int state) override { ++warnings[state == 2 ? 1 : 0]; }
    void OnShutdown() override {
        Add("shutdown");
        if (leaveAtShutdown)
            CombatTrackerGet()->UnregisterNotify(this);
    }
    static std::string Describe(const CCombatTrackerEvent* e) {
        std::string text = Ui::CombatTrackerEventTypeName(e->GetEventType());
        text += " " + std::to_string(e->GetSourceAgentId()) + ">" + std::to_string(e->GetTargetAgentId());
        if (e->GetEventType() == Ui::COMBAT_TRACKER_EVENT_TYPE_HEALTH_ADJUSTMENT)
            text += " " + std::to_string(static_cast<int>(e->GetHealthDelta()));
        if (e->IsCritical())
            text += " crit";
        if (e->GetHitCount())
            text += " x" + std::to_string(e->GetHitCount());
        return text;
    }
    void Add(std::string line) { lines.push_back(std::move(line)); }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
    std::vector<std::string> lines;
    unsigned warnings[2] = {};
    bool leaveAtShutdown = true;
};

struct CChatLines final : IWldChat {
    void AddCoded(uint32_t channel, uint32_t kind, TextCoded coded, const char16_t*) override {
        lines.push_back({channel, kind, coded.words});
    }
    struct Line {
        uint32_t channel, kind;
        std::u16string words;
    };
    std::vector<Line> lines;
};

struct CDeathListener final : Ui::IDamageLogNotify {
    void OnDeathLogReady() override { ++ready; }
    unsigned ready = 0;
};

class CombatTracker : public CharCliLocalTest {
protected:
    void SetUp() override {
        // The warning's first pulse draws a random delay.
        TestRandomStartup();
        CharCliLocalTest::SetUp();
        CombatTrackerSetSkillQuery(&TestSkills);
        hero = JoinLocalPlayer(1, HERO);
        wolf = Monster(WOLF);
        Monster(BOAR);
        ASSERT_TRUE(Feed(One(136, WOLF) + One(136, BOAR)));  // finalized
        ASSERT_TRUE(hero && wolf && wolf->IsFinalized());
        ASSERT_TRUE(Feed(Health(HERO, 0, 500, 500) + Health(WOLF, 0, 300, 300) + Health(BOAR, 0, 300, 300)));
        tracker = CombatTrackerGet();
        tracker->EnterVara();
        tracker->RegisterNotify(&rec);
        // What the agent-view context's character views bring.
        for (uint32_t id : {HERO, WOLF, BOAR})
            tracker->AddCombatant(chartest::Find(id));
        rec.Take();
    }
    void TearDown() override {
        if (tracker->IsInitialized())
            tracker->LeaveVara();
        DamageLogGet()->LeaveVara();
        CombatTrackerSetSkillQuery(nullptr);
        CombatTrackerSetDamageMeterActive(false);
        WldSetChat(nullptr);
        CharCliLocalTest::TearDown();
    }

    static std::string Health(uint32_t agentId, uint8_t lifeState, float health, float maximum) {
        return MsgPeerWriter(187).Packed(agentId).Byte(lifeState).Raw(Float(health) + Float(maximum) + Float(1) +
                                                                        Float(0) + Float(0) + Float(0) + Float(0));
    }
    // A health change as message 186 carries it.
    static std::string Change(uint32_t agentId, float delta, uint8_t kind = 0, uint32_t source = 0) {
        return MsgPeerWriter(186).Packed(agentId).Raw(Float(delta) + Float(0)).Word(0).Byte(kind).Packed(0).Packed(
            source);
    }
    // The server's combat event (agent event 36) on target from source.
    static void Hit(uint32_t target, uint32_t source, uint32_t amount, uint16_t hitFlags = 0) {
        uint8_t event[22] = {36};
        std::memcpy(event + 1, &source, 4);
        event[9] = event[10] = 255;
        std::memcpy(event + 11, &amount, 4);
        std::memcpy(event + 19, &hitFlags, 2);
        ASSERT_TRUE(chartest::PostEvent(target, 0x10, event, sizeof event));
    }
    static void Kill(uint32_t agentId, uint8_t code = 37) {
        uint8_t event[12] = {code};
        ASSERT_TRUE(chartest::PostEvent(agentId, 0x10, event, sizeof event));
    }
    CCombatantHistory* History(uint32_t agentId) { return tracker->FindHistory(agentId); }
    void Step(float seconds, float dt = 0.05f) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt) {
            CFakeClock::AdvanceMs(static_cast<uint32_t>(dt * 1000.0f + 0.5f));
            tracker->Advance(dt);
        }
    }

    CFakeClock clock{1000};
    CharClient::CCharacter* hero = nullptr;
    CharClient::CCharacter* wolf = nullptr;
    CCombatTracker* tracker = nullptr;
    CTrackerRecorder rec;
};

}  // namespace

TEST_F(CombatTracker, HitsNearThePlayerAreRecordedOthersOnlyForTheDamageMeter) {
    EXPECT_EQ(tracker->GetCombatantCount(), 3u);
    Hit(WOLF, HERO, 120, 0x1);  // the hero's critical strike on the Wolf
    Hit(HERO, WOLF, 35);
    Hit(BOAR, WOLF, 10);  // neither is the player
    CombatTrackerSetDamageMeterActive(true);
    Hit(BOAR, WOLF, 11);
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"event+ health_adjustment 40>41 -120 crit",
                                                    "event+ health_adjustment 41>40 -35",
                                                    "event+ health_adjustment 41>42 -11"}));
    // Newest first.
    ASSERT_NE(tracker->GetFirstEvent(), nullptr);
    EXPECT_EQ(tracker->GetFirstEvent()->GetTargetAgentId(), BOAR);
    EXPECT_EQ(tracker->GetNextEvent(tracker->GetFirstEvent())->GetTargetAgentId(), HERO);
}

TEST_F(CombatTracker, AnEventLivesThirtySecondsToTheMillisecond) {
    Hit(WOLF, HERO, 5);
    rec.Take();
    CFakeClock::AdvanceMs(29990);
    tracker->Advance(0.0f);
    EXPECT_EQ(tracker->GetEventCount(), 1u);
    CFakeClock::AdvanceMs(10);
    tracker->Advance(0.0f);
    EXPECT_EQ(tracker->GetEventCount(), 0u);
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"event- health_adjustment 40>41 -5"}));
}

TEST_F(CombatTracker, AnAgentThatGoesTakesItsHistoryAndEveryEventNamingIt) {
    Hit(WOLF, HERO, 5);
    Hit(HERO, WOLF, 6);
    Hit(HERO, BOAR, 7);
    History(HERO)->RecordHealthChange(-9, 0, 1, &BLEED, chartest::Find(WOLF), 0);  // a tick held back
    ASSERT_EQ(History(HERO)->GetQueuedCount(), 1u);
    rec.Take();
    // The Wolf's agent leaves the world: its character goes, and with it
    // everything that points at it, the tick the hero's history held too.
    ASSERT_TRUE(chartest::Remove(WOLF));
    EXPECT_EQ(History(HERO)->GetQueuedCount(), 0u);
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"removed 41", "event- health_adjustment 41>40 -6",
                                                    "event- health_adjustment 40>41 -5"}));
    EXPECT_EQ(tracker->FindHistory(WOLF), nullptr);
    EXPECT_EQ(tracker->GetEventCount(), 1u);
    unsigned cursor = 0;
    std::vector<uint32_t> left;
    while (CAgent* agent = tracker->EnumCombatants(&cursor))
        left.push_back(agent->GetAgentId());
    EXPECT_EQ(left, (std::vector<uint32_t>{HERO, BOAR}));
    EXPECT_EQ(tracker->GetWarningState(chartest::Find(WOLF)), 1);  // no history (and no agent)
}

TEST_F(CombatTracker, ThePlayersExperienceGainsAreRecordedWithTheirBonus) {
    // Core stats arrive after the history was made; gains follow.
    ASSERT_TRUE(Feed(MsgPeerWriter(147).Packed(HERO).Raw(std::string(45, '\x01')).Byte(2).Byte(2).Byte(3)));
    ASSERT_TRUE(Feed(MsgPeerWriter(155).Packed(HERO).Packed(1000).Packed(0).Byte(1)));
    ASSERT_TRUE(Feed(MsgPeerWriter(155).Packed(HERO).Packed(1300).Packed(100).Byte(1)));
    std::vector<std::string> gains;
    for (Ui::CCombatTrackerEvent* e = tracker->GetFirstEvent(); e; e = tracker->GetNextEvent(e))
        gains.push_back(std::to_string(static_cast<int>(e->GetExperienceBaseDelta())) + "+" +
                        std::to_string(static_cast<int>(e->GetExperienceBonusDelta())) + " " +
                        std::to_string(e->GetSourceAgentId()) + ">" + std::to_string(e->GetTargetAgentId()));
    // Newest first; the first gain counts from the core stats' start.
    ASSERT_EQ(gains.size(), 2u);
    EXPECT_EQ(gains[0], "200+100 40>40");
    EXPECT_EQ(History(HERO)->GetFlags() & Ui::COMBAT_HISTORY_CORE_STATS_REGISTERED,
              Ui::COMBAT_HISTORY_CORE_STATS_REGISTERED);
    // The core stats going away unregister the history.
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(One(148, HERO))); }), 0u);
    EXPECT_EQ(History(HERO)->GetFlags() & Ui::COMBAT_HISTORY_CORE_STATS_REGISTERED, 0u);
}

TEST_F(CombatTracker, EnduranceChangesOfThePlayerCarryNoSourceAndFillTheEnergyMeter) {
    ASSERT_TRUE(Feed(MsgPeerWriter(173).Packed(HERO).Packed(90).Packed(100).Packed(100)));
    Step(0.05f);  // the history finds the endurance that came after it
    ASSERT_TRUE(Feed(MsgPeerWriter(175).Packed(HERO).Packed(60)));
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"event+ energy_adjustment 0>40"}));
    EXPECT_EQ(tracker->GetFirstEvent()->GetEnergyDelta(), -30.0f);
    Step(1.0f);
    EXPECT_NEAR(tracker->GetEnergyRatio(chartest::Find(HERO)), 0.6f, 1e-3f);
    // The endurance going away unregisters the history.
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(One(174, HERO))); }), 0u);
    EXPECT_EQ(History(HERO)->GetFlags() & Ui::COMBAT_HISTORY_ENDURANCE_REGISTERED, 0u);
}

TEST_F(CombatTracker, DeathDownedAndLeavingPlay) {
    Kill(HERO, 38);
    Kill(HERO, 37);
    Kill(BOAR, 37);  // not near the player
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"event+ downed 0>40", "event+ death 0>40"}));
    tracker->RegisterNotify(&rec);  // once only
    tracker->LeaveVara();
    // Every listener hears the shutdown once and leaves in it; the histories
    // and events go without further word.
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"shutdown"}));
    EXPECT_EQ(tracker->GetCombatantCount(), 0u);
    EXPECT_EQ(tracker->GetFirstEvent(), nullptr);
    // A character's notifications reach no history any more.
    Hit(HERO, WOLF, 5);
    EXPECT_EQ(tracker->GetFirstEvent(), nullptr);
}

TEST_F(CombatTracker, ConditionTicksOnThePlayerAreSpacedOutAndMergedBySkill) {
    CCombatantHistory* history = History(HERO);
    ASSERT_NE(history, nullptr);
    CAgent* wolfAgent = chartest::Find(WOLF);
    // Three ticks of different conditions in one frame: one at once, then
    // one every third of a second. A strike goes straight through.
    history->RecordHealthChange(-30, 0, 1, &BLEED, wolfAgent, 0);
    history->RecordHealthChange(-20, 0, 1, &POISON, wolfAgent, 0);
    history->RecordHealthChange(-12, 0, 1, &STRIKE, wolfAgent, 0);
    history->RecordHealthChange(-10, 0, 1, &TORMENT, wolfAgent, 0);
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"event+ health_adjustment 41>40 -12"}));
    EXPECT_EQ(history->GetQueuedCount(), 3u);
    Step(0.05f);
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"event+ health_adjustment 41>40 -30"}));
    Step(0.25f);
    EXPECT_TRUE(rec.Take().empty());
    Step(0.10f);
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"event+ health_adjustment 41>40 -20"}));
    Step(1.0f);
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"event+ health_adjustment 41>40 -10"}));

    // Two ticks of one skill in the queue become one with the sum.
    history->RecordHealthChange(-7, 0, 1, &BLEED, wolfAgent, 0);
    history->RecordHealthChange(-8, 0, 1, &BLEED, wolfAgent, 0);
    EXPECT_EQ(history->GetQueuedCount(), 1u);
    Step(0.05f);
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"event+ health_adjustment 41>40 -15"}));

    // A condition of three hits: the whole goes to the tracker at once, the
    // thirds wait.
    history->RecordHealthChange(-90, 0, 1, &BLEED, wolfAgent, 3);
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"event+ health_adjustment 41>40 -90 x3"}));
    EXPECT_EQ(history->GetQueuedCount(), 1u);
    Step(0.05f);
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"event+ health_adjustment 41>40 -90"}));

    // The server's hit count is capped: between two monsters (kept for the
    // damage meter, never queued) 100000 hits make 50 ticks and the whole.
    CombatTrackerSetDamageMeterActive(true);
    History(BOAR)->RecordHealthChange(-100000, 0, 1, &BLEED, wolfAgent, 100000);
    EXPECT_EQ(rec.Take().size(), 51u);
    // A decrease of change kind 0 from a skill that is no condition is not shown.
    history->RecordHealthChange(-5, 0, 0, &STRIKE, wolfAgent, 0);
    EXPECT_TRUE(rec.Take().empty());
}

TEST_F(CombatTracker, TheLowHealthWarningPulsesFasterBelowAThird) {
    ASSERT_TRUE(Feed(Health(HERO, 0, 200, 500)));  // 40 %
    Step(0.5f);  // the first pulse waits up to half a second
    rec.warnings[0] = rec.warnings[1] = 0;
    Step(4.0f);
    EXPECT_GE(rec.warnings[0], 3u);
    EXPECT_LE(rec.warnings[0], 5u);
    EXPECT_EQ(rec.warnings[1], 0u);
    ASSERT_TRUE(Feed(Health(HERO, 0, 150, 500)));  // 30 %
    Step(1.0f);
    rec.warnings[0] = rec.warnings[1] = 0;
    Step(4.0f);
    EXPECT_GE(rec.warnings[1], 7u);
    EXPECT_LE(rec.warnings[1], 9u);
    // Meters follow the health; a pool without a maximum reads empty.
    EXPECT_NEAR(tracker->GetHealthRatio(chartest::Find(HERO)), 0.3f, 1e-3f);
    EXPECT_FLOAT_EQ(tracker->GetHealthRatioTarget(chartest::Find(HERO)), 0.3f);
    ASSERT_TRUE(Feed(Health(WOLF, 0, 10, 0)));
    Step(0.1f);
    EXPECT_EQ(tracker->GetHealthRatioTarget(chartest::Find(WOLF)), 0.0f);
}

TEST_F(CombatTracker, NotableEventsWriteTheirCombatLine) {
    CChatLines chat;
    WldSetChat(&chat);
    CAgent* heroAgent = chartest::Find(HERO);
    CAgent* wolfAgent = chartest::Find(WOLF);
    // The Wolf's named strike on the hero, critical: incoming critical line.
    History(HERO)->RecordCombatHit(35, 0, &STRIKE, wolfAgent, 0x1);
    // The hero's strike on the Wolf: outgoing strike line.
    History(WOLF)->RecordCombatHit(20, 0, &STRIKE, heroAgent, 0);
    // A hit without a skill name writes nothing.
    Hit(HERO, WOLF, 3);
    ASSERT_EQ(chat.lines.size(), 2u);
    EXPECT_EQ(chat.lines[0].channel, 6u);
    EXPECT_EQ(chat.lines[0].kind, 3u);
    EXPECT_EQ(chat.lines[1].channel, 11u);
    EXPECT_EQ(chat.lines[1].kind, 4u);
    for (auto [line, textId] : {std::pair{0, 242483u}, std::pair{1, 114793u}}) {
        const std::u16string head = TextEncodeStr(textId).words;
        EXPECT_EQ(chat.lines[line].words.compare(0, head.size(), head), 0) << textId;
        EXPECT_TRUE(TextValidateCoded(chat.lines[line].words.c_str()));
    }
    // The number parameter holds the hit's size.
    const std::u16string number = {char16_t(0x0100 + TEXT_PARAM_NUMBER_FIRST), char16_t(0x0100 + 35)};
    EXPECT_NE(chat.lines[0].words.find(number), std::u16string::npos);
}

TEST_F(CombatTracker, TheDamageLogKeepsThePlayersIncomingHitsForTheDeathBreakdown) {
    CDamageLog* log = DamageLogGet();
    log->EnterVara();
    CDeathListener death;
    log->RegisterNotify(&death);
    ASSERT_EQ(log->GetBoundCharacter(), hero);
    Hit(HERO, WOLF, 30);
    Hit(HERO, WOLF, 0);  // a hit of nothing is kept
    Hit(HERO, BOAR, 12);
    Hit(WOLF, HERO, 50);  // outgoing: not the log's
    ASSERT_EQ(log->GetEntryCount(), 3u);
    // Oldest first, as the breakdown reads them.
    const CDamageLogEntry* oldest = log->GetLastEntry();
    EXPECT_EQ(oldest->GetTotal(), 30.0f);
    EXPECT_EQ(oldest->GetCount(), 1);
    EXPECT_EQ(log->GetPrevEntry(oldest)->GetTotal(), 0.0f);
    EXPECT_EQ(log->GetPrevEntry(oldest)->GetSourceIndex(), oldest->GetSourceIndex());
    EXPECT_NE(log->GetFirstEntry()->GetSourceIndex(), oldest->GetSourceIndex());

    // A heal short of full health keeps the log.
    ASSERT_TRUE(Feed(Change(HERO, -100) + Change(HERO, 40, 1)));
    EXPECT_EQ(log->GetEntryCount(), 3u);

    // Dead, nothing ages; the hits the dead character still takes are kept
    // up to a bound.
    Kill(HERO);
    EXPECT_EQ(death.ready, 1u);
    CFakeClock::AdvanceMs(60000);
    log->Advance(0.016f);
    EXPECT_EQ(log->GetEntryCount(), 3u);
    for (int i = 0; i < 300; ++i)
        Hit(HERO, WOLF, 1);
    EXPECT_EQ(log->GetEntryCount(), Ui::DAMAGE_LOG_MAX_ENTRIES);

    // Alive again, old entries go after 45 s; full health clears it all and
    // releases the sources.
    log->Clear();
    EXPECT_EQ(log->GetSourceName(0), nullptr);  // released with its entries
    ASSERT_TRUE(Feed(Health(HERO, 0, 400, 500)));
    uint8_t alive[2] = {58, 0};
    ASSERT_TRUE(chartest::PostEvent(HERO, 0x10, alive, sizeof alive));
    ASSERT_TRUE(hero->IsAlive());
    Hit(HERO, WOLF, 5);
    CFakeClock::AdvanceMs(45001);
    Hit(HERO, WOLF, 6);
    log->Advance(0.016f);
    ASSERT_EQ(log->GetEntryCount(), 1u);
    EXPECT_EQ(log->GetFirstEntry()->GetTotal(), 6.0f);
    ASSERT_TRUE(Feed(Change(HERO, 100, 1)));
    EXPECT_EQ(log->GetEntryCount(), 0u);
    log->UnregisterNotify(&death);
}
