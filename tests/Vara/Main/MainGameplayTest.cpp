// The gameplay scene's game on the real character context: the local player
// joins through the game server's messages, its character's life events
// come through the agent world, and the scene and its downed part follow.

#include <gtest/gtest.h>

#include "Engine/Frame/FrameInt.h"
#include "Vara/Main/MainGameplay.h"
#include "Vara/Ui/Scenes/Gameplay/Gameplay.h"
#include "Vara/Ui/Scenes/Gameplay/GpDownedManager.h"
#include "Vara/Ui/Scenes/Gameplay/GpHosted.h"
#include "Vara/World/Input/IbContext.h"
#include "tests/Engine/Frame/FrameFontSupport.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"

namespace {

constexpr uint8_t EVENT_DEAD = 37, EVENT_DOWNED = 38, EVENT_ALIVE = 58;
// The agent command's flag of an instant event.
constexpr uint32_t COMMAND_EVENT = 0x10;

class MainGameplayTest : public CharCliLocalTest {
protected:
    void SetUp() override {
        CharCliLocalTest::SetUp();
        FrameTestLoadFonts();
        FrameStartForClient(1024, 768);
        GameplayResetKeptFlags();
    }
    void TearDown() override {
        FrameDestroyIfValid(m_scene);
        MainGameplayUninstall();
        FrameShutdown();
        CharCliLocalTest::TearDown();
    }
    void MakeScene() {
        m_scene = FrameCreate(FrameGetRootId(), FRAME_STYLE_FILL_PARENT, 10, GameplaySceneProc, nullptr);
        FrameUpdate(0, 0, 0);
    }
    static bool Life(uint32_t agentId, uint8_t event) {
        std::vector<uint8_t> bytes(12, 0);
        bytes[0] = event;
        return chartest::PostEvent(agentId, COMMAND_EVENT, bytes);
    }
    static const CGpDownedManager* Downed() {
        return static_cast<const CGpDownedManager*>(GpHostedGet(GP_PART_DOWNED));
    }
    uint32_t m_scene = 0;
};

}  // namespace

TEST_F(MainGameplayTest, WithoutAControlledPlayerEveryAnswerIsTheNeutralOne) {
    MainGameplayInstall();
    MainGameplayInstall();  // again: the same game
    IGameplayGame* game = MainGameplayGame();
    ASSERT_TRUE(game);
    EXPECT_EQ(&GameplayGame(), game);
    MakeScene();
    EXPECT_EQ(game->ControlledCharacter(), 0u);
    EXPECT_EQ(game->PlayerOf(40), 0u);
    EXPECT_FALSE(game->CharacterState(40, 0));
    // No world contexts answer the map query here: a default map.
    EXPECT_FALSE(game->MapNonDefaultMode());
    EXPECT_FALSE(game->MapOtherMode());
    EXPECT_EQ(GameplaySceneCharacter(), 0u);
    ASSERT_TRUE(Downed());
    EXPECT_EQ(Downed()->GetState(), GP_DOWNED_NONE);
    EXPECT_TRUE(GpHostedGet(GP_PART_AGENT_DEBUG));
    // Parts whose contexts the client has not built stay out.
    EXPECT_EQ(GameplaySceneGetPart(GP_PART_PVP), nullptr);
    EXPECT_EQ(GameplaySceneGetPart(GP_PART_WVW), nullptr);

    MainGameplayUninstall();
    EXPECT_EQ(MainGameplayGame(), nullptr);
    EXPECT_NE(&GameplayGame(), game);
}

TEST_F(MainGameplayTest, TheSceneFollowsTheJoinedPlayerAndTheDownedPartItsCharactersLife) {
    MainGameplayInstall();
    MakeScene();
    ASSERT_TRUE(JoinLocalPlayer(5, 40));
    EXPECT_EQ(GameplaySceneCharacter(), 40u);
    EXPECT_EQ(GameplayScenePlayer(), MAIN_GAMEPLAY_PLAYER_TAG | 5);
    EXPECT_TRUE(MainGameplayGame()->CharacterState(40, 0));
    ASSERT_TRUE(Downed());
    EXPECT_EQ(Downed()->GetCharacter(), 40u);
    EXPECT_EQ(Downed()->GetState(), GP_DOWNED_ALIVE);

    // Down, defeated, revived: the character's own events, through both
    // listeners on the one character.
    ASSERT_TRUE(Life(40, EVENT_DOWNED));
    EXPECT_EQ(Downed()->GetState(), GP_DOWNED_GOING_DOWNED);
    // Defeat sets its bit; the character context has no player state 3,
    // so the alive bit comes with it and the alive state shows.
    ASSERT_TRUE(Life(40, EVENT_DEAD));
    EXPECT_TRUE(Downed()->GetBits() & 1u << GP_DOWNED_DEFEATED);
    EXPECT_EQ(Downed()->GetState(), GP_DOWNED_ALIVE);
    EXPECT_FALSE(MainGameplayGame()->CharacterState(40, 0));
    ASSERT_TRUE(Life(40, EVENT_ALIVE));
    EXPECT_EQ(Downed()->GetState(), GP_DOWNED_ALIVE);

    // Another character's life is none of the part's business.
    Monster(41);
    ASSERT_TRUE(Life(41, EVENT_DOWNED));
    EXPECT_EQ(Downed()->GetState(), GP_DOWNED_ALIVE);

    // The scene goes before the character: every listener goes with it,
    // and a later event reaches nobody.
    FrameDestroyIfValid(std::exchange(m_scene, 0));
    EXPECT_EQ(GameplaySceneFrame(), 0u);
    ASSERT_TRUE(Life(40, EVENT_DOWNED));
}

TEST_F(MainGameplayTest, TheInputBindingsActionsReachTheScene) {
    using namespace InputBinding;
    // Key T toggles the action camera (action 18).
    static constexpr ActionDef DEFS[] = {{18, 0, 0, 0, {INPUT_BIND_KEY, 84, 0}, {INPUT_BIND_NONE, 0, 0}}};
    InputBindingContext()->ReloadActions(DEFS, 1);
    MainGameplayInstall();
    MakeScene();
    EXPECT_FALSE(GameplaySceneFlags() & GP_FLAG_ACTION_ACTIVE);
    InputBindingContext()->OnKeyDown(84, false);
    InputBindingContext()->OnKeyUp(84);
    FrameUpdate(0.016f, 0, 0);
    EXPECT_TRUE(GameplaySceneFlags() & GP_FLAG_ACTION_ACTIVE);
    // Uninstalled, the bindings reach the scene no more.
    MainGameplayUninstall();
    InputBindingContext()->OnKeyDown(84, false);
    InputBindingContext()->OnKeyUp(84);
    FrameUpdate(0.016f, 0, 0);
    EXPECT_TRUE(GameplaySceneFlags() & GP_FLAG_ACTION_ACTIVE);
    InputBindingContext()->ReloadActions(nullptr, 0);
}
