// WvW abilities through messages 514-516: levels and point gains, ranks
// and the points they cost, and which ranks can be bought.

#include "tests/Vara/Char/Cli/CharCliProgressFixture.h"

namespace {

using namespace CharClient;

class CWvwRecorder : public IWvwAbilityMgrNotify, public CTestLines {
public:
    void OnAbilityRankChanged(const void* ability, uint32_t rank) override {
        Add("rank " + std::to_string(ProgressContentId(ability)) + " " + std::to_string(rank));
    }
    void OnLevelInfo(CPlayer*, uint32_t key, uint32_t level, uint32_t gain) override {
        Add("info " + std::to_string(key) + " " + std::to_string(level) + " " + std::to_string(gain));
    }
    void OnLevelChanged(CPlayer*, uint32_t level, const void*) override { Add("level " + std::to_string(level)); }
    void OnPointsGained(CPlayer*, int32_t lastKey, uint32_t gain) override {
        Add("gained " + std::to_string(lastKey) + " " + std::to_string(gain));
    }
    void OnAvailablePointsChanged(CWvwAbilityMgr*, uint32_t before, uint32_t after) override {
        Add("available " + std::to_string(before) + "->" + std::to_string(after));
    }
    void OnServerObjectChanged(CWvwAbilityMgr*, uint32_t oldObject, uint32_t newObject) override {
        Add("object " + std::to_string(oldObject) + "->" + std::to_string(newObject));
    }

private:
    void Add(const std::string& line) { lines.push_back(line); }
};

class CharCliWvwAbility : public CharCliContentTest {
protected:
    void SetUp() override {
        CharCliContentTest::SetUp();
        m_content.Ability(1, {10, 20, 30});
        m_content.Ability(2, {5});
        ASSERT_TRUE(LoadContent());
        JoinLocalPlayer(1, 40);
        m_wvw = &Context()->GetControlledPlayer()->GetWvwAbilityMgr();
        m_wvw->AddNotify(&m_rec);
    }
    void TearDown() override {
        m_wvw->RemoveNotify(&m_rec);
        CharCliContentTest::TearDown();
    }
    static const void* Ability(uint32_t id) { return ContentContext()->FindByDataId(CONTENT_TYPE_WVW_ABILITY, id); }
    static std::string Rank(uint32_t ability, uint8_t rank) {
        return MsgPeerWriter(516).Packed(1).Packed(ability).Byte(rank);
    }

    CWvwAbilityMgr* m_wvw = nullptr;
    CWvwRecorder m_rec;
};

TEST_F(CharCliWvwAbility, LevelsAndGainsArriveInOrder) {
    // 515: earned points, the server object, then the level with its gain.
    ASSERT_TRUE(Feed(MsgPeerWriter(515).Packed(3).Packed(4).Word(12).Word(100).Word(7)));
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"available 0->100", "object 0->7", "available 100->100",
                                                       "info 3 12 4", "gained -1 4"}));
    // A later level change is announced; a gain of 0 changes nothing further.
    ASSERT_TRUE(Feed(MsgPeerWriter(514).Packed(1).Packed(5).Packed(0).Word(13)));
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"available 100->100", "info 5 13 0", "level 13"}));
    ASSERT_TRUE(Feed(MsgPeerWriter(514).Packed(1).Packed(6).Packed(2).Word(13)));
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"info 6 13 2", "gained 3 2"}));  // the key of the last gain
    EXPECT_EQ(m_wvw->GetServerKey(), 6u);
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(MsgPeerWriter(514).Packed(9).Packed(1).Packed(1).Word(1))); }), 1u);
}

TEST_F(CharCliWvwAbility, RanksCostEveryLevelUpToThemAndBoundWhatCanBeBought) {
    m_wvw->SetEarnedPoints(100);
    m_rec.Take();
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(Rank(2, 0))); }), 0u);  // rank 0 of an ability without one
    EXPECT_TRUE(m_rec.Take().empty());
    ASSERT_TRUE(Feed(Rank(1, 2)));
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"available 100->70", "rank 1 2"}));
    ASSERT_TRUE(Feed(Rank(1, 2)));  // unchanged
    EXPECT_TRUE(m_rec.Take().empty());
    EXPECT_EQ(m_wvw->GetSpentPoints(), 30u);  // ranks 1 and 2
    const struct {
        uint32_t ability, target;
        bool can;
    } cases[] = {
        {1, 2, false},  // not above the rank
        {1, 1, false},
        {1, 4, false},  // above the maximum
        {1, 3, true},   // 30 of 70
        {2, 1, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_wvw->CanBuyRank(Ability(c.ability), c.target), c.can) << c.ability << " " << c.target;
    m_wvw->SetEarnedPoints(40);
    EXPECT_FALSE(m_wvw->CanBuyRank(Ability(1), 3));  // 30 of 10
    m_wvw->SetEarnedPoints(20);  // less than spent: nothing available
    EXPECT_EQ(m_wvw->GetAvailablePoints(), 0u);
    EXPECT_FALSE(m_wvw->CanBuyRank(Ability(2), 1));
    EXPECT_TRUE(m_wvw->CanResetAbilities());  // points spent, the controlled player's own
    ASSERT_TRUE(Feed(Rank(1, 0)));
    EXPECT_FALSE(m_wvw->CanResetAbilities());
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(Rank(77, 1))); }), 1u);
}

// The character asks its player's ranks: an ability of rank 0, one the
// content lacks and a character without a player have none.
TEST_F(CharCliWvwAbility, TheCharacterHasTheAbilitiesItsPlayerHoldsARankOf) {
    const CCharacter* character = Context()->GetControlledCharacter();
    ASSERT_NE(character, nullptr);
    EXPECT_FALSE(character->HasAbility(1));
    ASSERT_TRUE(Feed(Rank(1, 1)));
    EXPECT_TRUE(character->HasAbility(1));
    EXPECT_FALSE(character->HasAbility(2));
    EXPECT_FALSE(character->HasAbility(77));
    ASSERT_TRUE(Feed(Rank(1, 0)));
    EXPECT_FALSE(character->HasAbility(1));
    ASSERT_TRUE(Feed(Rank(1, 3)));
    const CCharacter* monster = Monster(60);
    ASSERT_NE(monster, nullptr);
    EXPECT_FALSE(monster->HasAbility(1));
}

}  // namespace
