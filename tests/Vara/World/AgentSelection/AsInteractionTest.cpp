// The interaction selection's reach: the configuration's ranges (or their
// defaults) measured from the camera, and the extended reach of a
// character with the reach ability over a locked defeated enemy.

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "Vara/Content/ContentValue.h"
#include "tests/Vara/World/AgentSelection/AsTestWorld.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace astest {

namespace {

class AgentInteractionTest : public WorldContextTest {
protected:
    void SetUp() override {
        WorldContextTest::SetUp();
        // The character at the origin, the camera behind and above it at the
        // middle of its zoom.
        world.controlled = 1;
        world.Character(1, Coord3f{0, 0, 0}, 3, 0);
        world.eye = Coord3f{-400, 0, -250};
        context.SetEnv(&world);
        context.Activate();
    }
    void TearDown() override {
        context.Deactivate();
        context.SetEnv(nullptr);
        WorldContextTest::TearDown();
    }
    // Content with these configuration numbers.
    void Configure(const std::map<uint32_t, float>& numbers) {
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(Content::CONTENT_TYPE_CONFIGURATION);
        const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        for (const auto& [config, value] : numbers)
            AddConfig(&pack, global, config, ContentValueInitNumber(value));
        WritePacks({&pack});
        ASSERT_TRUE(Load());
    }
    float FromEye(const Coord3f& at) const {
        const Coord3f d = at - world.eye;
        return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }
    // A frame of each kind.
    void Frames() {
        context.Advance(0.016f);
        context.Advance(0.016f);
    }
    CTestWorld world;
    CContext context;
};

// A merchant, an enemy player and an item about 600 units from the camera (150 and
// 100 ahead of the character), scored against the ranges of items,
// non-player and player characters; the best of them is the interaction.
void ScoreEachKind(AgentInteractionTest* test, CTestWorld& world, CContext& context, float item, float npc,
                   float player) {
    const Coord3f merchantAt{150, 0, 0}, playerAt{150, 60, 0}, itemAt{100, -60, 0};
    AsAgent& merchant = world.Character(20, merchantAt, 3, CATEGORY_ALLY_3);
    merchant.offersService = true;
    // A player is an interaction as an enemy (an attack).
    world.Character(21, playerAt, 1, CATEGORY_ENEMY_1).player = true;
    world.Add(22, AGENT_TYPE_ITEM, itemAt).pickUp = true;
    context.Advance(0.016f);
    context.Advance(0.016f);
    const struct {
        uint32_t id;
        Coord3f at;
        float range;
    } expected[] = {{20, merchantAt, npc}, {21, playerAt, player}, {22, itemAt, item}};
    uint32_t best = 0;
    float bestScore = 0;
    for (const auto& e : expected) {
        SCOPED_TRACE(e.id);
        const Coord3f d = e.at - world.eye;
        const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const float score = distance <= e.range ? (e.range - distance) / e.range : 0;
        EXPECT_NEAR(context.InteractionScore(e.id), score, 1e-5f) << "distance " << distance;
        if (score > bestScore) {
            best = e.id;
            bestScore = score;
        }
    }
    EXPECT_EQ(context.GetInteractionSelection(), best);
    (void)test;
}

TEST_F(AgentInteractionTest, AtTheDefaultRangesWhatStandsJustAheadOfTheCharacterIsInReach) {
    ScoreEachKind(this, world, context, INTERACTION_RANGE_ITEM_DEFAULT, INTERACTION_RANGE_NPC_DEFAULT,
                  INTERACTION_RANGE_PLAYER_DEFAULT);
    EXPECT_NE(context.GetInteractionSelection(), 0u);
}

TEST_F(AgentInteractionTest, EachKindReachesAsFarFromTheCameraAsItsConfigurationSays) {
    // Items reach far, non-player characters just past the merchant, player
    // characters short of the player.
    Configure({{287, 1000}, {288, 650}, {289, 600}});
    ScoreEachKind(this, world, context, 1000, 650, 600);
    EXPECT_EQ(context.GetInteractionSelection(), 22u);
}

TEST_F(AgentInteractionTest, TheExtendedReachHoldsForALockedDefeatedEnemyNearACharacterWithTheAbility) {
    // The Wolf's loot lies beyond the characters' range from the camera; the
    // extended reach covers it when the character stands within it too.
    const Coord3f at{150, 0, 0};
    const float distance = FromEye(at);
    struct Case {
        const char* what;
        bool ability;
        bool locked;
        float wallX;
        float characterX;
        bool reached;
    } cases[] = {
        {"with the ability", true, true, 0, 0, true},
        {"without the ability", false, true, 0, 0, false},
        {"not locked", true, false, 0, 0, false},
        {"behind a wall", true, true, 100, 0, false},
        {"the character farther than the reach", true, true, 0, -600, false},
    };
    constexpr float EXTENDED = 700;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Configure({{288, 500}, {290, EXTENDED}});
        world.reachAbility = c.ability;
        world.wallX = c.wallX;
        world.agents[1].position = Coord3f{c.characterX, 0, 0};
        context.SetLockedSelection(0);
        world.Enemy(51, at);
        if (c.locked) {
            context.SetLockedSelection(51);
            ASSERT_EQ(context.GetLockedSelection(), 51u);
        }
        // Then it is defeated, with loot on it.
        world.agents[51].life = LIFE_DEAD;
        world.agents[51].lootable = true;
        // The score counts the defeat and the loot on top of the reach.
        const float expected = c.reached ? (EXTENDED - distance) / EXTENDED + 1 + 2 : 0;
        EXPECT_NEAR(context.InteractionScore(51), expected, 1e-5f);
    }
}

}  // namespace

}  // namespace astest
