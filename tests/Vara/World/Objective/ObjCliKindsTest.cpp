// The objective kinds from their messages: counters and culls as fractions
// (divisions by zero and values out of range read as the nearest bound),
// collect-item countdowns, escort targets by scale, capture teams, event
// statuses, repair gadgets, paused and firing timers, the WvW kinds and a
// defended gadget's health.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/Vara/World/Objective/ObjTestSupport.h"

namespace {

using namespace objtest;

class ObjCliKindsTest : public ObjectiveTest {};

// The Guid the content gives entry n.
Guid EntryGuid(uint32_t n) {
    // The number fills the first four bytes and the last byte is fixed; the bytes between stay
    // zero, so two entries differ only by n.
    Guid guid = {};
    std::memcpy(&guid, &n, 4);
    reinterpret_cast<uint8_t*>(&guid)[15] = 0xA5;
    return guid;
}

// The message carries the target before the start, and the parameters follow that order. A board
// of 0 makes a counter without content.
std::string Counter(uint32_t id, uint32_t flags, uint32_t target, uint32_t start, uint32_t board = 0,
                    uint32_t entry = 0) {
    // The constant 3 is the value the tests read back through GetExtra.
    return Wire(835).V(id).T(u"count").V(flags).V(target).V(start).V(3).V(board).G(EntryGuid(entry));
}

// Progress is the distance covered from the start over the whole distance to the target. Counting
// up from 5 to 15, a count of 10 gives 5 / 10 = 0.5; counting down from 20 to 10, a count of 15
// gives the same.
TEST_F(ObjCliKindsTest, CountersReportTheirProgressInBothDirections) {
    constexpr uint32_t DOWN = CObjectiveCounter::FLAG_COUNTING_DOWN;
    const struct {
        uint32_t flags, start, target, count;
        float percent;
        uint32_t dropsOrChecks;
    } cases[] = {
        {0, 5, 15, 10, 0.5f, 0},
        {DOWN, 20, 10, 15, 0.5f, 0},
        {0, 5, 15, 15, 1.0f, 0},
        // Out of range: kept as sent, read as the nearest bound.
        {0, 5, 15, 40, 1.0f, 1},
        {DOWN, 20, 10, 25, 0.0f, 1},
        // Start equal to target: no progress to divide.
        {0, 7, 7, 7, 0.0f, 0},
    };
    uint32_t id = 100;
    for (const auto& c : cases) {
        // Each case needs a fresh id, because a create that repeats an id is dropped.
        ++id;
        ASSERT_EQ(Send({Counter(id, c.flags, c.target, c.start)}), 0u);
        const CObjectiveCounter* counter = Get(id)->GetCounter();
        ASSERT_NE(counter, nullptr);
        EXPECT_EQ(counter->GetCount(), c.start);
        // Two results are kept apart here: Send must report no dropped message, while the checks
        // raised during the update are counted. An out-of-range count is therefore reported but
        // still accepted.
        const unsigned checks = ChecksDuring([&] { EXPECT_EQ(Send({Wire(834).V(id).V(c.count)}), 0u); });
        EXPECT_EQ(checks, c.dropsOrChecks) << c.start << " " << c.target << " " << c.count;
        // The raw count survives even when the fraction is bounded: 40 stays 40 although 35 / 10
        // reads as 1.
        EXPECT_EQ(counter->GetCount(), c.count);
        EXPECT_FLOAT_EQ(counter->GetPercent(), c.percent) << c.start << " " << c.target << " " << c.count;
        EXPECT_EQ(counter->GetExtra(), 3u);
    }
}

// A scaling counter gets its progress as a ready fraction through its own create and update
// messages, with no start, target or count.
TEST_F(ObjCliKindsTest, AScalingCounterIsAFractionOnly) {
    constexpr uint32_t SCALING = CObjectiveCounter::FLAG_SCALING, DOWN = CObjectiveCounter::FLAG_COUNTING_DOWN;
    ASSERT_EQ(Send({Wire(837).V(1).T(u"up").V(SCALING).V(0), Wire(837).V(2).T(u"down").V(SCALING | DOWN).V(0)}), 0u);
    EXPECT_EQ(Send({Wire(836).V(1).F(0.25f), Wire(836).V(2).F(0.25f)}), 0u);
    EXPECT_FLOAT_EQ(Get(1)->GetCounter()->GetPercent(), 0.25f);
    // The same 0.25 was sent to both; counting down reads it from the other end, 1 - 0.25.
    EXPECT_FLOAT_EQ(Get(2)->GetCounter()->GetPercent(), 0.75f);
    EXPECT_TRUE(Get(1)->GetCounter()->IsScaling());
    // A NaN reads as nothing done; a count has no place in it.
    ChecksDuring([&] { EXPECT_EQ(Send({Wire(836).V(1).F(std::numeric_limits<float>::quiet_NaN())}), 0u); });
    EXPECT_EQ(Get(1)->GetCounter()->GetPercent(), 0.0f);
    // A whole-number count sent to a scaling counter is dropped.
    EXPECT_EQ(Send({Wire(834).V(1).V(4)}), 1u);
    // The two creates refuse each other's kind.
    EXPECT_EQ(Send({Wire(837).V(3).T(u"x").V(0).V(0), Counter(4, SCALING, 10, 0)}), 2u);
    // A refused create must leave nothing behind under its id.
    EXPECT_EQ(Get(3), nullptr);
    EXPECT_EQ(Get(4), nullptr);
}

// Three cases: a board that has the entry, the same board without it, and no board at all.
TEST_F(ObjCliKindsTest, ACounterFindsItsLeaderboardEntry) {
    ASSERT_EQ(Send({Counter(1, 0, 10, 0, LEADERBOARD, 0x52), Counter(2, 0, 10, 0, LEADERBOARD, 0x99),
                    Counter(3, 0, 10, 0)}),
              0u);
    const void* board = ContentContext()->FindByDataId(ContentSchema::CONTENT_TYPE_LEADERBOARD, LEADERBOARD);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(Get(1)->GetContent(), board);
    // Must stop the test on null, since the comparison below reads through the pointer.
    ASSERT_NE(Get(1)->GetContentEntry(), nullptr);
    const Guid entry = MakeGuid(0x52);
    EXPECT_EQ(std::memcmp(Get(1)->GetContentEntry(), &entry, sizeof entry), 0);
    EXPECT_EQ(Get(2)->GetContent(), board);
    // An unknown entry does not cost the counter its board, so callers must test the entry
    // separately from the content.
    EXPECT_EQ(Get(2)->GetContentEntry(), nullptr);
    EXPECT_EQ(Get(3)->GetContent(), nullptr);
}

TEST_F(ObjCliKindsTest, CullsAndIntimidateTextsAndBreakMorale) {
    ASSERT_EQ(Send({Wire(842).V(1).T(u"cull").V(5).V(10), Wire(842).V(2).T(u"").V(0).V(0),
                    Wire(828).V(3).T(u"morale").T(u"").V(3), Wire(858).V(4).T(u"").T(u"second").V(0).V(6),
                    Wire(855).V(5).V(4).T(u"eight ch")}),
              0u);
    // The cull update sends the count, then the target: 15 of 10 is held at 1.
    EXPECT_EQ(Send({Wire(841).V(1).V(15).V(10), Wire(841).V(2).V(1).V(0), Wire(829).V(3).B(40)}), 0u);
    EXPECT_FLOAT_EQ(Get(1)->GetCull()->GetPercent(), 1.0f);
    // With a target of 0 a cull reads as complete, unlike a counter whose start equals its target,
    // which reads 0.
    EXPECT_FLOAT_EQ(Get(2)->GetCull()->GetPercent(), 1.0f);
    // A cull without text still answers a string, while break morale and intimidate below answer
    // null, which Str shows as "(null)".
    EXPECT_EQ(Str(Get(2)->GetCull()->GetText()), "");
    // The flags were sent as 5, binary 101: bits 0 and 2 are set and bit 1 is clear.
    EXPECT_EQ(Get(1)->GetCull()->GetFlagBit0(), 1u);
    EXPECT_EQ(Get(1)->GetCull()->GetFlagBit1(), 0u);
    EXPECT_EQ(Get(1)->GetCull()->GetFlagBit2(), 1u);
    const CObjectiveBreakMorale* morale = Get(3)->GetBreakMorale();
    EXPECT_EQ(Str(morale->GetSecondText()), "(null)");
    EXPECT_EQ(morale->GetValue(), 40u);
    EXPECT_EQ(morale->GetFlagBit1(), 1u);
    EXPECT_EQ(Str(Get(4)->GetIntimidate()->GetText()), "(null)");
    EXPECT_EQ(Str(Get(4)->GetIntimidate()->GetSecondText()), "second");
    // An inline text keeps seven of the eight characters a message holds.
    EXPECT_EQ(Str(Get(5)->GetInteractWithGadget()->GetText()), "eight c");
}

TEST_F(ObjCliKindsTest, CollectItemsCountDownOnTheClock) {
    ASSERT_EQ(Send({Wire(833).V(1).V(ITEM).V(55).T(u"items")}), 0u);
    const CObjectiveCollectItems* items = Get(1)->GetCollectItems();
    EXPECT_NE(items->GetItemDef(), nullptr);
    // Starts as a non-null pointer, so the null below proves that the getter wrote its result.
    const void* species = &species;
    items->GetSpeciesDef(&species);
    EXPECT_EQ(species, nullptr);
    EXPECT_EQ(items->GetTimeRemaining(), 0u);
    EXPECT_EQ(Send({Wire(832).V(1).V(2).V(5).F(0.4f).V(60000)}), 0u);
    EXPECT_EQ(items->GetTimeRemaining(), 60000u);
    EXPECT_EQ(items->GetNeeded(), 5u);
    // Moving the clock is enough, because the remaining time follows from it on reading: 60000 -
    // 30000.
    CFakeClock::AdvanceMs(30000);
    EXPECT_EQ(items->GetTimeRemaining(), 30000u);
    CFakeClock::AdvanceMs(60000);
    // The clock is now 30000 ms past the end; the result stops at 0 instead of wrapping to a huge
    // unsigned number.
    EXPECT_EQ(items->GetTimeRemaining(), 0u);
}

// The target is a base of 10 plus 2 for each step, and the scale picks the number of steps. Scale
// 5 gives three steps, 10 + 6 = 16; scales 11 and 20 both give six, 22. The huge value 0xFFFFFFFE
// lands in the lowest band, not the highest.
TEST_F(ObjCliKindsTest, AnEscortTargetsOneStepPerScaleBand) {
    ASSERT_EQ(Send({Wire(848).V(1).T(u"e").T(u"").V(0).V(10).V(2)}), 0u);
    CObjective* escort = Get(1);
    const struct {
        uint32_t scale, target;
    } cases[] = {{1, 10 + 1 * 2}, {5, 10 + 3 * 2}, {11, 10 + 6 * 2}, {20, 10 + 6 * 2}, {0xFFFFFFFE, 10 + 1 * 2}};
    for (const auto& c : cases) {
        escort->SetScale(c.scale);
        EXPECT_EQ(escort->GetEscort()->GetTarget(), c.target) << c.scale;
    }
}

TEST_F(ObjCliKindsTest, ACaptureLocationNeedsItsTargetTeam) {
    // Team 99 is unknown, so the create is dropped and id 1 stays free for the valid create below.
    EXPECT_EQ(Send({Wire(830).V(1).V(99).V(0).F(0).T(u"")}), 1u);
    EXPECT_EQ(Get(1), nullptr);
    ASSERT_EQ(Send({Wire(830).V(1).V(TEAM_A).V(0).F(0.1f).T(u"")}), 0u);
    ASSERT_TRUE(Follow(1));
    // Each update replaces the progress and both teams. The second sends 0 for team A, which
    // clears it, and leaves the target team from the create alone.
    EXPECT_EQ(Send({Wire(831).V(1).F(0.5f).V(TEAM_A).V(TEAM_B), Wire(831).V(1).F(0.75f).V(0).V(TEAM_B)}), 0u);
    const CObjectiveCaptureLocation* capture = Get(1)->GetCaptureLocation();
    // Only a starts non-null, because it is the one expected to be cleared; b and target must be
    // filled in.
    const void *a = &a, *b = nullptr, *target = nullptr;
    capture->GetTeamA(&a);
    capture->GetTeamB(&b);
    capture->GetTargetTeam(&target);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, ContentContext()->GetDef320(TEAM_B));
    EXPECT_EQ(target, ContentContext()->GetDef320(TEAM_A));
    EXPECT_FLOAT_EQ(capture->GetProgress(), 0.75f);
    EXPECT_EQ(Str(capture->GetText()), "(null)");
    EXPECT_EQ(capture->IsFlagBit1Clear(), 1u);
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"update 1", "update 1"}));
}

// Statuses arrive for keys 7, 3 and 5 and are read back in ascending key order, so an index is
// valid only until another key arrives.
TEST_F(ObjCliKindsTest, EventStatusesAreKeptByKeyAndToldOnChange) {
    ASSERT_EQ(Send({Wire(850).V(1).B(2).T(u"")}), 0u);
    ASSERT_TRUE(Follow(1));
    const CObjectiveEventStatus* status = Get(1)->GetEventStatus();
    EXPECT_EQ(status->GetText(), nullptr);
    EXPECT_EQ(Send({Wire(849).V(1).V(7).B(3)}), 0u);
    // A new key with status 3 is stored without a notice, whereas the new keys below with statuses
    // 2 and 1 are told.
    EXPECT_TRUE(rec.Take().empty());
    EXPECT_EQ(Send({Wire(849).V(1).V(3).B(2), Wire(849).V(1).V(3).B(2), Wire(849).V(1).V(5).B(1)}), 0u);
    // Three messages give two notices: repeating status 2 for key 3 changes nothing.
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"update 1", "update 1"}));
    ASSERT_EQ(status->GetStatusCount(), 3u);
    const uint32_t keys[] = {3, 5, 7}, statuses[] = {2, 1, 3};
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(status->GetStatusKey(i), keys[i]);
        EXPECT_EQ(status->GetStatus(i), statuses[i]);
        EXPECT_EQ(Get(1)->GetEventView()->GetEventKey(i), keys[i]);
    }
    EXPECT_EQ(status->CountStatus2(), 1u);
    EXPECT_EQ(status->CountStatus1(), 1u);
    EXPECT_EQ(status->GetFlagBit1(), 1u);
    EXPECT_EQ(Send({Wire(851).V(1)}), 0u);
    EXPECT_TRUE(status->IsFinalized());
    // Finalizing works once. The second message is dropped, and neither one tells the listeners.
    EXPECT_EQ(Send({Wire(851).V(1)}), 1u);
    EXPECT_TRUE(rec.Take().empty());
}

// Follows the list through adds, a repeated add, a removal and a value change, and shows that an
// index does not stay with its gadget.
TEST_F(ObjCliKindsTest, RepairGadgetsKeepTheirListAndTheLastTakesARemovedPlace) {
    ASSERT_EQ(Send({Wire(865).V(1).V(1)}), 0u);
    ASSERT_TRUE(Follow(1));
    EXPECT_EQ(Send({Wire(862).V(1).V(10).T(u"A").F(0.1f), Wire(862).V(1).V(20).T(u"B").F(0.2f),
                    Wire(862).V(1).V(30).T(u"C").F(0.3f), Wire(862).V(1).V(10).T(u"A2").F(0.9f)}),
              0u);
    const CObjectiveRepairGadgets* repair = Get(1)->GetRepairGadgets();
    ASSERT_EQ(repair->GetRepairGadgetCount(), 3u);
    // The repeated add for gadget 10 counts as no drop, yet its text "A2" and value 0.9 are
    // ignored.
    EXPECT_EQ(Str(repair->GetRepairGadget(0)->text.Str()), "A");
    EXPECT_FLOAT_EQ(repair->GetRepairGadget(0)->value, 0.1f);
    // Removing 10 from 10, 20, 30 moves 30 into slot 0, leaving 30, 20. The value for 20 is then
    // found by id in slot 1.
    EXPECT_EQ(Send({Wire(863).V(1).V(10), Wire(864).V(1).V(20).F(0.5f)}), 0u);
    ASSERT_EQ(repair->GetRepairGadgetCount(), 2u);
    EXPECT_EQ(Str(repair->GetRepairGadget(0)->text.Str()), "C");
    EXPECT_EQ(repair->GetRepairGadget(0)->gadgetId, 30u);
    EXPECT_EQ(Str(repair->GetRepairGadget(1)->text.Str()), "B");
    EXPECT_FLOAT_EQ(repair->GetRepairGadget(1)->value, 0.5f);
    // Three adds, one removal and one value change; the repeated add told nobody.
    EXPECT_EQ(rec.Take().size(), 5u);
    EXPECT_EQ(Send({Wire(863).V(1).V(10), Wire(864).V(1).V(99).F(1)}), 2u);
    EXPECT_TRUE(rec.Take().empty());
    Get(1)->Reset();
    EXPECT_EQ(repair->GetRepairGadgetCount(), 0u);
}

// Three kinds share the same pattern: the create leaves the timer idle, an update message starts
// it and tells the listeners, and running out tells them once more.
TEST_F(ObjCliKindsTest, TimersCountDownPauseAndTellTheirListenersWhenTheyFire) {
    ASSERT_EQ(Send({Wire(868).V(1).V(1).V(4).T(u""), Wire(870).V(2).V(0).V(0).T(u"rot"), Wire(853).V(3).G(MakeGuid(1)).T(u"")}),
              0u);
    for (uint32_t id : {1u, 2u, 3u})
        ASSERT_TRUE(Follow(id));
    const CObjectiveTimer* timer = Get(1)->GetTimer();
    EXPECT_EQ(timer->GetTimeRemaining(), 0u);
    EXPECT_EQ(Send({Wire(867).V(1).V(20000).B(0), Wire(869).V(2).V(500), Wire(852).V(3).V(800)}), 0u);
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"update 1", "update 2", "update 3"}));
    Step(10000);
    EXPECT_EQ(timer->GetTimeRemaining(), 10000u);
    // Timers 2 and 3 ran out after 500 and 800 ms, while timer 1 still has half of its 20000 ms.
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"update 2", "update 3"}));
    EXPECT_EQ(Get(2)->GetTimeRotation()->GetTimeRemaining(), 0u);
    EXPECT_EQ(Get(3)->GetUpgrade()->GetTimeRemaining(), 0u);
    // Paused with 10000 ms left, it shows 10000 ms until the next start.
    EXPECT_EQ(Send({Wire(867).V(1).V(10000).B(1)}), 0u);
    // Longer than the 10000 ms left, so a timer that was still running would have fired here. The
    // single notice below comes from the pause message.
    Step(15000);
    EXPECT_EQ(timer->GetTimeRemaining(), 10000u);
    EXPECT_TRUE(timer->IsPaused());
    EXPECT_EQ(rec.Take(), std::vector<std::string>{"update 1"});
    EXPECT_EQ(Send({Wire(867).V(1).V(3000).B(0)}), 0u);
    Step(3000);
    EXPECT_EQ(timer->GetTimeRemaining(), 0u);
    // One notice for the restart message and one for running out 3000 ms later.
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"update 1", "update 1"}));
    EXPECT_EQ(Str(Get(2)->GetTimeRotation()->GetText()), "rot");
    EXPECT_EQ(Str(timer->GetText()), "(null)");
    EXPECT_EQ(timer->GetValue(), 4u);
}

// Each of the first three creates names one unknown record, 99, and is dropped whole. The ids they
// used can then be taken by valid creates.
TEST_F(ObjCliKindsTest, WvwKindsNeedTheirRecordsAndAnUpgradeStartsIdle) {
    EXPECT_EQ(Send({Wire(875).V(1).V(99).V(1).V(2), Wire(879).V(2).V(WVW_OBJECTIVE).V(99).V(5).V(1000).B(1).B(0),
                    Wire(879).V(2).V(99).V(UPGRADE_LINE).V(5).V(1000).B(1).B(0)}),
              3u);
    EXPECT_EQ(Objectives()->GetObjectiveCount(), 0u);
    ASSERT_EQ(Send({Wire(875).V(1).V(WVW_OBJECTIVE).V(1).V(2),
                    Wire(879).V(2).V(WVW_OBJECTIVE).V(UPGRADE_LINE).V(5).V(1000).B(1).B(1),
                    Wire(877).V(3).V(8).T(u"")}),
              0u);
    const void* def = ContentContext()->FindByDataId(OBJ_CONTENT_TYPE_WVW_OBJECTIVE, WVW_OBJECTIVE);
    EXPECT_EQ(Get(1)->GetWvwHold()->GetWvwObjectiveDef(), def);
    EXPECT_EQ(Get(1)->GetWvwHold()->GetValueB(), 2u);
    const CObjectiveWvwUpgrade* upgrade = Get(2)->GetWvwUpgrade();
    EXPECT_EQ(upgrade->GetUpgradeLineDef(), ContentContext()->GetDef67(UPGRADE_LINE));
    Step(2000);
    EXPECT_EQ(upgrade->GetTimeRemaining(), 0u);
    EXPECT_EQ(upgrade->GetFlagBit0(), 1u);
    // Followed only from here, so the two notices below are the update message and the end of its
    // 4000 ms.
    ASSERT_TRUE(Follow(2));
    EXPECT_EQ(Send({Wire(878).V(2).V(3).V(4000).B(2)}), 0u);
    EXPECT_EQ(upgrade->GetTimeRemaining(), 4000u);
    EXPECT_EQ(upgrade->GetTier(), 2u);
    // This is the 3 from the message, a separate value from the remaining time of 4000.
    EXPECT_EQ(upgrade->GetRemaining(), 3u);
    Step(4000);
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"update 2", "update 2"}));
    EXPECT_EQ(Str(Get(3)->GetWvwOrbResetTimer()->GetText()), "(null)");
}

// Health comes from the gadget itself when the client has it, and from the fraction the server
// sent when it does not.
TEST_F(ObjCliKindsTest, ADefendedGadgetReportsItsHealthAndAMaximumOfZeroAsZero) {
    ASSERT_NE(MakeGadget(60, 0, GdRecord().Health(50, 100)), nullptr);
    // A meter whose maximum the server took to 0.
    GadgetClient::CGadget* drained = MakeGadget(61, 0, GdRecord().Health(50, 100));
    ASSERT_NE(drained, nullptr);
    drained->GetHealth()->SetMax(0);
    ASSERT_EQ(Send({Wire(845).V(1).V(9).V(0).T(u"d").T(u"")}), 0u);
    CObjective* defend = Get(1);
    EXPECT_EQ(defend->GetObjectiveType(), 9u);
    EXPECT_EQ(defend->GetDefendGadget()->IsType8Or9(), 1u);
    const struct {
        uint32_t gadget;
        float serverHealth, fraction;
    } cases[] = {{0, 0.3f, 0.3f}, {70, 0.4f, 0.4f}, {60, 0.9f, 0.5f}, {61, 0.9f, 0.0f}};
    for (const auto& c : cases) {
        EXPECT_EQ(Send({Wire(844).V(1).V(c.gadget).F(c.serverHealth)}), 0u);
        EXPECT_FLOAT_EQ(defend->GetDefendGadget()->GetHealthFraction(), c.fraction) << c.gadget;
    }
    // Reset forgets the gadget and goes back to full health, not to the last fraction received.
    defend->Reset();
    EXPECT_EQ(defend->GetDefendGadget()->GetGadgetId(), 0u);
    EXPECT_FLOAT_EQ(defend->GetDefendGadget()->GetHealthFraction(), 1.0f);
}

}  // namespace
