// The season context over message 943 on a fake clock: a season's start,
// final period and end each announced once, by the frame check or at once
// by a message that moves a time into the past; the hidden types; slots
// emptied; and the messages and sums it refuses or saturates.

#include "Vara/World/Season/SeasonContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/Support/FakeClock.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace SeasonClient {
namespace {

constexpr int64_t DAY = int64_t{86400} * TIME_TICKS_PER_SECOND;
constexpr FileTime NOW = TIME_FILETIME_2001 + 400 * uint64_t{DAY};

class CSeasonRecorder final : public IContextNotify, public CTestLines {
public:
    void OnSeasonChanged(const CSeason* s) override { Say("changed", s); }
    void OnSeasonStarted(const CSeason* s) override { Say("started", s); }
    void OnSeasonEnded(const CSeason* s) override { Say("ended", s); }
    void OnSeasonEnding(const CSeason* s) override { Say("ending", s); }

private:
    void Say(const char* what, const CSeason* s) {
        lines.push_back(std::string(what) + " " + std::to_string(s->GetType()) + "/" + std::to_string(s->GetCycle()));
    }
};

class SeasonContextTest : public WorldContextTest {
protected:
    void SetUp() override {
        WorldContextTest::SetUp();
        CContentPackBuilder pack(0);
        const uint32_t ns = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        pack.SetStandardTypeInfo(CONTENT_TYPE_SEASON);
        for (uint32_t id : {1u, 2u})
            pack.AddStandardRecord(CONTENT_TYPE_SEASON, ns, nullptr, 0, id, nullptr, nullptr);
        WritePacks({&pack});
        ASSERT_TRUE(Load());
        Context()->AddNotify(&m_seasons);
    }
    void TearDown() override {
        Context()->RemoveNotify(&m_seasons);
        WorldContextTest::TearDown();
    }
    static CContext* Context() { return SeasonContext(); }
    static std::string Season(uint8_t type, uint8_t cycle, uint32_t def, int64_t start, int64_t end, int64_t lead) {
        return MsgPeerWriter(943)
            .Byte(type).Byte(cycle).Packed(def)
            .Qword(static_cast<uint64_t>(start)).Qword(static_cast<uint64_t>(end)).Qword(static_cast<uint64_t>(lead));
    }
    void Advance(FileTime to) {
        CFakeClock::SetFileTime(to);
        Context()->AdvanceSeasons();
    }
    CFakeClock m_clock{0, NOW};
    CSeasonRecorder m_seasons;
};

TEST_F(SeasonContextTest, ASeasonOfTenDaysEntersItsFinalPeriodAfterNineAndEndsAfterTenOnceEach) {
    ASSERT_TRUE(Feed(Season(0, 0, 1, 0, 10 * DAY, DAY)));
    const CSeason* season = Context()->GetSeason(0, 0);
    ASSERT_TRUE(season);
    EXPECT_TRUE(season->IsActive());
    EXPECT_FALSE(season->IsEnding());
    EXPECT_EQ(season->GetState().textId, TEXT_SEASON_ENDS);
    EXPECT_EQ(season->GetState().time, NOW + 10 * DAY);
    EXPECT_FALSE(season->GetStateText().IsEmpty());
    EXPECT_EQ(m_seasons.Take(), (std::vector<std::string>{"changed 0/0"}));
    // A start equal to the last check is no crossing.
    Advance(NOW + 9 * DAY - 1);
    EXPECT_TRUE(m_seasons.Take().empty());
    Advance(NOW + 9 * DAY + 1);
    EXPECT_TRUE(season->IsEnding());
    EXPECT_EQ(season->GetState().textId, TEXT_SEASON_ENDING);
    Advance(NOW + 9 * DAY + 2);
    EXPECT_EQ(m_seasons.Take(), (std::vector<std::string>{"ending 0/0"}));
    Advance(NOW + 10 * DAY + 1);
    Advance(NOW + 11 * DAY);
    EXPECT_FALSE(season->IsActive());
    EXPECT_EQ(season->GetState().textId, TEXT_SEASON_ENDED);
    EXPECT_EQ(m_seasons.Take(), (std::vector<std::string>{"ended 0/0"}));
}

TEST_F(SeasonContextTest, AMessageThatMovesATimeIntoThePastAnnouncesItAtOnce) {
    // The next season starts in a day: it is no active one yet.
    ASSERT_TRUE(Feed(Season(1, 1, 2, DAY, 20 * DAY, DAY)));
    ASSERT_TRUE(Feed(Season(1, 0, 1, -DAY, 5 * DAY, DAY)));
    EXPECT_EQ(Context()->GetActiveSeason(1), Context()->GetSeason(1, 0));
    EXPECT_EQ(Context()->GetSeason(1, 1)->GetState().textId, TEXT_SEASON_STARTS);
    m_seasons.Take();
    // The next one starts now after all; the current one ends an hour ago.
    ASSERT_TRUE(Feed(Season(1, 1, 2, -1, 20 * DAY, DAY)));
    ASSERT_TRUE(Feed(Season(1, 0, 1, -DAY, -DAY / 24, DAY)));
    EXPECT_EQ(Context()->GetActiveSeason(1), Context()->GetSeason(1, 1));
    // Its end moved into its final period only: ending, not ended.
    ASSERT_TRUE(Feed(Season(1, 1, 2, -1, DAY / 2, DAY)));
    EXPECT_EQ(m_seasons.Take(), (std::vector<std::string>{"started 1/1", "changed 1/1", "ended 1/0", "changed 1/0",
                                                          "ending 1/1", "changed 1/1"}));
    // The frame check finds nothing more to tell.
    Advance(NOW + 1);
    EXPECT_TRUE(m_seasons.Take().empty());
}

TEST_F(SeasonContextTest, TheAccountFlagsHideTheirTypeAndNoDefinitionEmptiesTheSlot) {
    ASSERT_TRUE(Feed(Season(0, 0, 1, 0, DAY, 0)));
    ASSERT_TRUE(Feed(Season(0, 1, 2, DAY, 2 * DAY, 0)));
    ASSERT_TRUE(Feed(Season(1, 0, 1, 0, DAY, 0)));
    // Flag 43 (word 1 bit 13) hides type 0; type 1 stays.
    ASSERT_TRUE(Feed(MsgPeerWriter(11).Word(2).Packed(0).Packed(1u << 13)));
    EXPECT_EQ(Context()->GetSeason(0, 0), nullptr);
    EXPECT_EQ(Context()->GetSeason(0, 1), nullptr);
    EXPECT_EQ(Context()->GetActiveSeason(0), nullptr);
    EXPECT_NE(Context()->GetSeason(1, 0), nullptr);
    ASSERT_TRUE(Feed(MsgPeerWriter(11).Word(2).Packed(0).Packed(0)));
    EXPECT_NE(Context()->GetSeason(0, 1), nullptr);
    // Id 0 and an id the content lacks both empty the slot, silently.
    m_seasons.Take();
    ASSERT_TRUE(Feed(Season(0, 1, 0, 0, DAY, 0)));
    ASSERT_TRUE(Feed(Season(1, 0, 77, 0, DAY, 0)));
    EXPECT_EQ(Context()->GetSeason(0, 1), nullptr);
    EXPECT_EQ(Context()->GetSeason(1, 0), nullptr);
    EXPECT_TRUE(m_seasons.Take().empty());
}

TEST_F(SeasonContextTest, TypesAndCyclesPastOneAreDroppedAndTheTimesSaturate) {
    for (const std::pair<uint8_t, uint8_t>& kind : {std::pair<uint8_t, uint8_t>{2, 0}, {0, 2}, {255, 255}})
        EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(Season(kind.first, kind.second, 1, 0, DAY, 0))); }), 1u);
    EXPECT_TRUE(m_seasons.Take().empty());
    // An end past the clock's range stays the largest time; a start before its beginning the first.
    ASSERT_TRUE(Feed(Season(0, 0, 1, INT64_MIN, INT64_MAX, INT64_MAX)));
    const CSeason* season = Context()->GetSeason(0, 0);
    ASSERT_TRUE(season);
    EXPECT_EQ(season->GetStart(), 1u);
    EXPECT_EQ(season->GetEnd(), NOW + uint64_t{INT64_MAX});
    EXPECT_EQ(SeasonAddOffset(UINT64_MAX - 5, 10), UINT64_MAX);
    EXPECT_EQ(SeasonAddOffset(5, INT64_MIN), 1u);
    EXPECT_EQ(SeasonAddOffset(5, -4), 1u);
    EXPECT_TRUE(season->IsActive());
}

}  // namespace
}  // namespace SeasonClient
