// The player feature messages through the message table: the band state's
// playing gate and the local player, minipets that
// must be unlocked, crafting disciplines and collections, and what a
// missing target does.

#include "Vara/Char/Cli/CharCliMsgFeature.h"
#include "tests/Peers/VaraCharScript.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"

namespace {

using namespace CharClient;

class CFeatureRecorder final : public IPlayerFeatureNotify {
public:
    void OnFeatureChanged(CPlayer* player, CCharacter* character, uint32_t feature) override {
        heard.push_back((player ? "player " + std::to_string(player->GetPlayerId())
                                : "character " + std::to_string(character->GetAgentId())) +
                        " " + std::to_string(feature));
    }
    std::vector<std::string> Take() { return std::exchange(heard, {}); }
    std::vector<std::string> heard;
};

class CharCliFeatures : public CharCliLocalTest {
protected:
    void SetUp() override {
        CharCliLocalTest::SetUp();
        // Every record but id 999 exists.
        CharFeatureSetContentCheck([](uint32_t, uint32_t id) { return id != 999; });
        CharFeatureAddNotify(&m_heard);
        m_hero = JoinLocalPlayer(1, 40);
        ASSERT_TRUE(Feed(Player(2, u"Friend")));
    }
    void TearDown() override {
        CharFeatureRemoveNotify(&m_heard);
        CharFeatureSetContentCheck(nullptr);
        CharCliLocalTest::TearDown();
    }
    PlayerFeatures& Of(uint32_t playerId) { return CharPlayerFeatures(*Context()->PlayerFind(playerId)); }
    // Feeds one message; the drops it caused.
    uint32_t Drops(const std::string& message) {
        return DropsDuring([&] { EXPECT_TRUE(Feed(message)); });
    }

    CFeatureRecorder m_heard;
    CCharacter* m_hero = nullptr;
};

TEST_F(CharCliFeatures, TheBandPlaysOnlyOnceStartedAndMessagesOfOtherPlayersReachTheirBand) {
    BandState& band = Of(1).band;
    struct Case {
        std::string message;
        bool playing;
        uint32_t lastOperation;
        uint32_t drops;
    } cases[] = {
        {MsgPeerWriter(102).Packed(5).Packed(1).Byte(1).Byte(2).Byte(3).Byte(4), false, 0, 0},  // not playing
        {MsgPeerWriter(104).Packed(1).Byte(9), false, 0, 0},
        {MsgPeerWriter(103).Packed(1).Packed(999).Packed(7), false, 0, 1},                     // no such record
        {MsgPeerWriter(103).Packed(1).Packed(5).Packed(7), true, 7, 0},
        {MsgPeerWriter(102).Packed(6).Packed(1).Byte(1).Byte(2).Byte(3).Byte(4), true, 1, 0},
        {MsgPeerWriter(113).Packed(1), true, 10, 0},
        {MsgPeerWriter(101).Packed(1), false, 0, 0},
        {MsgPeerWriter(111).Packed(1), false, 0, 0},  // stopped again
        {MsgPeerWriter(101).Packed(77), false, 0, 1}, // no such player
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Drops(c.message), c.drops) << VaraCharHex(c.message);
        EXPECT_EQ(band.playing, c.playing) << VaraCharHex(c.message);
        EXPECT_EQ(band.lastOperation, c.lastOperation) << VaraCharHex(c.message);
    }
    EXPECT_EQ(band.storedB, 7u);
    // (a, c, b, d) reach the band manager from message 102.
    EXPECT_EQ(std::vector<uint32_t>(band.values, band.values + 4), (std::vector<uint32_t>{1, 3, 2, 4}));
}

TEST_F(CharCliFeatures, MinipetsShowOnlyWhenUnlockedAndZeroHides) {
    CharUnlockSetLimitSource([](uint32_t) { return 100u; });
    const CMinipetCollection& minipets = Context()->PlayerFind(1)->GetMinipetCollection();
    struct Case {
        std::string message;
        uint32_t drops;
        uint32_t shown;
    } cases[] = {
        {MsgPeerWriter(265).Word(12), 1, 0},  // not unlocked
        {MsgPeerWriter(270).Word(0), 1, 0},   // no minipet 0
        {MsgPeerWriter(270).Word(12), 0, 0},
        {MsgPeerWriter(265).Word(12), 0, 12},
        {MsgPeerWriter(265).Word(0), 0, 0},   // hidden
        {MsgPeerWriter(271).Word(1).Packed(0x2), 0, 0},  // the set replaced: only 1 unlocked
        {MsgPeerWriter(265).Word(12), 1, 0},
        {MsgPeerWriter(265).Word(1), 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Drops(c.message), c.drops) << VaraCharHex(c.message);
        EXPECT_EQ(minipets.GetSummonedMinipet(), c.shown) << VaraCharHex(c.message);
    }
    CharUnlockSetLimitSource(nullptr);
}

TEST_F(CharCliFeatures, CraftingAndCollectionsRefuseWhatTheirChecksName) {
    CharUnlockSetLimitSource([](uint32_t) { return 32u * 1000; });
    const CCraftingMgr& crafting = Context()->PlayerFind(2)->GetCraftingMgr();
    EXPECT_EQ(Drops(MsgPeerWriter(164).Packed(2).Byte(9).Packed(1).Packed(2)), 1u);
    EXPECT_EQ(Drops(MsgPeerWriter(164).Packed(2).Byte(8).Packed(1).Packed(2)), 0u);
    EXPECT_EQ(crafting.GetDisciplineExperience(8), 1u);
    ASSERT_TRUE(Feed(MsgPeerWriter(158).Packed(2).Word(3).Bytes() +
                     MsgPeerWriter(160).Packed(2).Byte(2).Packed(70).Packed(0x80000000).Bytes()));
    EXPECT_TRUE(crafting.IsRecipeKnown(1));
    EXPECT_TRUE(crafting.IsRecipeKnown(63));
    // Without the recipe in the content, learning and flags are refused.
    EXPECT_EQ(Drops(MsgPeerWriter(162).Packed(2).Byte(1).Packed(9).Byte(1).Packed(0xF0)), 1u);
    EXPECT_EQ(Drops(MsgPeerWriter(161).Packed(2).Word(9)), 1u);
    // Appends stop at the content's largest recipe id instead of growing without end.
    uint32_t drops = 0;
    for (int i = 0; i < 20; ++i) {
        MsgPeerWriter many(160);
        many.Packed(2).Byte(64);
        for (int j = 0; j < 64; ++j)
            many.Packed(j);
        drops += Drops(many);
    }
    EXPECT_EQ(drops, 5u);  // 2 + 15 × 64 words fit 1001
    CharUnlockSetLimitSource(nullptr);

    // Collectibles 0 and 1 hold 11 and 1.
    const std::string collection = MsgPeerWriter(139).Word(7).Byte(1).Packed(3).Word(2).Word(11).Word(1);
    EXPECT_EQ(Drops(collection), 0u);
    EXPECT_EQ(Drops(collection), 1u);  // already present
    const CCollectionMgr& storage = Context()->PlayerFind(1)->GetCollectionMgr();
    EXPECT_EQ(storage.GetStoredCount(7, 0), 11u);
    ASSERT_TRUE(Feed(MsgPeerWriter(138).Word(7).Word(1).Word(5)));
    EXPECT_EQ(storage.GetStoredCount(7, 1), 5u);
    // A collection not held takes no count.
    EXPECT_EQ(Drops(MsgPeerWriter(138).Word(8).Word(11).Word(5)), 0u);
    EXPECT_EQ(storage.GetStoredCount(8, 11), 0u);
}

}  // namespace
