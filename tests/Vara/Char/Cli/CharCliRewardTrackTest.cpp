// Reward tracks: tiers and fractions from the track points, the slot
// messages 418-422 with what they refuse, the slot states, and when a track
// becomes available.

#include "tests/Vara/Char/Cli/CharCliProgressFixture.h"

namespace {

using namespace CharClient;

class CTrackRecorder : public IRewardTrackNotify, public CTestLines {
public:
    void OnServerValueSet(const void* track, uint32_t value, uint32_t expiry) override {
        Add("value-set " + Id(track) + " " + std::to_string(value) + " " + std::to_string(expiry));
    }
    void OnTrackEvent(uint32_t a, uint32_t b, uint32_t c) override {
        Add("event " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
    }
    void OnServerValueCleared(const void* track, uint32_t, uint32_t) override { Add("value-cleared " + Id(track)); }
    void OnTrackAvailable(const void* track) override { Add("available " + Id(track)); }
    void OnSlotProgress(const void* track, uint32_t slot) override {
        Add("slot-progress " + Id(track) + " " + std::to_string(slot));
    }
    void OnSlotTrackSet(uint32_t slot) override { Add("slot-set " + std::to_string(slot)); }
    void OnRewardTrackMgrDestroyed(CRewardTrackMgr* manager) override {
        Add("destroyed");
        manager->RemoveNotify(this);
    }

private:
    static std::string Id(const void* track) { return std::to_string(ProgressContentId(track)); }
    void Add(const std::string& line) { lines.push_back(line); }
};

class CharCliRewardTrack : public CharCliContentTest {
protected:
    static constexpr uint32_t POINTS = 50, BIT = 51;

    void SetUp() override {
        CharCliContentTest::SetUp();
        const uint32_t points = Progress(POINTS, Content::PROGRESS_DATA_TYPE_COUNTER, 1u << 8, 1000);
        const uint32_t bit = Progress(BIT, Content::PROGRESS_DATA_TYPE_BIT, 1u << 8);
        m_content.RewardTrack({.id = 1, .progress = points, .tiers = {{10, 0}, {20, 0}, {30, 0}}});
        m_content.RewardTrack({.id = 2, .kind = 1, .progress = points, .tiers = {{10, 0}, {20, 0}}, .repeat = 1});
        m_content.RewardTrack({.id = 3, .progress = points, .tiers = {{0, 0}}});            // a zero threshold
        m_content.RewardTrack({.id = 4, .progress = points, .tiers = {{10, 0}, {10, 0}}});  // a tier of no width
        // Track 5 runs in slot 2 by its own rules once flag 51 is set and the
        // account's first word reaches 5.
        m_content.RewardTrack({.id = 5,
                               .kind = REWARD_TRACK_KIND_OWN,
                               .progress = points,
                               .tiers = {{40, 0}, {80, 0}},
                               .prereqs = {{.type = 0, .def = bit}, {.type = 263, .minimum = 5}},
                               .mainPrereq = true});
        ASSERT_TRUE(LoadContent());
        JoinLocalPlayer(1, 40);
        m_player = Context()->GetControlledPlayer();
    }
    void TearDown() override {
        m_player = nullptr;
        CharCliContentTest::TearDown();
    }

    static const void* Track(uint32_t id) { return ContentContext()->FindByDataId(280, id); }
    static std::string SlotTracks(const std::vector<uint32_t>& ids) {
        MsgPeerWriter writer(419);
        writer.Packed(1);
        for (uint32_t id : ids)
            writer.Packed(id);
        return writer;
    }
    CRewardTrackMgr* Tracks() {
        if (!m_player->GetRewardTrackMgr()) {
            EXPECT_TRUE(Feed(SlotTracks({1, 2, 5, 0})));
            m_player->GetRewardTrackMgr()->AddNotify(&m_tracks);
        }
        return m_player->GetRewardTrackMgr();
    }

    CPlayer* m_player = nullptr;
    CTrackRecorder m_tracks;
};

TEST_F(CharCliRewardTrack, TiersAndFractionsFollowTheTrackPoints) {
    CRewardTrackMgr* tracks = Tracks();
    ASSERT_TRUE(FeedCounts(POINTS, {25}));
    const struct {
        uint32_t track, points;
        int32_t tier;
    } tiers[] = {
        {1, 0, 0}, {1, 25, 2}, {1, 30, -1},  // past the last threshold: none
        {2, 35, 0},                          // a repeating track starts over
        {3, 5, -1},
    };
    for (const auto& c : tiers)
        EXPECT_EQ(tracks->GetTierIndex(c.points, Track(c.track)), c.tier) << c.track << " " << c.points;
    EXPECT_EQ(tracks->GetTrackPoints(Track(1)), 25u);
    EXPECT_EQ(tracks->GetCurrentTier(Track(1)), 2);
    // Tier 2 spans 20..30: a cycle is five tiers of 10, the tier is half done.
    EXPECT_FLOAT_EQ(tracks->GetCycleFraction(25, Track(1)), 0.5f);
    EXPECT_FLOAT_EQ(tracks->GetTierFraction(Track(1)), 0.5f);
    EXPECT_FLOAT_EQ(tracks->GetSlotCycleFraction(0), 0.5f);
    // Equal bounds and a zero threshold have no width: 0, not a division by 0.
    EXPECT_FLOAT_EQ(tracks->GetCycleFraction(10, Track(4)), 0.0f);
    EXPECT_FLOAT_EQ(tracks->GetTierFraction(Track(4)), 0.0f);
    EXPECT_FLOAT_EQ(tracks->GetTierFraction(Track(3)), 0.0f);
    EXPECT_FLOAT_EQ(tracks->GetCycleFraction(5, Track(3)), 0.0f);
}

TEST_F(CharCliRewardTrack, SlotMessagesFillTheSlotsAndRefuseWhatDoesNotFit) {
    // Before 419 the player has no manager: the others are dropped.
    for (const std::string& early : {std::string(MsgPeerWriter(418).Byte(0).Packed(1).Byte(6)),
                                     std::string(MsgPeerWriter(421).Packed(1).Packed(1).Byte(1).Packed(9)),
                                     std::string(MsgPeerWriter(422).Packed(1).Packed(1).Byte(0))})
        EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(early)); }), 1u);
    ASSERT_TRUE(FeedCounts(POINTS, {12}));
    CRewardTrackMgr* tracks = Tracks();
    EXPECT_EQ(tracks->GetSlotTrack(0), Track(1));
    EXPECT_EQ(tracks->GetSlotTrack(3), nullptr);
    EXPECT_EQ(tracks->GetSlotPointsBefore(0), 12u);
    EXPECT_TRUE(tracks->IsInItsSlot(Track(2)));
    EXPECT_FALSE(tracks->IsInItsSlot(Track(4)));

    const struct {
        std::string message;
        uint32_t drops;
    } cases[] = {
        {MsgPeerWriter(418).Byte(4).Packed(1).Byte(6), 1},  // slot 4
        {MsgPeerWriter(418).Byte(1).Packed(1).Byte(5), 1},  // a reason the client is not told of
        {MsgPeerWriter(418).Byte(3).Packed(2).Byte(6), 0},
        {MsgPeerWriter(422).Packed(1).Packed(2).Byte(4), 1},  // slot 4
        {MsgPeerWriter(420).Packed(1).Packed(77).Byte(0), 1},  // no such map
        {MsgPeerWriter(421).Packed(1).Packed(2).Byte(0).Packed(30), 0},
        {MsgPeerWriter(421).Packed(1).Packed(2).Byte(3).Packed(40), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(c.message)); }), c.drops) << VaraCharHex(c.message);
    EXPECT_EQ(m_tracks.Take(), (std::vector<std::string>{"event 3 2 6", "value-cleared 2", "value-set 2 3 40"}));
    uint32_t value = 0;
    EXPECT_TRUE(tracks->GetServerValue(Track(2), &value));
    EXPECT_EQ(value, 3u);
    EXPECT_EQ(tracks->GetExpiry(Track(2)), 40000u);

    // Progress of a slot track: the gain since the old value.
    ASSERT_TRUE(FeedCounts(POINTS, {19}));
    EXPECT_EQ(m_tracks.Take(), (std::vector<std::string>{"slot-progress 1 0", "slot-progress 2 1",
                                                          "slot-progress 5 2"}));
    EXPECT_EQ(tracks->GetSlotPointsGained(0), 7u);
    // A new slot track keeps the slot's state until the slots are refreshed.
    ASSERT_TRUE(Feed(MsgPeerWriter(422).Packed(1).Packed(4).Byte(0)));
    EXPECT_EQ(tracks->GetSlotTrack(0), Track(4));
    EXPECT_EQ(tracks->GetSlotStateTrack(0), Track(1));
    ASSERT_TRUE(Feed(MsgPeerWriter(316)));
    EXPECT_EQ(tracks->GetSlotStateTrack(0), Track(4));
    EXPECT_EQ(tracks->GetSlotPointsGained(0), 0u);
    EXPECT_EQ(tracks->GetSlotPointsBefore(0), 19u);
    // An empty slot takes its new track's state at once.
    ASSERT_TRUE(Feed(MsgPeerWriter(422).Packed(1).Packed(3).Byte(3)));
    EXPECT_EQ(tracks->GetSlotStateTrack(3), Track(3));
}

TEST_F(CharCliRewardTrack, ATrackBecomesAvailableWhenItsPrerequisitesAreMet) {
    CRewardTrackMgr* tracks = Tracks();
    const void* own = Track(5);
    EXPECT_FALSE(tracks->IsAvailable(own));
    ASSERT_TRUE(FeedBits(BIT, 1u << 8));  // the main prerequisite; the account's word is still 0
    EXPECT_FALSE(tracks->IsAvailable(own));
    m_tracks.Take();
    m_player->GetAccountMgr().SetAccountTriplet(5, 0);
    EXPECT_EQ(m_tracks.Take(), (std::vector<std::string>{"available 5"}));
    EXPECT_TRUE(tracks->IsAvailable(own));
    EXPECT_TRUE(tracks->IsTrackVisible(own));
    // Advancing costs the points missing to the tier's threshold.
    EXPECT_FALSE(tracks->CanAdvance(nullptr));  // no skill points
    // The points are the player's skill manager's (440), unless a query replaces them.
    ASSERT_TRUE(Feed(MsgPeerWriter(440).Packed(39).Packed(0).Packed(m_player->GetPlayerId())));
    EXPECT_FALSE(tracks->CanAdvance(nullptr));
    ASSERT_TRUE(Feed(MsgPeerWriter(440).Packed(40).Packed(0).Packed(m_player->GetPlayerId())));
    EXPECT_TRUE(tracks->CanAdvance(nullptr));
    RewardTrackSetSkillPointsQuery([](CPlayer*) { return 0u; });
    EXPECT_FALSE(tracks->CanAdvance(nullptr));
    RewardTrackSetSkillPointsQuery([](CPlayer*) { return 40u; });
    EXPECT_TRUE(tracks->CanAdvance(nullptr));
    ASSERT_TRUE(FeedCounts(POINTS, {1000}));  // complete: nothing left to advance
    EXPECT_FALSE(tracks->CanAdvance(own));
    EXPECT_FALSE(tracks->IsTrackVisibleFor(own, false));
    EXPECT_TRUE(tracks->IsTrackVisible(own));  // relaxed for its own kind
    RewardTrackSetSkillPointsQuery(nullptr);
}

}  // namespace
